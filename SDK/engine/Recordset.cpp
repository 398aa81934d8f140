/*
 * Holds a query result as copied rows with a cursor. The constructor builds a lower-cased
 * name-to-column index. fieldIndex caches each spelling a caller uses, so later lookups skip the
 * lower-casing. The value accessors return an invalid QVariant whenever the column or row is out
 * of range, and the typed conversions build on them by turning NULL into the empty value of their
 * type. variantToDate converts one driver value, typed or text, to a Date.
 */
#include "engine/Recordset.h"

#include "engine/StoredDate.h"

#include <optional>

#include <QDateTime>

namespace QuorvaneSDK {

Recordset::Recordset(const QStringList& fieldNames, QList<QVariantList> rows)
    : m_fields(fieldNames), m_rows(std::move(rows)) {
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString key = m_fields.at(i).toLower();
        // With fields "ID" and "id", the key "id" maps to column 0.
        if (!m_index.contains(key)) // the first of equal names wins
            m_index.insert(key, i);
    }
}

bool Recordset::hasField(const QString& name) const {
    return m_index.contains(name.toLower());
}

int Recordset::fieldIndex(const QString& name) const {
    // Names that are not found are cached too, as -1, so a missing field is also looked up only
    // once per spelling.
    const auto known = m_asAsked.constFind(name);
    if (known != m_asAsked.cend())
        return *known;
    const int column = m_index.value(name.toLower(), -1);
    m_asAsked.insert(name, column);
    return column;
}

void Recordset::MoveNext() {
    // The cursor stops one past the last row (Eof). With 3 rows it goes 0, 1, 2, 3 and then stays
    // at 3.
    if (m_pos < m_rows.size())
        ++m_pos;
}

void Recordset::MovePrevious() {
    // The cursor stops at -1, which Bof reports.
    if (m_pos >= 0)
        --m_pos;
}

QVariant Recordset::value(const QString& name) const {
    return value(fieldIndex(name));
}

QVariant Recordset::value(int column) const {
    if (column < 0 || column >= m_fields.size() || m_pos < 0 || m_pos >= m_rows.size())
        return QVariant();
    // A row with fewer values than there are fields gives an invalid QVariant through
    // QVariantList::value.
    return m_rows.at(m_pos).value(column);
}

QVariant Recordset::valueAt(qsizetype row, const QString& name) const {
    const int column = fieldIndex(name);
    if (column < 0 || row < 0 || row >= m_rows.size())
        return QVariant();
    return m_rows.at(row).value(column);
}

QString Recordset::text(const QString& name) const {
    const QVariant v = value(name);
    return v.isNull() ? QString() : v.toString();
}

qint64 Recordset::toLongLong(const QString& name) const {
    const QVariant v = value(name);
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : static_cast<qint64>(v.toDouble());
}

double Recordset::toDouble(const QString& name) const {
    const QVariant v = value(name);
    return v.isNull() ? 0.0 : v.toDouble();
}

bool Recordset::toBool(const QString& name) const {
    const QVariant v = value(name);
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        // "false", "f" and non-numeric text such as "yes" give 0.0 here, so they read as false.
        return s == QLatin1String("true") || s == QLatin1String("t") || s.toDouble() != 0.0;
    }
    return v.toDouble() != 0.0;
}

QByteArray Recordset::toBytes(const QString& name) const {
    const QVariant v = value(name);
    return v.isNull() ? QByteArray() : v.toByteArray();
}

Date Recordset::toDate(const QString& name) const {
    return variantToDate(value(name));
}

namespace {

// A stored date in the text the driver gave.
std::optional<Date> storedDateText(const QString& text) {
    return storedDate(int(text.size()), [&text](int i) { return int(text.at(i).unicode()); });
}

} // namespace

Date variantToDate(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return Date();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return Date::fromDateTime(value.toDateTime());
    case QMetaType::QDate:
        return Date::fromDate(value.toDate());
    case QMetaType::Double:
    case QMetaType::Float:
        return Date(value.toDouble());
    default:
        break;
    }
    // Text is tried as the stored form first, then as ISO with milliseconds, then as "yyyy-MM-dd
    // HH:mm:ss", then as a plain date.
    const QString text = value.toString().trimmed();
    if (const std::optional<Date> stored = storedDateText(text))
        return *stored;
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            return Date::fromDate(d);
        const QTime t = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
        // A time alone becomes a fraction of a day: "06:00:00" is 21600000 ms, which gives 0.25.
        if (t.isValid())
            return Date(t.msecsSinceStartOfDay() / 86400000.0);
        return Date();
    }
    return Date::fromDateTime(dt);
}

} // namespace QuorvaneSDK
