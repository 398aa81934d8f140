#pragma once
// Rows of integers inserted into an SQLite table, many to a statement, the
// values bound on the connection's own handle. For narrow rows written by
// the hundred thousand (the word index's links): the Qt driver's binding
// (a named slot looked up for each positional value) costs more than the
// insert itself, a row per statement pays the statement's own work (an
// AUTOINCREMENT key's sequence row, the foreign-key counters) for each row,
// and a list parsed from one text value (json_each) costs a parse and a
// sort. The statements stay prepared until the connection closes.
//
//     const IntegerRows links{"WordsFileIndex", {"IDWord", "IDFile"},
//                             " ON CONFLICT DO NOTHING", "QuorvaneSDK.set_Words"};
//     ErrorObject e = insertIntegerRows(db, links, {7, 1, 9, 1}); // (7, 1), (9, 1)

#include "foundation/Errors.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace QuorvaneSDK {

class Database;

struct IntegerRows {
    QString table;
    QStringList columns;
    QString after; // written after the values (a conflict clause), or ""
    QString routine;
};

// Inserts values.size() / columns rows (the values row after row) in their
// order, all or none, through the database's statement path (numbered,
// logged, joined to an open batch, a failure reported and kept). SQLite
// only: another engine gets an error.
ErrorObject insertIntegerRows(Database& db, const IntegerRows& rows,
                              const std::vector<qint64>& values);

} // namespace QuorvaneSDK
