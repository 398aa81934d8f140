#pragma once
// The content checksums of catalogued files (table FileChecksums): one
// XXH3-128 per file, written when its bytes were read. Failures are
// reported by the database layer; reads then give nothing, writes false.

#include "foundation/OleDate.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace QuorvaneSDK {

class Database;

// A catalogued file as the checksum reader needs it.
struct ChecksumTarget {
    qint32 IDFile = 0;
    QString FolderName;
    QString FileName;
    qint64 Size = 0;
    Date Modified;
};

struct ChecksumCounts {
    qint64 files = 0, withChecksum = 0;
    qint64 bytes = 0, bytesWithChecksum = 0;
};

class ChecksumStore {
public:
    // Every statement goes to db, which outlives the store.
    explicit ChecksumStore(Database& db) : m_db(db) {}

    // Writes the checksum of file IDFile, replacing the one it had.
    bool setChecksum(qint32 IDFile, const QString& checksum);
    // The stored checksum; "" when the file has none, nothing on failure.
    std::optional<QString> checksum(qint32 IDFile);
    // The checksums of a medium's files, by key.
    std::optional<QHash<qint32, QString>> checksums(qint32 IDMedia);
    // The files of a medium that have no checksum yet, in the order of
    // the catalogue (folder, then name); folder rows are left out.
    std::optional<QList<ChecksumTarget>> pending(qint32 IDMedia);
    // How many of a medium's files (folder rows left out) have one.
    std::optional<ChecksumCounts> counts(qint32 IDMedia);

private:
    Database& m_db;
};

} // namespace QuorvaneSDK
