/*
 * Fills the catalogue's RarFile record and extracts entries by handing the work to RarReader and
 * RarExtraction. get_FilesList opens a new reader on each call and turns each listed entry into a
 * FileQuorvaneCompressed record. ExtractRarFiles creates the destination first, then either
 * extracts everything or extracts one named entry.
 */
#include "archives/rarFiles.h"
#include "archives/ArchiveText.h"
#include "archives/RarReader.h"

#include <QDir>

namespace QuorvaneSDK {

RarFile rarFiles::get_FilesList(const QString& RarFile) const {
    RarReader reader(RarFile);
    QuorvaneSDK::RarFile result;
    result.ArcName = RarFile;
    result.Comment = reader.catalogueComment();
    reader.list([&](const ArchiveEntry& entry) {
        FileQuorvaneCompressed record;
        record.Name = entry.Path;
        record.FolderName = ArchiveText::folderPart(entry.Path);
        record.Size = entry.Size;
        record.FileCompressedSize = entry.CompressedSize;
        record.FileCompressionRatio = entry.CompressionRatio;
        // The attribute word is kept as decimal text: 32 becomes "32".
        record.Properties = QString::number(entry.Attributes);
        record.DateCreated = entry.DateCreated;
        record.ArchiveFileName = RarFile;
        result.CompressedFiles.append(record);
        return true;
    });
    return result;
}

bool rarFiles::ExtractRarFiles(const QString& strRarFile, const QString& strDestPath,
                               const QString& FileToExtract, qint64 MaxBytes) const {
    // A destination that cannot be created ends the call before the archive is opened.
    if (!QDir().mkpath(strDestPath))
        return false;
    if (FileToExtract.trimmed().isEmpty())
        return RarExtraction::extractAll(strRarFile, strDestPath, MaxBytes) > 0;
    return RarExtraction::extractOne(strRarFile, FileToExtract, strDestPath, MaxBytes);
}

} // namespace QuorvaneSDK
