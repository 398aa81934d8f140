/*
 * Builds one SQL text per figure, runs it through read(), which throws CatalogueError when the
 * query fails, and adds the rows up into the structs of Statistics.h. Folder sizes with everything
 * below come from SpaceTree: each folder's own file sums are added as folder content, finish()
 * sums them upwards and largestFoldersOf() ranks the nodes. catalogueFigures() reads every file
 * row once through FigureSums, grouped by the server or raw otherwise, then joins the sums to the
 * full media list so media without rows still appear.
 */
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

// Rows whose FileName is the folder row name stand for folders, not files; this condition leaves
// them out.
QString notFolderRow() {
    return QStringLiteral("FileName <> ") + quoted(folderRowName());
}

// A prefix meant to precede another condition: ofMedium(7) gives "IDMedia = 7 AND ", while 0 or
// less gives nothing and so selects the whole catalogue.
QString ofMedium(qint32 IDMedia, const QString& column = QStringLiteral("IDMedia")) {
    return IDMedia > 0
               ? column + QStringLiteral(" = ") + QString::number(IDMedia) + QStringLiteral(" AND ")
               : QString();
}

// Grouped by lowercased extension, so "JPG" and "jpg" arrive as one row; the kind of each
// extension is decided in C++.
QString kinds(qint32 IDMedia) {
    return QStringLiteral("SELECT lower(FileExtension), Count(*), "
                          "CAST(COALESCE(Sum(FileSize), 0) AS BIGINT) FROM Files WHERE ") +
           ofMedium(IDMedia) + notFolderRow() + QStringLiteral(" GROUP BY lower(FileExtension)");
}

// Equal sizes are ordered by IDFile so the cut at LIMIT is stable; a negative count becomes LIMIT
// 0.
QString largestFiles(qint32 IDMedia, int count) {
    return QStringLiteral("SELECT f.IDFile, f.IDMedia, m.MediaName, f.FolderName, f.FileName, "
                          "f.FileSize FROM Files f JOIN Media m ON m.IDMedia = f.IDMedia WHERE ") +
           ofMedium(IDMedia, QStringLiteral("f.IDMedia")) + QStringLiteral("f.") + notFolderRow() +
           QStringLiteral(" ORDER BY f.FileSize DESC, f.IDFile LIMIT ") +
           QString::number(std::max(count, 0));
}

// One row per folder name, counting only file rows; a folder holding only its folder row still
// comes with 0 files and 0 bytes, so it gets a tree node.
QString folderSums(qint32 IDMedia) {
    const QString isFile = QStringLiteral("CASE WHEN ") + notFolderRow();
    return QStringLiteral("SELECT IDMedia, FolderName, ") + QStringLiteral("Sum(") + isFile +
           QStringLiteral(" THEN 1 ELSE 0 END), ") + QStringLiteral("CAST(COALESCE(Sum(") + isFile +
           QStringLiteral(" THEN FileSize ELSE 0 END), 0) AS BIGINT) FROM Files") +
           (IDMedia > 0 ? QStringLiteral(" WHERE IDMedia = ") + QString::number(IDMedia)
                        : QString()) +
           QStringLiteral(" GROUP BY IDMedia, FolderName");
}

// The LEFT JOIN keeps media without rows; Dated takes the newest file time, since the CASE without
// ELSE gives NULL for folder rows and Max ignores NULL. The medium filter applies both inside the
// grouping and to Media.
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

// What the catalogue's figures are summed from. An SQLite file is read row
// by row in its stored order (medium, folder, extension, 1 for a folder
// row, size, date), which costs less than the sort its grouping would
// need; the server groups by medium, folder and extension itself (medium,
// folder, extension, files, folder rows, bytes, newest file date).
QString figureRows() {
    // Column 3 is a comparison read as an integer, non-zero for a folder row.
    return QStringLiteral("SELECT IDMedia, FolderName, FileExtension, FileName = ") +
           quoted(folderRowName()) + QStringLiteral(", FileSize, FileDateModified FROM Files");
}

// Columns 3 to 6 are files, folder rows, bytes and newest file date, in the order
// catalogueFigures() passes them to FigureSums::add().
QString groupedFigureRows() {
    const QString file = QStringLiteral("CASE WHEN ") + notFolderRow();
    return QStringLiteral("SELECT IDMedia, FolderName, lower(FileExtension), Sum(") + file +
           QStringLiteral(" THEN 1 ELSE 0 END), Sum(") + file +
           QStringLiteral(" THEN 0 ELSE 1 END), CAST(COALESCE(Sum(") + file +
           QStringLiteral(" THEN FileSize ELSE 0 END), 0) AS BIGINT), Max(") + file +
           QStringLiteral(" THEN FileDateModified END) FROM Files GROUP BY IDMedia, FolderName, "
                          "lower(FileExtension)");
}

