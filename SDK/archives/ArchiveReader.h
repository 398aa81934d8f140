#pragma once
// One interface over the archive formats the catalogue reads: a caller picks
// the reader for a file once (ArchiveReader::open) and then lists entries
// through one callback and extracts entries, whatever the format.

#include "foundation/Enums.h"
#include "foundation/OleDate.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

namespace QuorvaneSDK {

enum class ArchiveFormat {
    None,
    Zip,
    Rar4,
    Rar5,
    // Read through libarchive.
    SevenZip,
    Tar,
    TarGz,
    TarBz2,
    TarXz,
    TarZst,
    Cab,
    Iso9660,
};

// One entry as the format's listing reports it.
struct ArchiveEntry {
    QString Path;    // inside the archive, "/" between folders, as stored
    QString Comment; // the entry's own comment
    double Size = 0; // unpacked bytes
    double CompressedSize = 0;
    // As the format reports it: ZIP the percent saved, RAR the packed size
    // as a percent of the unpacked size.
    qint32 CompressionRatio = 0;
    qint32 Attributes = 0; // DOS attribute word
    // The dates the format records (a RAR listing gives only the first).
    Date DateCreated;
    Date DateModified;
    Date DateLastAccessed;
    bool IsFolder = false;
    bool IsEncrypted = false;
};

class ArchiveReader {
public:
    // Called once per entry in archive order; returning false stops the
    // listing before the next entry.
    using EntryCallback = std::function<bool(const ArchiveEntry&)>;

    // The largest entry written when the caller names no limit.
    static constexpr qint64 kDefaultLimit = qint64(1) << 30;

    virtual ~ArchiveReader() = default;

    // The reader for the file's format, judged by its content alone; null
    // when the file is none of the formats (a compressed stream that holds
    // no tar archive included) or cannot be read.
    static std::unique_ptr<ArchiveReader> open(const QString& path);
    // The format whose signature `head` (the first bytes of a file, up to
    // kHeadBytes) shows. A compressed stream is named for the tar archive it
    // may hold; open() looks inside.
    static ArchiveFormat formatOf(QByteArrayView head);
    // Enough of a file's head for every signature (an ISO 9660 image is
    // told by its first volume descriptor, 32 KiB in).
    static constexpr qint64 kHeadBytes = 0x8001 + 5;
    // True when the name's extension is one archives are given. Only a
    // hint that the file is worth opening: open() decides by content.
    static bool mayBeArchiveName(const QString& fileName);

    ArchiveFormat format() const { return m_format; }
    QString path() const { return m_path; }
    // The format as contained files record it.
    virtual CompressorType compressionType() const = 0;

    // The comment the catalogue keeps with the archive's own row (words,
    // text preview): a RAR archive's comment, trimmed; "" for ZIP archives,
    // whose listing reports entries only.
    virtual QString catalogueComment() = 0;

    // Reports the entries the catalogue records, in archive order. False,
    // with the reason in lastError(), when the archive cannot be read at
    // all; a damaged archive reports the entries before the damage.
    virtual bool list(const EntryCallback& onEntry) = 0;

    // Writes the file entry into `folder` under its name alone, confined to
    // the folder and never more than `maxBytes` nor the entry's own size.
    // The path written, or "" (with the reason in lastError()) when nothing was.
    virtual QString extract(const ArchiveEntry& entry, const QString& folder,
                            qint64 maxBytes = kDefaultLimit) = 0;

    QString lastError() const { return m_lastError; }

protected:
    ArchiveReader(const QString& path, ArchiveFormat format) : m_path(path), m_format(format) {}
    // Where extract() puts an entry; "" when its path names no file.
    static QString extractedPath(const ArchiveEntry& entry, const QString& folder);

    QString m_lastError;

private:
    QString m_path;
    ArchiveFormat m_format;
};

} // namespace QuorvaneSDK
