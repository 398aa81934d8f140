#pragma once
// A query's rows read from a PostgreSQL connection as COPY (...) TO STDOUT
// sends them: each line split and unescaped in place, no value made per
// cell. The driver makes a QVariant of every value it hands over, which for
// a read of a million rows cost the client several times what the server
// spent on the whole query (internal to the database layer).

#include <QSqlError>
#include <QString>
#include <functional>
#include <libpq-fe.h>

namespace QuorvaneSDK {

class RowValues;

// Every row of `select` (a SELECT without a closing ";") handed to `each`;
// false with `failure` set when the statement failed. The connection is
// left ready for the next statement however the read ends.
bool pgCopyRows(PGconn* conn, const QString& select,
                const std::function<void(const RowValues&)>& each, QSqlError& failure);

} // namespace QuorvaneSDK