// Folder rows are included; spaceTree() turns them into folder nodes so empty folders appear.
QString mediumFiles(qint32 IDMedia) {
    return QStringLiteral("SELECT FolderName, FileName, FileExtension, FileSize, IDFile FROM "
                          "Files WHERE IDMedia = ") +
           QString::number(IDMedia);
}

} // namespace Sql

void read(Database& db, const QString& sql, const char* routine,
          const std::function<void(const RowValues&)>& row) {
    // The routine name is appended to the caller tag used both for the query and for the thrown
    // error.
    const QString name = QStringLiteral("QuorvaneSDK.StatisticsStore.") + QLatin1String(routine);
    if (!db.readRows(sql, name, row))
        throw CatalogueError(Errors::shared().get_LastError(), name);
}

// Bytes descending, then medium, then folder name, giving one fixed order among equal sizes.
bool largerEntry(const SizedEntry& a, const SizedEntry& b) {
    if (a.Bytes != b.Bytes)
        return a.Bytes > b.Bytes;
    if (a.IDMedia != b.IDMedia)
        return a.IDMedia < b.IDMedia;
    return a.FolderName < b.FolderName;
}

// The `count` largest folders of the media's trees (made here), largest first.
QList<SizedEntry> largestFoldersOf(QHash<qint32, SpaceTree>& trees,
                                   const QHash<qint32, QString>& labels, int count) {
    QList<SizedEntry> out;
    // Each tree is finished here, so callers hand over unfinished trees. Node 0 is skipped, as is
    // the root, the medium's own top folder; when a medium has several top folders node 0 is its
    // root and they are all listed.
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
    // A negative count gives an empty list; a list already short enough is kept whole.
    if (out.size() > count)
        out.resize(std::max(count, 0));
    return out;
}

} // namespace

QList<KindFigures> StatisticsStore::kinds(qint32 IDMedia) {
    // Starting from every kind at zero keeps kinds without files in the list; several extensions
    // of one kind add into the same entry.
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
        // Columns 1 to 4, then 0 and 5, fill IDMedia, label, folder, name, IDFile and bytes; Files
        // is 1 for a file.
        out.append(SizedEntry{qint32(row.integer(1)), row.text(2), row.text(3), row.text(4),
                              qint32(row.integer(0)), 1, row.integer(5)});
    });
    return out;
}

