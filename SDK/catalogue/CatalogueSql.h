#pragma once
// Value forms and query helpers shared by the catalogue's stores. Every
// statement goes to the Database the store was given (never to the current
// one of the thread); text values put into SQL text are quoted through
// CorreggiApice, numbers, dates and Booleans use the dialect helpers.

#include "engine/Database.h"
#include "engine/Recordset.h"
#include "foundation/Records.h"

#include <QString>

namespace QuorvaneSDK::CatalogueSql {

SqlSyntax dialect(const Database& db);

// 'text' with every apostrophe doubled.
QString quoted(const QString& text);
// The same after CleanSqlText (trimmed; codes 0, 1, 9, 10, 13 removed).
QString cleanedQuoted(const QString& text);
// A number in the form both dialects read, without quotes; '...' for quotedNumber.
QString number(double value);
QString quotedNumber(double value);
// A date literal of the dialect; dates before 1900 (or unusable) become
// 1900-01-01 00:00 first.
QString dateLiteral(const Date& date, SqlSyntax dialect);
// The clamped date as the text both engines store and compare
// ("yyyy-MM-dd HH:mm:ss"), for bound statement parameters.
QString dateText(const Date& date);
QString boolean(bool value, SqlSyntax dialect);

// Runs a query. An operation without handling of its own lets the failure
// reach its caller: the database layer has reported it, then this throws
// CatalogueError with the captured record.
Recordset query(Database& db, const QString& sql, const QString& routine);

// The single value of column `column` in the first row, 0 when there is no
// row or it is NULL. Throws as query() does.
double firstValue(Database& db, const QString& sql, const QString& routine, const QString& column);

} // namespace QuorvaneSDK::CatalogueSql
