#pragma once
// Deletes many files, or a whole medium, in steps the caller drives: each
// step is one statement over a slice of keys in a transaction of its own,
// so a job can tell its progress and stop between two steps, and what was
// deleted stays deleted. The schema's cascades remove what hangs on each
// file (archive entries, tags, previews, word links).

#include "foundation/Records.h"

#include <QList>

namespace QuorvaneSDK {

class Database;

class FileDeletion {
public:
    // Every statement goes to db, which outlives the object.
    explicit FileDeletion(Database& db);

    // The keys of the medium's rows in Files (folder rows too), in key
    // order. Throws CatalogueError when the query fails.
    QList<qint32> fileKeysOfMedium(qint32 IDMedia);
    // Deletes the files with these keys in one statement (nothing of the
    // step when it fails; the error is reported and returned).
    ErrorObject deleteFiles(const QList<qint32>& keys);
    // Deletes the medium's own row, and by cascade whatever is left of it.
    ErrorObject deleteMedium(qint32 IDMedia);

private:
    Database& m_db;
};

} // namespace QuorvaneSDK