QList<SizedEntry> StatisticsStore::largestFolders(qint32 IDMedia, int count) {
    QHash<qint32, SpaceTree> trees;
    // Only per-folder sums are added, so every node of these trees is a folder.
    read(m_db, Sql::folderSums(IDMedia), "largestFolders", [&trees](const RowValues& row) {
        trees[qint32(row.integer(0))].addFolderContent(row.text(1), row.integer(2), row.integer(3));
    });
    QHash<qint32, QString> labels;
    // Labels are read only when some folder was found, sparing a query on an empty result.
    if (!trees.isEmpty())
        for (const MediumTotals& m : mediaTotalsLabelsOnly())
            labels.insert(m.IDMedia, m.Label);
    return largestFoldersOf(trees, labels, count);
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
        // Dated stays invalid when the medium has no dated file or the date does not convert to a
        // valid time.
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
    // Folder rows become folder nodes and return early; other rows become file leaves under their
    // folder.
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

namespace {

// What one medium's rows add up to.
struct MediumSums {
    qint64 Files = 0;
    qint64 Folders = 0;
    qint64 Bytes = 0;
    Date Newest; // among the dated files
    // Tells whether Newest holds a date yet, so the first date seen is taken whatever a default
    // Date holds.
    bool Dated = false;
    // Files and bytes per folder.
    QHash<QString, std::pair<qint64, qint64>> ByFolder;
};

// Sums the rows of figureRows() or groupedFigureRows() by medium, folder
// and kind (columns 0, 1 and 2 of either). The rows of a medium and of a
// folder mostly come together: the last ones are kept at hand rather than
// looked up again.
class FigureSums {
public:
    QList<KindFigures> Kinds = emptyKindFigures();
    QHash<qint32, MediumSums> Media;

    // `files` files and `folders` folder rows of `bytes`, their newest date
    // in column `dated`.
    void add(const RowValues& row, qint64 files, qint64 folders, qint64 bytes, int dated) {
        // The medium and folder pointers are reused while consecutive rows share them; on a new
        // medium the pointer is taken from the hash after any insert and the folder pointer is
        // cleared, so no pointer from before an insert is used.
        const qint32 id = qint32(row.integer(0));
        if (!m_medium || id != m_mediumId) {
            m_medium = &Media[id];
            m_mediumId = id;
            m_folder = nullptr;
        }
        m_medium->Files += files;
        m_medium->Folders += folders;
        m_medium->Bytes += bytes;
        QString folderName = row.text(1);
        if (!m_folder || folderName != m_folderName) {
            m_folder = &m_medium->ByFolder[folderName];
            m_folderName = std::move(folderName);
        }
        m_folder->first += files;
        m_folder->second += bytes;
        // Folder rows end here: they count as folders and create the folder's entry with 0 files,
        // so the folder still reaches the tree, but they add no date or kind.
        if (files == 0)
            return;
        if (!row.isNull(dated)) {
            const Date date = row.date(dated);
            // Newest only moves forward, so it ends at the latest date among the medium's files
            // whatever their order.
            if (!m_medium->Dated || m_medium->Newest < date)
                m_medium->Newest = date;
            m_medium->Dated = true;
        }
        KindFigures& kind = Kinds[int(kindOf(row.text(2)))];
        kind.Files += files;
        kind.Bytes += bytes;
    }

private:
    FileKind kindOf(const QString& ext) {
        auto k = m_kinds.constFind(ext);
        if (k == m_kinds.constEnd())
            k = m_kinds.insert(ext, fileKindOfExtension(ext));
        return k.value();
    }

    QHash<QString, FileKind> m_kinds; // extensions repeat: looked up once each
    MediumSums* m_medium = nullptr;
    qint32 m_mediumId = 0;
    std::pair<qint64, qint64>* m_folder = nullptr;
    QString m_folderName;
};

} // namespace

QList<MediumTotals> StatisticsStore::mediaWithoutFigures() {
    QList<MediumTotals> out;
    read(m_db,
         QStringLiteral("SELECT IDMedia, MediaName, MediaGroup FROM Media "
                        "ORDER BY MediaName, IDMedia"),
         "mediaList", [&out](const RowValues& row) {
             MediumTotals m;
             m.IDMedia = qint32(row.integer(0));
             m.Label = row.text(1);
             m.Group = row.text(2);
             out.append(m);
         });
    return out;
}

CatalogueFigures StatisticsStore::catalogueFigures(int largestCount) {
    FigureSums sums;
    // The server groups by medium, folder and extension itself; the other engine is read raw, one
    // row per file or folder row.
    if (m_db.get_DBPredefinito() == SqlSyntax::SqlServer) {
        read(m_db, Sql::groupedFigureRows(), "catalogueFigures", [&sums](const RowValues& row) {
            sums.add(row, row.integer(3), row.integer(4), row.integer(5), 6);
        });
    } else {
        read(m_db, Sql::figureRows(), "catalogueFigures", [&sums](const RowValues& row) {
            const bool folderRow = row.integer(3) != 0;
            // A folder row adds 0 files, 1 folder and 0 bytes; a file row adds 1 file, no folder
            // and its size.
            sums.add(row, folderRow ? 0 : 1, folderRow ? 1 : 0, folderRow ? 0 : row.integer(4), 5);
        });
    }
    CatalogueFigures out;
    out.Kinds = std::move(sums.Kinds);
    const QHash<qint32, MediumSums>& media = sums.Media;
    // The media list comes from its own query so media with no rows still appear, with zero totals
    // and an invalid date.
    out.Media = mediaWithoutFigures();
    QHash<qint32, QString> labels;
    for (MediumTotals& t : out.Media) {
        labels.insert(t.IDMedia, t.Label);
        const auto m = media.constFind(t.IDMedia);
        if (m == media.constEnd())
            continue;
        t.Files = m->Files;
        t.Folders = m->Folders;
        t.Bytes = m->Bytes;
        if (m->Dated && m->Newest.toDateTime().isValid())
            t.Dated = m->Newest.toDateTime();
    }
    QHash<qint32, SpaceTree> trees;
    // One tree per medium that has rows, built only from folder sums; largestFoldersOf() finishes
    // them.
    for (auto m = media.constBegin(); m != media.constEnd(); ++m) {
        SpaceTree& tree = trees[m.key()];
        for (auto f = m->ByFolder.constBegin(); f != m->ByFolder.constEnd(); ++f)
            tree.addFolderContent(f.key(), f->first, f->second);
    }
    out.LargestFolders = largestFoldersOf(trees, labels, largestCount);
    return out;
}

} // namespace QuorvaneSDK
