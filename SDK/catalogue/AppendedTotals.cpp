#include "catalogue/AppendedTotals.h"

#include "engine/Database.h"

#include <utility>

namespace QuorvaneSDK {

namespace {

const QString kCaller = QStringLiteral("QuorvaneSDK.AppendedTotals");

namespace Sql {
// At most appended + 1 rows are counted: a folder that had rows before
// shows more than were appended, however large it is.
const QString folderRows = QStringLiteral(
    "SELECT Count(*) AS Tot FROM (SELECT 1 FROM Files WHERE IDMedia = ? AND FolderName = ? "
    "LIMIT ?) k");
// A catalogue made before the totals were kept has no table for them.
const QString hasTotals = QStringLiteral(
    "SELECT Count(*) AS Tot FROM sqlite_master WHERE type = 'table' AND name = 'MediaTotals'");
const QString addToTotals =
    QStringLiteral("UPDATE MediaTotals SET Files = Files + ?, Folders = Folders + ?, "
                   "Bytes = Bytes + ? WHERE IDMedia = ?");
} // namespace Sql

} // namespace

AppendedTotals::AppendedTotals(Database& db) : m_db(db) {
}

void AppendedTotals::add(qint32 IDMedia, const QString& folder, qint64 bytes) {
    Medium& m = m_media[IDMedia];
    ++m.files;
    m.bytes += bytes;
    // The engine stores the name without NUL characters.
    if (folder.contains(QChar(0)))
        ++m.folders[QString(folder).remove(QChar(0))];
    else
        ++m.folders[folder];
}

std::optional<bool> AppendedTotals::onlyAppended(qint32 IDMedia, const QString& folder,
                                                 qint64 appended) {
    if (!m_count.isValid())
        m_count = m_db.prepare(Sql::folderRows, kCaller);
    m_count.bind(0, IDMedia);
    m_count.bind(1, folder);
    m_count.bind(2, appended + 1);
    const std::optional<Recordset> rs = m_count.query(true);
    if (!rs || rs->RecordCount() == 0)
        return std::nullopt;
    return rs->toLongLong(QStringLiteral("Tot")) == appended;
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
    bool ok = true;
    for (auto it = media.constBegin(); it != media.constEnd(); ++it) {
        // No other statement ran since these rows were appended: a folder
        // holding only them is new to the medium.
        qint64 newFolders = 0;
        for (auto f = it->folders.constBegin(); f != it->folders.constEnd(); ++f) {
            const std::optional<bool> isNew = onlyAppended(it.key(), f.key(), f.value());
            ok = ok && isNew.has_value();
            newFolders += isNew.value_or(false) ? 1 : 0;
        }
        if (!m_update.isValid())
            m_update = m_db.prepare(Sql::addToTotals, kCaller);
        m_update.bind(0, it->files);
        m_update.bind(1, newFolders);
        m_update.bind(2, it->bytes);
        m_update.bind(3, it.key());
        ok = m_update.exec().Number == 0 && ok;
    }
    return ok;
}

void AppendedTotals::drop() {
    m_media.clear();
}

} // namespace QuorvaneSDK
