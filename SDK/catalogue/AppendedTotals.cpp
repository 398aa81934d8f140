#include "catalogue/AppendedTotals.h"

#include "engine/Database.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <utility>

namespace QuorvaneSDK {

namespace {

const QString kCaller = QStringLiteral("QuorvaneSDK.AppendedTotals");

namespace Sql {
// A catalogue made before the totals were kept has no table for them.
const QString hasTotals = QStringLiteral(
    "SELECT Count(*) AS Tot FROM sqlite_master WHERE type = 'table' AND name = 'MediaTotals'");
// One statement per medium and send, whatever the number of folders: a
// folder is new to the medium when it holds no row older than the first one
// appended. The folder index finds the first such row, or goes through the
// appended ones only; the key's condition is kept off the table's own key
// (+), which a planner with statistics could otherwise walk instead.
const QString addToTotals = QStringLiteral(
    "UPDATE MediaTotals SET Files = Files + ?, Bytes = Bytes + ?, Folders = Folders + (SELECT "
    "Count(DISTINCT j.value) FROM json_each(?) j WHERE NOT EXISTS (SELECT 1 FROM Files f WHERE "
    "f.IDMedia = ? AND f.FolderName = j.value AND +f.IDFile < ?)) WHERE IDMedia = ?");
} // namespace Sql

// The names as one JSON array, bound as one value.
QString jsonList(const QStringList& names) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
}

} // namespace

AppendedTotals::AppendedTotals(Database& db) : m_db(db) {
}

void AppendedTotals::add(qint32 IDMedia, const QString& folder, qint64 bytes, qint64 key) {
    if (m_media.isEmpty())
        m_firstKey = key;
    Medium& m = m_media[IDMedia];
    ++m.files;
    m.bytes += bytes;
    // Rows come folder by folder: only a change of folder is kept.
    if (!m.folders.isEmpty() && m.folders.constLast() == folder)
        return;
    // The engine stores the name without NUL characters.
    m.folders.append(folder.contains(QChar(0)) ? QString(folder).remove(QChar(0)) : folder);
}

bool AppendedTotals::send() {
    const QMap<qint32, Medium> media = std::exchange(m_media, {});
    if (media.isEmpty())
        return true;
    if (!m_hasTable) {
        const std::optional<Recordset> rs = m_db.get_Recordset(Sql::hasTotals, kCaller, true);
        m_hasTable = rs && rs->RecordCount() > 0 && rs->toLongLong(QStringLiteral("Tot")) > 0;
        if (!m_hasTable)
            return true;
    }
    if (!m_update.isValid())
        m_update = m_db.prepare(Sql::addToTotals, kCaller);
    bool ok = true;
    for (auto it = media.constBegin(); it != media.constEnd(); ++it) {
        m_update.bind(0, it->files);
        m_update.bind(1, it->bytes);
        m_update.bind(2, jsonList(it->folders));
        m_update.bind(3, it.key());
        m_update.bind(4, m_firstKey);
        m_update.bind(5, it.key());
        ok = m_update.exec().Number == 0 && ok;
    }
    return ok;
}

void AppendedTotals::drop() {
    m_media.clear();
}

} // namespace QuorvaneSDK
