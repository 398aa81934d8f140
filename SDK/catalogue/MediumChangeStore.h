#pragma once
// What an update by changes reads and writes of a medium's rows (table
// Files) beside appending and deleting them: every row with what tells
// whether its file changed, and a row kept in place (moved to another
// folder, or rewritten for a file that changed, its dependent rows gone
// so that the analysis can write them again under the same key).
// Failures are reported by the database layer; reads then give nothing,
// writes false.

#include "foundation/Records.h"

#include <QList>
#include <QString>

#include <optional>

namespace QuorvaneSDK {

class Database;

struct StoredEntry {
    qint32 IDFile = 0;
    QString FolderName;
    QString Name; // "##nullfile##" for a folder's own row
    double Size = 0;
    qint64 Modified = 0; // seconds since 1899-12-30 (whole seconds of the stored date)
};

class MediumChangeStore {
public:
    // Every statement goes to db, which outlives the store.
    explicit MediumChangeStore(Database& db) : m_db(db) {}

    // Every row of the medium, folder rows included, by folder then name.
    std::optional<QList<StoredEntry>> entries(qint32 IDMedia);
    // The row goes to another folder; its key and what hangs on it stay.
    bool moveFile(qint32 IDFile, const QString& FolderName);
    // The row takes the file's new facts (size, dates, attributes, type,
    // extension) and loses its archive entries, MP3 tags, previews, words
    // and checksum, which the analysis (and the checksum reading) write again.
    bool rewriteFile(qint32 IDFile, const FileQuorvane& row);

    // Whole seconds of a stored date, as entries() gives them.
    static qint64 secondsOf(const Date& date);

private:
    Database& m_db;
};

} // namespace QuorvaneSDK
