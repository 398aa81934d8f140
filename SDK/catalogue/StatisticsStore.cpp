#include "catalogue/StatisticsStore.h"

#include "catalogue/CatalogueError.h"
#include "catalogue/CatalogueSql.h"
#include "catalogue/FolderRow.h"
#include "engine/Database.h"
#include "engine/RowValues.h"
#include "foundation/Errors.h"

#include <QHash>
#include <algorithm>

namespace QuorvaneSDK {

namespace {

// Every statement of the store; the same text serves both engines (sums
// cast back to BIGINT, which PostgreSQL would widen to numeric).
namespace Sql {

using CatalogueSql::quoted;

QString notFolderRow() {
    return QStringLiteral("FileName <> ") + quoted(folderRowName());
}

QString ofMedium(qint32 IDMedia, const QString& column = QStringLiteral("IDMedia")) {
    return IDMedia > 0
               ? column + QStringLiteral(" = ") + QString::number(IDMedia) + QStringLiteral(" AND ")
               : QString();
}

QString kinds(qint32 IDMedia) {
    return QStringLiteral("SELECT lower(FileExtension), Count(*), "
                          "CAST(COALESCE(Sum(FileSize), 0) AS BIGINT) FROM Files WHERE ") +
           ofMedium(IDMedia) + notFolderRow() + QStringLiteral(" GROUP BY lower(FileExtension)");
}

QString largestFiles(qint32 IDMedia, int count) {
    return QStringLiteral("SELECT f.IDFile, f.IDMedia, m.MediaName, f.FolderName, f.FileName, "
                          "f.FileSize FROM Files f JOIN Media m ON m.IDMedia = f.IDMedia WHERE ") +
           ofMedium(IDMedia, QStringLiteral("f.IDMedia")) + QStringLiteral("f.") + notFolderRow() +
           QStringLiteral(" ORDER BY f.FileSize DESC, f.IDFile LIMIT ") +
           QString::number(std::max(count, 0));
}

QString folderSums(qint32 IDMedia) {
    const QString isFile = QStringLiteral("CASE WHEN ") + notFolderRow();
    return QStringLiteral("SELECT IDMedia, FolderName, ") + QStringLiteral("Sum(") + isFile +
           QStringLiteral(" THEN 1 ELSE 0 END), ") + QStringLiteral("CAST(COALESCE(Sum(") + isFile +
           QStringLiteral(" THEN FileSize ELSE 0 END), 0) AS BIGINT) FROM Files") +
           (IDMedia > 0 ? QStringLiteral(" WHERE IDMedia = ") + QString::number(IDMedia)
                        : QString()) +
           QStringLiteral(" GROUP BY IDMedia, FolderName");
}

QString mediaTotals(qint32 IDMedia) {
    const QString file = QStringLiteral("CASE WHEN ") + notFolderRow();
    return QStringLiteral("SELECT m.IDMedia, m.MediaName, m.MediaGroup, t.Files, t.Folders, "
                          "t.Bytes, t.Dated FROM Media m LEFT JOIN (SELECT IDMedia, Sum(") +
           file + QStringLiteral(" THEN 1 ELSE 0 END) AS Files, Sum(") + file +
           QStringLiteral(" THEN 0 ELSE 1 END) AS Folders, CAST(COALESCE(Sum(") + file +
           QStringLiteral(" THEN FileSize ELSE 0 END), 0) AS BIGINT) AS Bytes, Max(") + file +
           QStringLiteral(" THEN FileDateModified END) AS Dated FROM Files") +
           (IDMedia > 0 ? QStringLiteral(" WHERE IDMedia = ") + QString::number(IDMedia)
                        : QString()) +
           QStringLiteral(" GROUP BY IDMedia) t ON t.IDMedia = m.IDMedia") +
           (IDMedia > 0 ? QStringLiteral(" WHERE m.IDMedia = ") + QString::number(IDMedia)
                        : QString()) +
           QStringLiteral(" ORDER BY m.MediaName, m.IDMedia");
}

QString mediumFiles(qint32 IDMedia) {
    return QStringLiteral("SELECT FolderName, FileName, FileExtension, FileSize, IDFile FROM "
                          "Files WHERE IDMedia = ") +
           QString::number(IDMedia);
}

} // namespace Sql

void read(Database& db, const QString& sql, const char* routine,
          const std::function<void(const RowValues&)>& row) {
    const QString name = QStringLiteral("QuorvaneSDK.StatisticsStore.") + QLatin1String(routine);
    if (!db.readRows(sql, name, row))
        throw CatalogueError(Errors::shared().get_LastError(), name);
}

bool largerEntry(const SizedEntry& a, const SizedEntry& b) {
    if (a.Bytes != b.Bytes)
        return a.Bytes > b.Bytes;
    if (a.IDMedia != b.IDMedia)
        return a.IDMedia < b.IDMedia;
    return a.FolderName < b.FolderName;
}

} // namespace

QList<KindFigures> StatisticsStore::kinds(qint32 IDMedia) {
    QList<KindFigures> out = emptyKindFigures();
    read(m_db, Sql::kinds(IDMedia), "kinds", [&out](const RowValues& row) {
        KindFigures& k = out[int(fileKindOfExtension(row.text(0)))];
        k.Files += row.integer(1);
        k.Bytes += row.integer(2);
    });
    return out;
}

QList<SizedEntry> StatisticsStore::largestFiles(qint32 IDMedia, int count) {
    QList<SizedEntry> out;
    read(m_db, Sql::largestFiles(IDMedia, count), "largestFiles", [&out](const RowValues& row) {
        out.append(SizedEntry{qint32(row.integer(1)), row.text(2), row.text(3), row.text(4),
                              qint32(row.integer(0)), 1, row.integer(5)});
    });
    return out;
}

QList<SizedEntry> StatisticsStore::largestFolders(qint32 IDMedia, int count) {
    QHash<qint32, SpaceTree> trees;
    read(m_db, Sql::folderSums(IDMedia), "largestFolders", [&trees](const RowValues& row) {
        trees[qint32(row.integer(0))].addFolderContent(row.text(1), row.integer(2), row.integer(3));
    });
    QHash<qint32, QString> labels;
    if (!trees.isEmpty())
        for (const MediumTotals& m : mediaTotalsLabelsOnly())
            labels.insert(m.IDMedia, m.Label);
    QList<SizedEntry> out;
    for (auto it = trees.begin(); it != trees.end(); ++it) {
        SpaceTree& tree = it.value();
        tree.finish();
        for (qint32 i = 1; i < tree.nodeCount(); ++i) {
            const SpaceNode& n = tree.node(i);
            if (i == tree.root() || n.Parent < 0)
                continue;
            out.append(SizedEntry{it.key(), labels.value(it.key()), n.FolderName, QString(), 0,
                                  n.Files, n.Bytes});
        }
    }
    std::sort(out.begin(), out.end(), largerEntry);
    if (out.size() > count)
        out.resize(std::max(count, 0));
    return out;
}

QList<MediumTotals> StatisticsStore::mediaTotalsLabelsOnly() {
    QList<MediumTotals> out;
    read(m_db, QStringLiteral("SELECT IDMedia, MediaName FROM Media"), "mediaLabels",
         [&out](const RowValues& row) {
             MediumTotals m;
             m.IDMedia = qint32(row.integer(0));
             m.Label = row.text(1);
             out.append(m);
         });
    return out;
}

QList<MediumTotals> StatisticsStore::mediaTotals(qint32 IDMedia) {
    QList<MediumTotals> out;
    read(m_db, Sql::mediaTotals(IDMedia), "mediaTotals", [&out](const RowValues& row) {
        MediumTotals m;
        m.IDMedia = qint32(row.integer(0));
        m.Label = row.text(1);
        m.Group = row.text(2);
        m.Files = row.integer(3);
        m.Folders = row.integer(4);
        m.Bytes = row.integer(5);
        if (!row.isNull(6)) {
            const QDateTime dated = row.date(6).toDateTime();
            if (dated.isValid())
                m.Dated = dated;
        }
        out.append(m);
    });
    return out;
}

SpaceTree StatisticsStore::spaceTree(qint32 IDMedia) {
    SpaceTree tree;
    const QString folderRow = folderRowName();
    // Extensions repeat: their kind is looked up once per distinct text.
    QHash<QString, FileKind> kinds;
    read(m_db, Sql::mediumFiles(IDMedia), "spaceTree", [&](const RowValues& row) {
        const QString folder = row.text(0);
        const QString name = row.text(1);
        if (name == folderRow) {
            tree.addFolder(folder);
            return;
        }
        const QString ext = row.text(2);
        auto k = kinds.constFind(ext);
        if (k == kinds.constEnd())
            k = kinds.insert(ext, fileKindOfExtension(ext));
        tree.addFile(folder, name, k.value(), row.integer(3), qint32(row.integer(4)));
    });
    tree.finish();
    return tree;
}

} // namespace QuorvaneSDK
