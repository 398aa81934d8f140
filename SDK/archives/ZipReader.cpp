/*
 * Puts ZIP archives behind the archive reader interface by handing the work to one ZipArchive
 * member. list converts each listing report through toEntry and passes on the caller's answer, so
 * a false from the caller stops the listing. extract sets the member's folder, entry path and byte
 * limit, then calls Unzip. After either call the member's LastError is copied into the reader's
 * own.
 */
#include "archives/ZipReader.h"

namespace QuorvaneSDK {

ZipReader::ZipReader(const QString& path) : ArchiveReader(path, ArchiveFormat::Zip) {
    m_zip.set_ZipFilename(path);
}

ArchiveEntry ZipReader::toEntry(const ZipListingEntry& listed) {
    ArchiveEntry entry;
    entry.Path = listed.FileName;
    entry.Comment = listed.Comment;
    entry.Size = listed.Size;
    entry.CompressedSize = listed.CompressedSize;
    entry.CompressionRatio = listed.CompressionRatio;
    entry.Attributes = listed.Attributes;
    // A ZIP listing report carries one date, so all three dates take it.
    entry.DateCreated = entry.DateModified = entry.DateLastAccessed = listed.LastModified;
    entry.IsFolder = listed.IsFolder;
    entry.IsEncrypted = listed.IsEncrypted;
    return entry;
}

bool ZipReader::list(const EntryCallback& onEntry) {
    const bool read = m_zip.ListZipContents(
        [&onEntry](const ZipListingEntry& listed) { return onEntry(toEntry(listed)); });
    m_lastError = m_zip.LastError();
    return read;
}

QString ZipReader::extract(const ArchiveEntry& entry, const QString& folder, qint64 maxBytes) {
    const QString target = extractedPath(entry, folder);
    m_zip.set_UnzipToFolder(folder);
    m_zip.set_FilesToProcess(entry.Path);
    m_zip.set_MaxBytes(maxBytes);
    // Folders, and entries for which extractedPath gives no target, never reach Unzip.
    const bool written = !entry.IsFolder && !target.isEmpty() && m_zip.Unzip();
    m_lastError = m_zip.LastError();
    return written ? target : QString();
}

} // namespace QuorvaneSDK
