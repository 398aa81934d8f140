#pragma once
// Database::readRows for reads of many rows (a whole table): on PostgreSQL
// the rows come as COPY's text, split in place, no value made per cell (the
// driver's value of each cell cost a read of a million rows several times
// what the server spent on it); SQLite rows as readRows reads them. A
// SELECT only. The conversions are those of readRows, but text() of a
// column that is not text gives the server's own text of it (a timestamp
// "2010-01-17 13:05:09", a Boolean "t").

#include <QString>
#include <functional>

namespace QuorvaneSDK {

class Database;
class RowValues;

bool readManyRows(Database& db, const QString& SqlString, const QString& RoutineCaller,
                  const std::function<void(const RowValues&)>& row);

} // namespace QuorvaneSDK
