/*
 * Sends a catalogued file's content to the stores, and for an archive writes a row per contained
 * file and analyses what it unpacks. dispatch sets m_fileId, then either replays an archive
 * prepared ahead (storeArchive: rows in groups of kEntriesPerGroup, then their content) or lists
 * it live (listArchive: row, then content, per entry), and finally handles the file's own content.
 * rowId reads m_fileId and m_entryId, which each step sets before content is handled and clears
 * after, so words, previews and tags land on the right row. A fault of one entry is logged and
 * passed over; a CatalogueError of the archive ends only its entries.
 */
#include "ContentDispatch.h"

#include "ArchiveAhead.h"
#include "ContentPrefetch.h"
#include "ContentStores.h"
#include "ScanText.h"
#include "WorkFolder.h"

#include "archives/ArchiveReader.h"
#include "archives/ArchiveText.h"
#include "catalogue/CatalogueError.h"
#include "catalogue/Main.h"
#include "foundation/ErrorReport.h"
#include "foundation/Helpers.h"

#include <QFile>
#include <QFileInfo>

namespace QuorvaneCataloguing {

using namespace QuorvaneSDK;
using NX_TextExtractor::TypesFile;

namespace {
// The file-access error the content analysis passes over.
constexpr qint32 kFileAccessError = 75;
// Entries of an archive made ahead whose rows are written before their
// content: few enough that a stop waits for little.
constexpr size_t kEntriesPerGroup = 64;

// What the fault being handled says.
QString faultBeingHandled() {
    // Rethrows the exception being handled to learn its kind, so it may only be called inside a
    // catch block; with none active, the bare throw calls std::terminate.
    try {
        throw;
    } catch (const CatalogueError& e) {
        return e.error().Description;
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("an unexpected fault");
    }
}

// A fault of one entry ends its handling, not the run; the log says which.
void logEntryFault(const QString& archive, const QString& entry) {
    writeLogLine(QStringLiteral("%1: the entry %2 could not be recorded in full: %3")
                     .arg(archive, entry, faultBeingHandled()));
}

// The archive's own row stays; its entries could not be recorded.
void logArchiveFault(const QString& archive) {
    writeLogLine(QStringLiteral("%1: its entries could not be recorded: %2")
                     .arg(archive, faultBeingHandled()));
}
} // namespace

ContentDispatch::ContentDispatch(Main& main, const SetUp& settings, ContentStores* stores,
                                 WorkFolder& work, DispatchOwner& owner)
    : m_main(main), m_settings(settings), m_stores(stores), m_work(work), m_owner(owner) {
}

void ContentDispatch::dispatch(const QString& path,
                               const std::optional<NX_TextExtractor::FileType>& known,
                               const std::optional<MP3Tags>& mp3, qint32 fileId) {
    m_fileId = fileId;
    // A type already found, as by the prefetch, spares a second detection.
    const NX_TextExtractor::FileType type = known ? *known : m_main.get_FileType(path);
    if (m_settings.ScanCompressedFiles && mayBeArchive(type.Type, path)) {
        // An archive made ahead is replayed. Otherwise the archive is opened and listed here. A
        // file that opens as no archive simply goes on to its own content below.
        if (MadeArchive* made = m_ahead ? m_ahead->archive(path) : nullptr)
            storeArchive(*made);
        else if (const std::unique_ptr<ArchiveReader> reader = ArchiveReader::open(path))
            listArchive(*reader);
    }
    // The archive file itself still gets its words, preview or tags under m_fileId, after its
    // entries.
    handleContent(path, Targets::File, type, mp3);
    // Cleared, so later rowId calls fall back to the last stored file row.
    m_fileId = 0;
}

void ContentDispatch::listArchive(ArchiveReader& reader) {
    try {
        // Resolved before any entry is handled; the parent record fetched below is shared by every
        // entry row.
        const qint32 archiveId = rowId(Targets::File);
        storeArchiveComment(reader.catalogueComment(), archiveId);
        const FileQuorvane parent = m_main.get_File(archiveId);
        int encrypted = 0;
        const bool listed = reader.list([&](const ArchiveEntry& entry) {
            if (!m_owner.isScanning())
                return false;
            if (entry.IsFolder)
                return true;
            // Encrypted entries are still stored as rows; the count is only for the log line.
            encrypted += entry.IsEncrypted ? 1 : 0;
            handleContained(containedRecord(entry, reader.path(), reader.compressionType(), parent),
                            reader, entry);
            return true;
        });
        reportListing(reader.path(), reader.lastError(), listed, encrypted);
    } catch (const CatalogueError&) {
        logArchiveFault(reader.path());
    }
}

void ContentDispatch::storeArchive(MadeArchive& made) {
    try {
        const qint32 archiveId = rowId(Targets::File);
        storeArchiveComment(made.comment, archiveId);
        const FileQuorvane parent = m_main.get_File(archiveId);
        int encrypted = 0;
        bool listed = made.listed;
        std::unique_ptr<ArchiveReader> reader; // for entries not extracted ahead
        // The rows of a group of entries go first (on a server in one
        // stream), then their content, each under the key its row was given.
        std::vector<std::pair<qint32, MadeEntry*>> written;
        for (MadeEntry& entry : made.entries) {
            if (!m_owner.isScanning()) {
                // Forced true, so that reportListing does not log a listing the user stopped as an
                // unreadable archive.
                listed = true; // a stop is no fault of the archive
                break;
            }
            encrypted += entry.entry.IsEncrypted ? 1 : 0;
            FileQuorvaneCompressed record =
                containedRecord(entry.entry, made.path, made.compression, parent);
            // Only an entry whose row got an id, and that storeContained allows to be unpacked, is
            // queued. A fault in one entry's row is logged and the loop goes on.
            try {
                if (storeContained(record, entry.entry) && record.id > 0)
                    written.emplace_back(record.id, &entry);
            } catch (...) {
                logEntryFault(made.path, entry.entry.Path);
            }
            // At 64 queued entries their content is handled and the queue is cleared, so a stop
            // leaves at most one group of rows waiting.
            if (written.size() >= kEntriesPerGroup)
                analyseMade(written, made.path, reader);
        }
        // Also after a stop: no row written stays without its content.
        analyseMade(written, made.path, reader);
        reportListing(made.path, made.lastError, listed, encrypted);
    } catch (const CatalogueError&) {
        logArchiveFault(made.path);
    }
}

void ContentDispatch::reportListing(const QString& path, const QString& lastError, bool listed,
                                    int encrypted) {
    if (encrypted > 0)
        writeLogLine(QStringLiteral("%1: %2 encrypted entries listed, not extracted")
                         .arg(path)
                         .arg(encrypted));
    // An unlisted archive gets the unreadable line. A listed one with an error gets the
    // partial-read line only while scanning goes on, so after a stop only the encrypted count may
    // be logged.
    if (!listed)
        writeLogLine(QStringLiteral("%1: the archive cannot be read: %2").arg(path, lastError));
    else if (!lastError.isEmpty() && m_owner.isScanning())
        writeLogLine(QStringLiteral("%1: the archive was read only in part (%2); the entries "
                                    "before that point were recorded")
                         .arg(path, lastError));
}

void ContentDispatch::storeArchiveComment(const QString& comment, qint32 archiveId) {
    // The comment is passed as text with no file name, so its words and its preview come from the
    // comment itself, both keyed to the archive's file row.
    if (!m_stores || comment.isEmpty())
        return;
    if (m_settings.CreateWordIndex) {
        const QStringList words = m_stores->get_Words(QString(), 3, 20, comment, false, QString());
        if (!words.isEmpty())
            m_stores->set_Words(words, archiveId, Targets::File, m_settings.CreateWordMaxWords);
    }
    if (m_settings.ImportPreviewText) {
        ItemPreview item;
        item.Post.Preview = Preview::Text;
        item.Post.IDFile = archiveId;
        item.Post.TextToParse = comment;
        item.Post.TextMaxSizeKB = m_settings.ImportPreviewMaxSize;
        m_stores->handle_Preview(item);
    }
}

FileQuorvaneCompressed ContentDispatch::containedRecord(const ArchiveEntry& entry,
                                                        const QString& archivePath,
                                                        CompressorType compression,
                                                        const FileQuorvane& parent) {
    FileQuorvaneCompressed record;
    record.ParentFile = parent;
    // The entry's path goes into two fields: the name and the folder.
    record.Name = CleanSqlText(ArchiveText::namePart(entry.Path));
    record.Extension = containedExtension(record.Name);
    record.FolderName = CleanSqlText(ArchiveText::folderPart(entry.Path));
    // A non-empty folder gets a trailing slash, so "docs" becomes "docs/"; an entry at the archive
    // root keeps an empty folder.
    if (!record.FolderName.isEmpty() && !record.FolderName.endsWith(QLatin1Char('/')))
        record.FolderName.append(QLatin1Char('/'));
    record.Size = entry.Size;
    record.FileCompressedSize = entry.CompressedSize;
    record.FileCompressionRatio = entry.CompressionRatio;
    record.Properties = containedAttributeLetter(entry.Attributes);
    record.Comment = entry.Comment;
    record.DateCreated = entry.DateCreated;
    record.DateModified = entry.DateModified;
    record.DateLastAccessed = entry.DateLastAccessed;
    record.ArchiveFileName = archivePath;
    record.CompressionType = compression;
    return record;
}

// Writes the entry's row (storeArchive reads record.id afterwards) and returns whether to unpack
// it. The test uses the size, encryption and name checks of ArchiveAhead::extracted, with the
// bound in thousands of bytes, plus a usable work folder.
bool ContentDispatch::storeContained(FileQuorvaneCompressed& record, const ArchiveEntry& entry) {
    if (record.Name.isEmpty() || !m_owner.isScanning())
        return false;
    m_main.set_FilesCompressed(record);
    m_owner.wroteRows(1);
    m_owner.NewFileArchivedScanned(record.Name);
    // Encrypted data is never unpacked (there is no password to ask for).
    return !(double(m_settings.ScanCompressedFilesMaxSize) < record.Size / 1000.0) &&
           !entry.IsEncrypted && m_work.isValid() && record.Name != QLatin1String(".") &&
           record.Name != QLatin1String("..");
}

void ContentDispatch::handleContained(FileQuorvaneCompressed record, ArchiveReader& reader,
                                      const ArchiveEntry& entry) {
    try {
        if (storeContained(record, entry)) {
            // rowId(FileContained) now returns this row while the entry's content is handled.
            m_entryId = record.id;
            extractAndAnalyse(reader, entry);
        }
    } catch (...) {
        logEntryFault(reader.path(), entry.Path);
    }
    // Cleared, and the work folder emptied, after every entry, even a failed one, so neither a
    // stale id nor an extracted file reaches the next entry.
    m_entryId = 0;
    m_work.empty();
}

void ContentDispatch::analyseMade(std::vector<std::pair<qint32, MadeEntry*>>& written,
                                  const QString& archivePath,
                                  std::unique_ptr<ArchiveReader>& reader) {
    for (const auto& [id, made] : written) {
        m_entryId = id;
        try {
            if (!made->analysed) {
                // Opened once, on the first entry not analysed ahead, and kept through later
                // groups. If opening fails, each such entry tries again and is skipped.
                if (!reader)
                    reader = ArchiveReader::open(archivePath);
                if (reader)
                    extractAndAnalyse(*reader, made->entry);
            } else if (!made->extracted.isEmpty()) {
                // The words and thumbnail asked for are this entry's, made ahead.
                struct Entered {
                    ContentPrefetch* ahead;
                    ~Entered() { ahead->enterEntry(nullptr); }
                } entered{m_ahead};
                // The guard is built before this call, so the prefetcher's current entry is reset
                // on every way out, including a fault in handleContent. The type and tags found
                // ahead are passed on, not read again.
                m_ahead->enterEntry(made);
                handleContent(made->extracted, Targets::FileContained, made->type, made->mp3);
            }
        } catch (...) {
            logEntryFault(archivePath, made->entry.Path);
        }
        m_work.empty();
    }
    m_entryId = 0;
    // Cleared, so the final call in storeArchive handles only entries not yet done.
    written.clear();
}

void ContentDispatch::extractAndAnalyse(ArchiveReader& reader, const ArchiveEntry& entry) {
    // Asked for by its whole stored path, so that entries inside folders
    // (and names the catalogue cleans) are analysed as well.
    const qint64 limit = qint64(m_settings.ScanCompressedFilesMaxSize) * 1000;
    // The bound is ScanCompressedFilesMaxSize thousands of bytes. A failed extraction, or a result
    // that is not a regular file, is passed over silently.
    const QString extracted = reader.extract(entry, m_work.path(), limit);
    if (!extracted.isEmpty() && QFileInfo(extracted).isFile())
        handle_FileContent(extracted, Targets::FileContained);
}

qint32 ContentDispatch::rowId(Targets Target) {
    // An id set by the caller wins; otherwise the last row stored of the target's kind is used.
    if (Target == Targets::File)
        return m_fileId > 0 ? m_fileId : m_main.get_LastIDFile();
    return m_entryId > 0 ? m_entryId : m_main.get_LastIDFileCompressed();
}

void ContentDispatch::handle_FileContent(const QString& FileName, Targets Target) {
    // No MP3 tags are passed, so an MP3 is read by the store.
    handleContent(FileName, Target, m_main.get_FileType(FileName));
}

void ContentDispatch::handleContent(const QString& FileName, Targets Target,
                                    const NX_TextExtractor::FileType& type,
                                    const std::optional<MP3Tags>& mp3) {
    try {
        if (!m_stores)
            return;
        if (type.isText) {
            if (m_settings.CreateWordIndex) {
                try {
                    const QStringList words =
                        m_stores->get_Words(FileName, 3, 20, QString(), m_settings.ExtractTextOnly,
                                            m_settings.ExtractTextOnlyFrom);
                    if (!words.isEmpty())
                        m_stores->set_Words(words, rowId(Target), Target,
                                            m_settings.CreateWordMaxWords);
                } catch (const CatalogueError& e) {
                    // Only the file-access error is swallowed here, which still lets the preview
                    // below run for a text whose words could not be read. Any other catalogue
                    // fault is rethrown to the outer handler.
                    if (e.error().Number != kFileAccessError)
                        throw;
                }
            }
            if (m_settings.ImportPreviewText) {
                // The row id goes into IDFile or IDFileContained according to the target, and the
                // text is read by file name.
                ItemPreview item;
                item.Post.Preview = Preview::Text;
                (Target == Targets::File ? item.Post.IDFile : item.Post.IDFileContained) =
                    rowId(Target);
                item.Post.TextFileName = FileName;
                item.Post.TextMaxSizeKB = m_settings.ImportPreviewMaxSize;
                m_stores->handle_Preview(item);
            }
        } else if (type.isImage) {
            if (!m_settings.ImportPreviewImage)
                return;
            // The thumbnail is made first; once its preview is handed on, a thumbnail written as a
            // separate file is deleted.
            const JPG jpg = m_stores->get_JPGDetails(FileName);
            ItemPreview item;
            item.Post.Preview = Preview::Image;
            (Target == Targets::File ? item.Post.IDFile : item.Post.IDFileContained) =
                rowId(Target);
            item.Post.ImageFileName = jpg.ThumbinalFileName;
            m_stores->handle_Preview(item);
            // Only a thumbnail made aside is removed, never the picture itself.
            if (!jpg.ThumbinalFileName.isEmpty() &&
                QFileInfo(jpg.ThumbinalFileName) != QFileInfo(FileName))
                QFile::remove(jpg.ThumbinalFileName);
        } else if (type.Type == TypesFile::MP3AudioFile && m_readMp3Tags) {
            // Tags read with the listing name their file as a store's would.
            MP3Tags tags = mp3 ? *mp3 : m_stores->get_MP3Details(FileName);
            // Tags read by the store are used as they come; only tags passed in from the listing
            // get the file's names filled.
            if (mp3) {
                tags.FullName = FileName;
                tags.FileName = QFileInfo(FileName).fileName();
            }
            // Keyed by the row of the target's kind: an MP3 inside an
            // archive gets its tags under its contained file.
            tags.IDFile = rowId(Target);
            m_stores->set_Mp3Tags(tags, Target);
        }
    } catch (const CatalogueError& e) {
        // A file-access error ends the step silently. Other catalogue faults and standard
        // exceptions are shown to the user. Any other exception type goes up to the caller, such
        // as the catch-all in analyseMade or handleContained.
        if (e.error().Number != kFileAccessError)
            m_owner.showErrorPopUp(e.error().Description);
    } catch (const std::exception& e) {
        m_owner.showErrorPopUp(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace QuorvaneCataloguing
