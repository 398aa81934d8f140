#include "catalogue/DuplicateStore.h"

#include "catalogue/FolderRow.h"
#include "catalogue/HeldElsewhere.h"
#include "catalogue/KeptTotals.h"
#include "catalogue/SharedChecksums.h"
#include "engine/BatchScope.h"
#include "engine/Database.h"
#include "engine/ManyRows.h"
#include "engine/RowValues.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace QuorvaneSDK {

namespace {

// Every statement of the store; the same text serves both engines but for
// the date's column and the form of "unique". Keys and sizes are numbers
// the store formats itself, so the streamed reads need no bound values.
namespace Sql {

// PostgreSQL sends the date as the text SQLite stores: the driver's own
// reading of a timestamp (a QDateTime in local time) cost the client more
// than the server spent on the whole query of the groups.
QString columns(bool server) {
    return QStringLiteral("f.IDFile, f.IDMedia, f.FolderName, f.FileName, f.FileSize, ") +
           (server ? QStringLiteral("to_char(f.FileDateModified, 'YYYY-MM-DD HH24:MI:SS')")
                   : QStringLiteral("f.FileDateModified")) +
           QStringLiteral(", c.Checksum");
}

QString notFolderRow(const QString& alias) {
    return QStringLiteral(" AND %1.FileName <> '%2'").arg(alias, folderRowName());
}

QString mediaFilter(const QString& alias, const QList<qint32>& media) {
    if (media.isEmpty())
        return QString();
    QStringList keys;
    for (qint32 id : media)
        keys.append(QString::number(id));
    return QStringLiteral(" AND %1.IDMedia IN (%2)").arg(alias, keys.join(QLatin1Char(',')));
}

QString where(const QString& alias, const DuplicateFilter& filter) {
    return QStringLiteral("%1.FileSize >= %2").arg(alias).arg(std::max<qint64>(1, filter.MinSize)) +
           mediaFilter(alias, filter.Media) + notFolderRow(alias);
}

// Files whose checksum another file shares: the checksums kept as held
// more than once, their holders found in the index of checksums, then their
// rows (the selection is applied to the rows). PostgreSQL looks the rows up
// in the order of their keys: each lookup then finds its index and table
// pages where the last one left them (server time of the lookups about
// halved against the checksums' order).
QString sameChecksum(const DuplicateFilter& filter, bool server) {
    const QString holders = QStringLiteral("SELECT c.IDFile, c.Checksum FROM (") +
                            SharedChecksums::candidates(server) +
                            QStringLiteral(") s JOIN FileChecksums c ON c.Checksum = s.Checksum");
    return QStringLiteral("SELECT ") + columns(server) + QStringLiteral(" FROM (") + holders +
           (server ? QStringLiteral(" ORDER BY c.IDFile") : QString()) +
           QStringLiteral(") c JOIN Files f ON f.IDFile = c.IDFile WHERE ") +
           where(QStringLiteral("f"), filter);
}

// Files whose name and size another file of the selection shares (the
// grouping walks the size-and-name index).
QString sameNameAndSize(const DuplicateFilter& filter, bool server) {
    return QStringLiteral("SELECT ") + columns(server) +
           QStringLiteral(" FROM Files f JOIN (SELECT d.FileSize, d.FileName FROM Files d WHERE ") +
           where(QStringLiteral("d"), filter) +
           QStringLiteral(" GROUP BY d.FileSize, d.FileName HAVING count(*) > 1) k ON f.FileSize = "
                          "k.FileSize AND f.FileName = k.FileName LEFT JOIN FileChecksums c ON "
                          "c.IDFile = f.IDFile WHERE ") +
           where(QStringLiteral("f"), filter);
}

// The non-empty files of a medium, each with 1 when another medium holds
// it: the same checksum, or (one of the two without checksum) the same
// name, size and modification time.
QString uniqueSelect(const QString& elsewhere, qint32 IDMedia, bool server) {
    return QStringLiteral("SELECT ") + columns(server) + QStringLiteral(", CASE WHEN ") +
           elsewhere +
           QStringLiteral(" THEN 1 ELSE 0 END AS Elsewhere FROM Files f LEFT JOIN FileChecksums "
                          "c ON c.IDFile = f.IDFile WHERE f.IDMedia = %1 AND f.FileSize > 0")
               .arg(IDMedia) +
           notFolderRow(QStringLiteral("f")) +
           QStringLiteral(" ORDER BY f.FolderName, f.FileName, f.IDFile");
}

// SQLite: the keys of each file are looked up in the indexes, so a file
// held once never has its own row read again.
QString uniqueByLookups(qint32 IDMedia) {
    return uniqueSelect(
        QStringLiteral(
            "(c.Checksum IS NOT NULL AND EXISTS (SELECT 1 FROM FileChecksums d JOIN Files g ON "
            "g.IDFile = d.IDFile WHERE d.Checksum = c.Checksum AND d.IDFile <> f.IDFile AND "
            "g.IDMedia <> f.IDMedia)) OR EXISTS (SELECT 1 FROM Files g LEFT JOIN FileChecksums d "
            "ON d.IDFile = g.IDFile WHERE g.FileSize = f.FileSize AND g.FileName = f.FileName AND "
            "g.IDFile <> f.IDFile AND g.IDMedia <> f.IDMedia AND g.FileDateModified = "
            "f.FileDateModified AND (c.Checksum IS NULL OR d.Checksum IS NULL))"),
        IDMedia, false);
}

// PostgreSQL runs a lookup per row in one process, after the rows were
// gathered; the medium's files held elsewhere as one set, made with hash
// joins, took 2.6 s where the lookups took 6.4 (200,000 of 1,000,000 files).
QString uniqueBySets(qint32 IDMedia) {
    return uniqueSelect(
        QStringLiteral(
            "f.IDFile IN (SELECT m.IDFile FROM Files m JOIN FileChecksums mc ON mc.IDFile = "
            "m.IDFile JOIN FileChecksums d ON d.Checksum = mc.Checksum JOIN Files g ON g.IDFile = "
            "d.IDFile WHERE m.IDMedia = %1 AND g.IDMedia <> %1 UNION SELECT m.IDFile FROM Files m "
            "LEFT JOIN FileChecksums mc ON mc.IDFile = m.IDFile JOIN Files g ON g.FileSize = "
            "m.FileSize AND g.FileName = m.FileName AND g.FileDateModified = m.FileDateModified "
            "LEFT JOIN FileChecksums d ON d.IDFile = g.IDFile WHERE m.IDMedia = %1 AND g.IDMedia "
            "<> %1 AND (mc.Checksum IS NULL OR d.Checksum IS NULL))")
            .arg(IDMedia),
        IDMedia, true);
}

QString unique(qint32 IDMedia, bool server) {
    return server ? uniqueBySets(IDMedia) : uniqueByLookups(IDMedia);
}

// The rows of the medium (its index) beside the rows of the catalogue.
QString shareOfRows(qint32 IDMedia) {
    return QStringLiteral("SELECT (SELECT count(*) FROM Files WHERE IDMedia = %1), (SELECT "
                          "count(*) FROM Files)")
        .arg(IDMedia);
}

QString files(qint32 IDMedia, bool server) {
    return QStringLiteral("SELECT ") + columns(server) +
           QStringLiteral(" FROM Files f LEFT JOIN FileChecksums c ON c.IDFile = f.IDFile WHERE "
                          "f.IDMedia = %1")
               .arg(IDMedia) +
           notFolderRow(QStringLiteral("f")) +
           QStringLiteral(" ORDER BY f.FolderName, f.FileName, f.IDFile");
}

} // namespace Sql

// PostgreSQL plans these reads of the whole catalogue poorly for a
// catalogue's server: the groups of a million names or checksums hashed in
// 4 MB spill to disk (2.5 s, where walking the size-and-name or checksum
// index in order takes 0.5), parallel workers each build the same groups
// again, and compiling the plan (JIT) costs more than it saves. The
// settings last for the transaction of the read only.
class ServerSettings {
public:
    ServerSettings(Database& db, bool groups) : m_db(db) {
        if (db.get_DBPredefinito() != SqlSyntax::SqlServer)
            return;
        m_batch.emplace(db);
        if (!m_batch->isActive())
            return;
        for (const QString& sql : statements(db, groups))
            m_db.execute_Sql(sql, QStringLiteral("QuorvaneSDK.DuplicateStore.settings"));
    }
    // The statements that make the settings, for a transaction the caller
    // opens (none on SQLite).
    static QStringList statements(const Database& db, bool groups) {
        if (db.get_DBPredefinito() != SqlSyntax::SqlServer)
            return {};
        QStringList settings{QStringLiteral("jit = off"),
                             QStringLiteral("max_parallel_workers_per_gather = 0"),
                             QStringLiteral("work_mem = '64MB'")};
        if (groups)
            settings.append(QStringLiteral("enable_hashagg = off"));
        for (QString& setting : settings)
            setting.prepend(QStringLiteral("SET LOCAL "));
        return settings;
    }
    // The checksums held more than once are few (a twentieth of a million
    // here), yet the planner hashes them and reads every checksum row
    // against them. Looking up the few in the index of checksums (which
    // carries each file's key) and the files by key read a fraction of
    // that: half the time in psql. The names' groups keep the hashing,
    // faster for them.
    void joinByLookups(bool lookups) {
        const QString value = lookups ? QStringLiteral("off") : QStringLiteral("on");
        set(QStringLiteral("enable_hashjoin = ") + value);
        set(QStringLiteral("enable_mergejoin = ") + value);
    }
    ~ServerSettings() {
        if (m_batch)
            m_batch->commit();
    }

private:
    void set(const QString& setting) {
        if (m_batch && m_batch->isActive())
            m_db.execute_Sql(QStringLiteral("SET LOCAL ") + setting,
                             QStringLiteral("QuorvaneSDK.DuplicateStore.settings"));
    }

    Database& m_db;
    std::optional<BatchScope> m_batch;
};

CopyRow rowFrom(const RowValues& row) {
    return CopyRow{qint32(row.integer(0)),
                   qint32(row.integer(1)),
                   row.text(2),
                   row.text(3),
                   row.integer(4),
                   row.date(5),
                   row.text(6)};
}

bool allHaveChecksums(const QList<CopyRow>& rows) {
    return std::all_of(rows.begin(), rows.end(), [](const CopyRow& r) { return r.hasChecksum(); });
}

bool copyOrder(const CopyRow& a, const CopyRow& b) {
    if (a.IDMedia != b.IDMedia)
        return a.IDMedia < b.IDMedia;
    if (a.FolderName != b.FolderName)
        return a.FolderName < b.FolderName;
    if (a.FileName != b.FileName)
        return a.FileName < b.FileName;
    return a.IDFile < b.IDFile;
}

DuplicateGroup makeGroup(DuplicateConfidence confidence, QList<CopyRow> copies) {
    std::sort(copies.begin(), copies.end(), copyOrder);
    DuplicateGroup g;
    g.Confidence = confidence;
    g.Size = copies.first().Size;
    g.Copies = std::move(copies);
    return g;
}

// Which copies the groups found so far already hold together: a weaker
// group shows each such set once, so that every copy is explained by its
// strongest confidence and no space is counted twice.
class Explained {
public:
    qint32 root(qint32 id) const {
        while (m_parent.contains(id))
            id = m_parent.value(id);
        return id;
    }
    void join(const QList<CopyRow>& copies) {
        for (const CopyRow& r : copies) {
            const qint32 a = root(copies.first().IDFile), b = root(r.IDFile);
            if (a != b)
                m_parent.insert(b, a);
        }
    }
    // The copies, one for each set a stronger group holds (the first in
    // copy order); the group is dropped when it adds nothing.
    void appendNew(DuplicateConfidence confidence, const QList<CopyRow>& copies,
                   QList<DuplicateGroup>& out) const {
        QList<CopyRow> sorted = copies;
        std::sort(sorted.begin(), sorted.end(), copyOrder);
        QSet<qint32> roots;
        QList<CopyRow> kept;
        for (const CopyRow& r : std::as_const(sorted))
            if (!roots.contains(root(r.IDFile))) {
                roots.insert(root(r.IDFile));
                kept.append(r);
            }
        if (kept.size() > 1)
            out.append(makeGroup(confidence, kept));
    }

private:
    QHash<qint32, qint32> m_parent;
};

// The copies of one name and size by date; empty when checksums decide
// (every copy has one).
QMap<qint64, QList<CopyRow>> byDate(const QList<CopyRow>& rows) {
    QMap<qint64, QList<CopyRow>> out;
    if (rows.size() < 2 || allHaveChecksums(rows))
        return out;
    for (const CopyRow& r : rows)
        out[wholeSeconds(r.Modified)].append(r);
    return out;
}

} // namespace

QString confidenceText(DuplicateConfidence confidence) {
    switch (confidence) {
    case DuplicateConfidence::SameContent:
        return QStringLiteral("same content");
    case DuplicateConfidence::SameNameSizeAndDate:
        return QStringLiteral("same name, size and date");
    case DuplicateConfidence::SameNameAndSize:
        break;
    }
    return QStringLiteral("same name and size");
}

// The rows of each checksum held more than once: the rows' indexes sorted
// by a hash of their checksum, each run of one hash split by the checksums
// themselves. (A hash of lists by checksum cost the client more than reading
// the rows: the groups are made after the last row came.)
QList<QList<CopyRow>> sameChecksums(const QList<CopyRow>& rows) {
    std::vector<std::pair<size_t, qsizetype>> keyed;
    keyed.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows.at(i).hasChecksum())
            keyed.push_back({qHash(rows.at(i).Checksum), i});
    std::sort(keyed.begin(), keyed.end());
    QList<QList<CopyRow>> out;
    for (size_t a = 0, b = 0; a < keyed.size(); a = b) {
        for (b = a + 1; b < keyed.size() && keyed[b].first == keyed[a].first;)
            ++b;
        if (b - a < 2)
            continue;
        QList<QList<CopyRow>> same;
        for (size_t k = a; k < b; ++k) {
            const CopyRow& r = rows.at(keyed[k].second);
            const auto it = std::find_if(same.begin(), same.end(), [&](const QList<CopyRow>& s) {
                return s.first().Checksum == r.Checksum;
            });
            if (it == same.end())
                same.append(QList<CopyRow>{r});
            else
                it->append(r);
        }
        for (QList<CopyRow>& s : same)
            if (s.size() > 1)
                out.append(std::move(s));
    }
    return out;
}

QList<DuplicateGroup> groupCopies(const QList<CopyRow>& candidates, bool byName) {
    QList<CopyRow> rows;
    rows.reserve(candidates.size());
    QSet<qint32> seen;
    seen.reserve(candidates.size());
    for (const CopyRow& r : candidates) {
        if (r.Size <= 0 || seen.contains(r.IDFile))
            continue;
        seen.insert(r.IDFile);
        rows.append(r);
    }
    QHash<QPair<qint64, QString>, QList<CopyRow>> byNameAndSize;
    if (byName)
        for (const CopyRow& r : std::as_const(rows))
            byNameAndSize[{r.Size, r.FileName}].append(r);
    // Strongest first: equal checksums, then name, size and date, then name
    // and size over several dates.
    QList<DuplicateGroup> out;
    Explained explained;
    for (const QList<CopyRow>& same : sameChecksums(rows)) {
        out.append(makeGroup(DuplicateConfidence::SameContent, same));
        if (byName)
            explained.join(same);
    }
    QList<QMap<qint64, QList<CopyRow>>> dated;
    for (const QList<CopyRow>& same : std::as_const(byNameAndSize))
        dated.append(byDate(same));
    for (const QMap<qint64, QList<CopyRow>>& dates : std::as_const(dated))
        for (const QList<CopyRow>& same : dates)
            if (same.size() > 1 && !allHaveChecksums(same)) {
                explained.appendNew(DuplicateConfidence::SameNameSizeAndDate, same, out);
                explained.join(same);
            }
    for (const QMap<qint64, QList<CopyRow>>& dates : std::as_const(dated))
        if (dates.size() > 1) {
            QList<CopyRow> all;
            for (const QList<CopyRow>& same : dates)
                all.append(same);
            explained.appendNew(DuplicateConfidence::SameNameAndSize, all, out);
        }
    std::sort(out.begin(), out.end(), [](const DuplicateGroup& a, const DuplicateGroup& b) {
        if (a.wasted() != b.wasted())
            return a.wasted() > b.wasted();
        if (a.Confidence != b.Confidence)
            return a.Confidence < b.Confidence;
        return copyOrder(a.Copies.first(), b.Copies.first());
    });
    return out;
}

// The groups' rows stream as the server makes them (on PostgreSQL through
// COPY, split in place): the driver's own reading of ~100,000 copies made
// the client wait for the whole result and then cost a third of the server's
// time on top of it.
bool DuplicateStore::read(const QString& sql, const QString& routine, QList<CopyRow>& out) {
    return readManyRows(m_db, sql, routine,
                        [&](const RowValues& row) { out.append(rowFrom(row)); });
}

std::optional<QList<DuplicateGroup>> DuplicateStore::duplicates(const DuplicateFilter& filter) {
    QList<CopyRow> candidates;
    const QString routine = QStringLiteral("QuorvaneSDK.DuplicateStore.duplicates");
    // The server's changes of the shared checksums not folded yet are read
    // as candidates anyway; folding them first keeps them few.
    if (filter.ByContent)
        SharedChecksums(m_db).fold();
    ServerSettings settings(m_db, true);
    const bool server = m_db.get_DBPredefinito() == SqlSyntax::SqlServer;
    if (filter.ByContent) {
        settings.joinByLookups(true);
        if (!read(Sql::sameChecksum(filter, server), routine, candidates))
            return std::nullopt;
        settings.joinByLookups(false);
    }
    if (filter.ByName && !read(Sql::sameNameAndSize(filter, server), routine, candidates))
        return std::nullopt;
    QList<DuplicateGroup> groups = groupCopies(candidates, filter.ByName);
    groups.removeIf([&](const DuplicateGroup& g) {
        return g.Confidence == DuplicateConfidence::SameContent ? !filter.ByContent
                                                                : !filter.ByName;
    });
    return groups;
}

std::optional<UniqueFiles> DuplicateStore::unique(qint32 IDMedia, UniqueMethod method) {
    if (method == UniqueMethod::Automatic)
        method = pick(IDMedia);
    if (method == UniqueMethod::Query)
        return uniqueByQuery(IDMedia);
    // The passes open their own transaction with the settings, unless a
    // batch is open: they then read in the batch's.
    std::optional<ServerSettings> settings;
    if (m_db.inBatch())
        settings.emplace(m_db, false);
    return uniqueByPasses(m_db, IDMedia, ServerSettings::statements(m_db, false));
}

// A lookup of a file's keys costs about ten times the read of another
// file's row in the passes (on PostgreSQL the sets of the statement cost
// about as much): the passes win once the medium holds more than a tenth
// of the catalogue's rows.
// The shares come from the totals kept with the media, without a count of
// the file rows (a count of a million rows cost the server a tenth of a
// second, and compiling its plan more); counted when those cannot be read
// or hold nothing for the medium (rows written before totals were kept).
// Totals gone wrong cost only time: both methods give the same answer.
UniqueMethod DuplicateStore::pick(qint32 IDMedia) {
    qint64 own = 0, all = 0;
    if (const std::optional<QMap<qint32, KeptTotal>> totals = KeptTotals(m_db).all(true)) {
        for (const KeptTotal& t : *totals)
            all += t.Files;
        own = totals->value(IDMedia).Files;
    }
    if (own <= 0 || all <= 0) {
        m_db.readRows(Sql::shareOfRows(IDMedia),
                      QStringLiteral("QuorvaneSDK.DuplicateStore.unique"),
                      [&](const RowValues& row) {
                          own = row.integer(0);
                          all = row.integer(1);
                      });
    }
    return own * 10 > all ? UniqueMethod::Passes : UniqueMethod::Query;
}

std::optional<UniqueFiles> DuplicateStore::uniqueByQuery(qint32 IDMedia) {
    UniqueFiles out;
    const ServerSettings settings(m_db, false);
    const bool ok = m_db.readRows(
        Sql::unique(IDMedia, m_db.get_DBPredefinito() == SqlSyntax::SqlServer),
        QStringLiteral("QuorvaneSDK.DuplicateStore.unique"), [&](const RowValues& row) {
            const CopyRow r = rowFrom(row);
            ++out.FilesConsidered;
            out.BytesConsidered += r.Size;
            if (row.integer(7) == 0)
                out.Unique.append(r);
        });
    if (!ok)
        return std::nullopt;
    return out;
}

std::optional<QList<CopyRow>> DuplicateStore::files(qint32 IDMedia) {
    QList<CopyRow> out;
    if (!read(Sql::files(IDMedia, m_db.get_DBPredefinito() == SqlSyntax::SqlServer),
              QStringLiteral("QuorvaneSDK.DuplicateStore.files"), out))
        return std::nullopt;
    return out;
}

} // namespace QuorvaneSDK
