/*
 * Builds SQL value literals and runs queries for the catalogue stores. Text is quoted after
 * apostrophe doubling, numbers always take the Access2000 form, and dates pass through the 1900
 * clamp first. query turns a failed read into a thrown CatalogueError carrying the shared
 * last-error record.
 */
#include "catalogue/CatalogueSql.h"

#include "catalogue/CatalogueError.h"
#include "foundation/Errors.h"
#include "foundation/Helpers.h"

namespace QuorvaneSDK::CatalogueSql {

SqlSyntax dialect(const Database& db) {
    return db.get_DBPredefinito();
}

// e.g. O'Neil becomes 'O''Neil'.
QString quoted(const QString& text) {
    return QLatin1Char('\'') + Database::CorreggiApice(text) + QLatin1Char('\'');
}

QString cleanedQuoted(const QString& text) {
    return quoted(CleanSqlText(text));
}

QString number(double value) {
    // Both dialects write numbers alike, so no database is asked.
    return Database::get_FormatoNumerico(value, SqlSyntax::Access2000);
}

QString quotedNumber(double value) {
    return QLatin1Char('\'') + number(value) + QLatin1Char('\'');
}

static Date clamped(const Date& date) {
    return ClampDate1900(date);
}

QString dateLiteral(const Date& date, SqlSyntax dialect) {
    return Database::FormattaDataSQLSyntax(clamped(date), dialect, false);
}

QString dateText(const Date& date) {
    return clamped(date).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString boolean(bool value, SqlSyntax dialect) {
    return Database::convert_BooleanToDataBase(value, dialect);
}

Recordset query(Database& db, const QString& sql, const QString& routine) {
    std::optional<Recordset> rs = db.get_Recordset(sql, routine);
    // The error is read from the shared record of the latest failure, right after the failed call.
    if (!rs)
        throw CatalogueError(Errors::shared().get_LastError(), routine);
    return std::move(*rs);
}

double firstValue(Database& db, const QString& sql, const QString& routine, const QString& column) {
    const Recordset rs = query(db, sql, routine);
    // A Max or Sum over no rows gives one row holding NULL, which comes back as 0.
    if (rs.RecordCount() == 0 || rs.isNull(column))
        return 0;
    return rs.toDouble(column);
}

} // namespace QuorvaneSDK::CatalogueSql
