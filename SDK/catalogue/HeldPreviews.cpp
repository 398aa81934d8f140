#include "catalogue/HeldPreviews.h"

namespace QuorvaneSDK {

namespace {

QString table(Targets target) {
    return target == Targets::File ? QStringLiteral("PreviewFile")
                                   : QStringLiteral("PreviewFileContained");
}
QString key(Targets target) {
    return target == Targets::File ? QStringLiteral("IDFile") : QStringLiteral("IDFileContained");
}

// A pending row (type -1) left by an earlier failure goes with the older rows.
QString deleteOlder(const HeldPreviews::Replacement& r) {
    return QStringLiteral("DELETE FROM ") + table(r.target) + QStringLiteral(" WHERE ") +
           key(r.target) + QStringLiteral(" = ") + QString::number(r.key) +
           QStringLiteral(" AND (") + r.older + QStringLiteral(" OR Type = -1)");
}

QString row(const HeldPreviews::Replacement& r) {
    const bool image = r.type == Preview::Image;
    return QLatin1Char('(') + QString::number(r.key) + QStringLiteral(", ") +
           (image ? QStringLiteral("NULL") : r.value) + QStringLiteral(", ") +
           (image ? r.value : QStringLiteral("NULL")) + QStringLiteral(", ") +
           QString::number(static_cast<int>(r.type)) + QLatin1Char(')');
}

} // namespace

bool HeldPreviews::takes(const Replacement& r) const {
    return !m_keys.contains({static_cast<int>(r.target), r.key});
}

void HeldPreviews::add(Replacement r) {
    m_keys.insert({static_cast<int>(r.target), r.key});
    m_chars += r.value.size();
    m_held.push_back(std::move(r));
}

bool HeldPreviews::full() const {
    return m_held.size() >= kMaxReplacements || m_chars >= kMaxChars;
}

// The deletes are parts of the statement: all of them see the rows as they
// were before it, so none removes a row the statement inserts.
QString HeldPreviews::statement() const {
    QString sql = QStringLiteral("WITH ");
    int part = 0;
    for (const Replacement& r : m_held)
        sql += QStringLiteral("d") + QString::number(part++) + QStringLiteral(" AS (") +
               deleteOlder(r) + QStringLiteral("), ");
    QStringList inserts;
    for (const Targets target : {Targets::FileContained, Targets::File}) {
        QStringList rows;
        for (const Replacement& r : m_held)
            if (r.target == target)
                rows << row(r);
        if (!rows.isEmpty())
            inserts << QStringLiteral("INSERT INTO ") + table(target) + QStringLiteral(" (") +
                           key(target) +
                           QStringLiteral(", PreviewText, PreviewBinary, Type) VALUES ") +
                           rows.join(QStringLiteral(", "));
    }
    // The last insert is the statement itself, any other one a part of it.
    for (qsizetype i = 0; i + 1 < inserts.size(); ++i)
        sql += QStringLiteral("i") + QString::number(i) + QStringLiteral(" AS (") + inserts[i] +
               QStringLiteral("), ");
    sql.chop(2);
    return sql + QLatin1Char(' ') + inserts.last();
}

std::vector<HeldPreviews::Replacement> HeldPreviews::take() {
    std::vector<Replacement> held;
    held.swap(m_held);
    m_keys.clear();
    m_chars = 0;
    return held;
}

} // namespace QuorvaneSDK
