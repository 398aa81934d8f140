// Dialect helpers of Database: literals, numbers, names.
#include "engine/Database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocale>
#include <cmath>

namespace QuorvaneSDK {
namespace {

// Only these two dialects get literals and keywords; every other SqlSyntax value makes the
// dialect-taking helpers below return an empty string.
bool knownDialect(SqlSyntax s) {
    return s == SqlSyntax::Access2000 || s == SqlSyntax::SqlServer;
}

// The dialect of Database::current(), used by the overloads that take no SqlSyntax.
SqlSyntax currentDialect() {
    return Database::current().get_DBPredefinito();
}

// A 16-bit integer as the number parser reads the pieces of a number.
bool toInt16(const QString& text, qint32& out) {
    // Accepts only values from -32768 to 32767. Text that does not parse or falls outside that
    // range returns false and leaves out unchanged.
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v > 32767 || v < -32768)
        return false;
    out = v;
    return true;
}

} // namespace

QString Database::get_FormatoNumerico(double Valore, SqlSyntax TipoDB) {
    if (!knownDialect(TipoDB))
        return QString();
    // Infinity and NaN both become "0".
    if (!std::isfinite(Valore))
        return QStringLiteral("0"); // neither engine has a literal for these
    // The 'f' format with the shortest precision never uses an exponent: 1e20 becomes
    // "100000000000000000000" and 0.1 becomes "0.1".
    QString text = QString::number(Valore, 'f', QLocale::FloatingPointShortest);
    // Negative zero prints as "-0", so it is normalised to "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

double Database::convert_Number(const QString& Number) {
    QString text = Number.trimmed();
    if (text.isEmpty())
        return 0;
    double sign = 1;
    // The sign is taken off first so the pieces below parse as non-negative numbers. A leading
    // separator then gets a zero, so ",5" reads as 0.5.
    if (text.startsWith(QLatin1Char('-'))) {
        sign = -1;
        text.remove(0, 1);
    }
    if (text.startsWith(QLatin1Char(',')) || text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
    const bool hasDot = text.contains(QLatin1Char('.'));
    const bool hasComma = text.contains(QLatin1Char(','));
    bool ok = false;
    if (!hasDot && !hasComma) {
        const double v = text.toDouble(&ok);
        return ok ? sign * v : 0;
    }
    // When a comma is present it is the decimal mark and dots are thousands separators. Otherwise
    // the dot is decimal and commas are thousands. Example: "1.234,5" drops the dot to give
    // "1234,5", splits into 1234 and 5, and returns 1234 + 5/10 = 1234.5.
    const QChar decimal = hasComma ? QLatin1Char(',') : QLatin1Char('.');
    const QChar thousands = hasComma ? QLatin1Char('.') : QLatin1Char(',');
    const QString plain = QString(text).remove(thousands);
    const QStringList pieces = plain.split(decimal);
    qint32 whole = 0;
    qint32 fraction = 0;
    const QString fractionText = pieces.value(1);
    // An empty fraction ("5.") reads as no fraction.
    if (toInt16(pieces.value(0), whole) &&
        (fractionText.isEmpty() || (toInt16(fractionText, fraction) && fraction >= 0))) {
        // The fraction is scaled by the length of its text, so leading zeros count: "1.05" gives 1
        // + 5/100.
        return sign * (whole + fraction / std::pow(10.0, fractionText.size()));
    }
    // Pieces too long for the short parse: read the whole number instead.
    QString normal = plain;
    normal.replace(decimal, QLatin1Char('.'));
    const double v = normal.toDouble(&ok);
    return ok ? sign * v : 0;
}

QString Database::FormattaDataSQLSyntax(const Date& value, SqlSyntax type, bool SoloTime) {
    if (!knownDialect(type))
        return QString();
    // Produces a quoted literal 'yyyy-MM-dd HH:mm:ss', or just 'HH:mm:ss' when SoloTime is set.
    // Both dialects use the same form.
    const QDateTime dt = value.toDateTime();
    const QString time = dt.time().toString(QStringLiteral("HH:mm:ss"));
    if (SoloTime)
        return QLatin1Char('\'') + time + QLatin1Char('\'');
    return QLatin1Char('\'') + dt.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           time + QLatin1Char('\'');
}

QString Database::lookUp_DataBaseName(SqlSyntax value) {
    switch (value) {
    case SqlSyntax::Access2000:
        return QStringLiteral("SQLite");
    case SqlSyntax::SqlServer:
        return QStringLiteral("PostgreSQL");
    default:
        return QStringLiteral("Non definito");
    }
}

SqlSyntax Database::lookUp_DataBaseName_Rev(const QString& value) {
    // The match is case-insensitive and accepts either name of each dialect. Anything else yields
    // nondefinito.
    const QString v = value.toLower();
    if (v == QLatin1String("sqlite") || v == QLatin1String("access"))
        return SqlSyntax::Access2000;
    if (v == QLatin1String("postgresql") || v == QLatin1String("sqlserver"))
        return SqlSyntax::SqlServer;
    return SqlSyntax::nondefinito;
}

QString Database::convert_BooleanToDataBase(bool value) {
    return convert_BooleanToDataBase(value, currentDialect());
}

QString Database::convert_BooleanToDataBase(bool value, SqlSyntax TipoDB) {
    if (!knownDialect(TipoDB))
        return QString();
    // Both dialects store booleans as 1 and 0.
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString Database::get_DataBaseStatementTranslation_Date() {
    return get_DataBaseStatementTranslation_Date(currentDialect());
}

QString Database::get_DataBaseStatementTranslation_Date(SqlSyntax TipoDB) {
    switch (TipoDB) {
    case SqlSyntax::Access2000:
        return QStringLiteral("datetime('now','localtime')");
    case SqlSyntax::SqlServer:
        return QStringLiteral("localtimestamp");
    default:
        return QString();
    }
}

QString Database::get_DataBaseStatementTranslation_Day() {
    return get_DataBaseStatementTranslation_Day(currentDialect());
}

QString Database::get_DataBaseStatementTranslation_Day(SqlSyntax TipoDB) {
    switch (TipoDB) {
    case SqlSyntax::Access2000:
        // The unit is quoted for SQLite and bare for PostgreSQL.
        return QStringLiteral("'day'");
    case SqlSyntax::SqlServer:
        return QStringLiteral("day");
    default:
        return QString();
    }
}

QString Database::get_DataBaseStatementTranslation_Second() {
    return get_DataBaseStatementTranslation_Second(currentDialect());
}

QString Database::get_DataBaseStatementTranslation_Second(SqlSyntax TipoDB) {
    switch (TipoDB) {
    case SqlSyntax::Access2000:
        return QStringLiteral("'second'");
    case SqlSyntax::SqlServer:
        return QStringLiteral("second");
    default:
        return QString();
    }
}

// The separator is the same for every dialect.
QString Database::get_DataBaseStatementTranslation_SeparatoreOra() {
    return QStringLiteral(":");
}

QString Database::HidePassword(const QString& Password) {
    // One asterisk per character, so only the length shows. Empty input gives an empty string.
    return QString(Password.size(), QLatin1Char('*'));
}

void Database::WaitAndDoEventsMill(int ms) {
    if (ms <= 0 || !QCoreApplication::instance())
        return;
    QDeadlineTimer deadline(ms);
    // Events are processed for at most the time remaining, so the loop ends close to the deadline.
    // A non-positive wait, or no application object, returns at once.
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents,
                                        static_cast<int>(deadline.remainingTime()));
}

QString Database::CorreggiApice(const QString& text) {
    // Doubles each single quote so the text fits inside a quoted SQL literal: it's becomes it''s.
    return QString(text).replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString Database::removeNul(const QString& text) {
    // Returns the argument itself when it holds no NUL characters.
    if (!text.contains(QChar(0)))
        return text;
    return QString(text).remove(QChar(0));
}

qint32 Database::sqlStateToNumber(const QString& sqlState) {
    bool ok = false;
    // Reads the first five characters as a base-36 number. An unparseable or zero state maps to 1,
    // so the result is never 0.
    const qint32 n = static_cast<qint32>(sqlState.left(5).toLongLong(&ok, 36));
    return ok && n != 0 ? n : 1;
}

QString Database::numberToSqlState(qint32 number) {
    // The reverse mapping, padded to five uppercase base-36 digits: 10 becomes "0000A", which
    // sqlStateToNumber reads back as 10.
    return QString::number(number, 36).toUpper().rightJustified(5, QLatin1Char('0'));
}

} // namespace QuorvaneSDK
