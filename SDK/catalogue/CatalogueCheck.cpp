/*
 * Runs a fixed series of catalogue checks and collects one result per check, each OK, failed or
 * skipped. run clears earlier results and first probes every known table, recording which ones are
 * readable. It then runs the checks for the engine (SQLite integrity and foreign keys, or server
 * index validity and amcheck), followed by the checks common to both. orphans depends on the
 * readability map that tables fills, so tables must come first. Queries go through column and
 * number, which leave a failure reason in m_failure for the caller to report.
 */
#include "catalogue/CatalogueCheck.h"

#include "catalogue/KeptTotals.h"
#include "catalogue/SharedChecksums.h"
#include "engine/Database.h"
#include "engine/SchemaUpgrade.h"
#include "engine/ShippedScripts.h"
#include "engine/UpgradeScripts.h"
#include "foundation/BaseFolder.h"
#include "foundation/Errors.h"

#include <QDir>

namespace QuorvaneSDK {

namespace {

const QString kCaller = QStringLiteral("QuorvaneSDK.CatalogueCheck");

// The tables probed by tables(); whether each one is readable decides which orphan checks run.
const char* const kTables[] = {"Media",
                               "Files",
                               "FilesContained",
                               "Mp3TagsFile",
                               "Mp3TagsFileContained",
                               "PreviewFile",
                               "PreviewFileContained",
                               "Words",
                               "WordsFileIndex",
                               "WordsFileContainedIndex",
                               "t3"};

// Every row of `child` names a row of `parent` through `column`.
struct Link {
    const char* child;
    const char* column;
    const char* parent;
    // The parent column that column refers to; in every link below it has the same name as column.
    const char* key;
};

// Ten links, each checked twice: once for a declared constraint (or the trigger pair on the
// server) and once for orphan rows. WordsFileIndex and WordsFileContainedIndex each appear twice,
// one link per parent.
const Link kLinks[] = {
    {"Files", "IDMedia", "Media", "IDMedia"},
    {"FilesContained", "IDFile", "Files", "IDFile"},
    {"Mp3TagsFile", "IDFile", "Files", "IDFile"},
    {"Mp3TagsFileContained", "IDFileContained", "FilesContained", "IDFileContained"},
    {"PreviewFile", "IDFile", "Files", "IDFile"},
    {"PreviewFileContained", "IDFileContained", "FilesContained", "IDFileContained"},
    {"WordsFileIndex", "IDFile", "Files", "IDFile"},
    {"WordsFileIndex", "IDWord", "Words", "IDWord"},
    {"WordsFileContainedIndex", "IDFileContained", "FilesContained", "IDFileContained"},
    {"WordsFileContainedIndex", "IDWord", "Words", "IDWord"},
};

} // namespace

QString CatalogueCheckResult::statusText() const {
    switch (status) {
    case Status::Ok:
        return QStringLiteral("OK");
    case Status::Failed:
        return QStringLiteral("FAILED");
    case Status::Skipped:
        return QStringLiteral("SKIPPED");
    }
    // Reached only when status holds a value outside the enumeration.
    return QString();
}

CatalogueCheck::CatalogueCheck(Database& db, bool repair)
    : m_db(db), m_sqlite(db.get_DBPredefinito() != SqlSyntax::SqlServer), m_repair(repair) {
}

QList<CatalogueCheckResult> CatalogueCheck::run() {
    // Both are cleared so that a second run on the same object reports afresh.
    m_results.clear();
    m_readable.clear();
    // Must run before orphans: it fills m_readable, and a table absent from that map reads as
    // false there.
    tables();
    if (m_sqlite) {
        sqliteIntegrity();
        sqliteForeignKeys();
    } else {
        serverIndexes();
        serverAmcheck();
    }
    constraints();
    orphans();
    upgradeScripts();
    sharedChecksums();
    keptTotals();
    return m_results;
}

// Only a failed result makes the list unsound; skipped results do not count against it, so an
// empty list is sound.
bool CatalogueCheck::sound(const QList<CatalogueCheckResult>& results) {
    for (const CatalogueCheckResult& r : results)
        if (r.status == CatalogueCheckResult::Status::Failed)
            return false;
    return true;
}

void CatalogueCheck::add(const QString& name, bool ok, const QString& detail) {
    m_results.append({name,
                      ok ? CatalogueCheckResult::Status::Ok : CatalogueCheckResult::Status::Failed,
                      detail});
}

void CatalogueCheck::skip(const QString& name, const QString& why) {
    m_results.append({name, CatalogueCheckResult::Status::Skipped, why});
}

// Returns the first column of every row as text. When the query fails, m_failure is set, and the
// latest error description is added only if Errors gained an entry during this call, so an older
// unrelated error is never reported.
std::optional<QStringList> CatalogueCheck::column(const QString& sql) {
    const qint64 before = Errors::shared().totalPushed();
    std::optional<Recordset> rs = m_db.get_Recordset(sql, kCaller, true);
    if (!rs) {
        const QString reason = Errors::shared().totalPushed() != before
                                   ? Errors::shared().get_LastError().Description.simplified()
                                   : QString();
        m_failure = reason.isEmpty() ? QStringLiteral("the check cannot be run")
                                     : QStringLiteral("the check cannot be run: ") + reason;
        return std::nullopt;
    }
    QStringList values;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        values.append(rs->value(0).toString());
    return values;
}

// The first value of the first row as a number. The result is nullopt when the query fails,
// returns no row, or holds something that does not parse, such as NULL or "abc".
std::optional<qint64> CatalogueCheck::number(const QString& sql) {
    const std::optional<QStringList> v = column(sql);
    if (!v || v->isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v->front().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

void CatalogueCheck::tables() {
    for (const char* t : kTables) {
        const QString table = QString::fromLatin1(t);
        // A table counts as readable when IsDatabaseReadyFor accepts a count over it.
        const bool ok =
            m_db.IsDatabaseReadyFor(QStringLiteral("SELECT count(*) FROM %1").arg(table));
        m_readable.insert(table, ok);
        add(QStringLiteral("table %1").arg(table), ok,
            ok ? QString() : QStringLiteral("missing or unreadable"));
    }
}

// SQLite reads every page and index of the file.
void CatalogueCheck::sqliteIntegrity() {
    // integrity_check returns the single row "ok" when the file is sound, otherwise one row per
    // problem, of which the first ten go into the detail. An empty result is treated like a failed
    // query.
    const std::optional<QStringList> lines = column(QStringLiteral("PRAGMA integrity_check"));
    if (!lines || lines->isEmpty())
        add(QStringLiteral("integrity"), false, m_failure);
    else
        add(QStringLiteral("integrity"), *lines == QStringList{QStringLiteral("ok")},
            lines->mid(0, 10).join(QStringLiteral("; ")));
}

// Rows that break a declared foreign key (written while the keys were off).
void CatalogueCheck::sqliteForeignKeys() {
    const std::optional<QStringList> rows =
        column(QStringLiteral("SELECT \"table\" FROM pragma_foreign_key_check"));
    if (!rows)
        add(QStringLiteral("foreign keys"), false, m_failure);
    else {
        QStringList where = *rows;
        where.removeDuplicates();
        add(QStringLiteral("foreign keys"), rows->isEmpty(),
            rows->isEmpty() ? QString()
                            : QStringLiteral("%1 rows break them (in %2)")
                                  .arg(rows->size())
                                  .arg(where.join(QStringLiteral(", "))));
    }
}

// An index left invalid by a failed concurrent build is not used and not kept.
void CatalogueCheck::serverIndexes() {
    // Indexes in the current schema that are not both valid and ready, sorted by name; any name
    // fails the check.
    const std::optional<QStringList> bad = column(
        QStringLiteral("SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                       "JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname = current_schema() AND NOT (i.indisvalid AND i.indisready) "
                       "ORDER BY 1"));
    if (!bad)
        add(QStringLiteral("indexes"), false, m_failure);
    else
        add(QStringLiteral("indexes"), bad->isEmpty(),
            bad->isEmpty() ? QString()
                           : QStringLiteral("not valid: ") + bad->join(QStringLiteral(", ")));
}

// The B-tree structure of every index, when the server offers amcheck.
void CatalogueCheck::serverAmcheck() {
    const std::optional<qint64> installed =
        number(QStringLiteral("SELECT count(*) FROM pg_extension WHERE extname = 'amcheck'"));
    // A failed query is treated like an absent extension: the check is skipped rather than failed.
    if (!installed || *installed == 0) {
        skip(QStringLiteral("index structure"), QStringLiteral("amcheck is not installed"));
        return;
    }
    // bt_index_check raises an error on a damaged index, which fails the whole query. Success
    // alone therefore means every valid B-tree index passed, and the returned values are not
    // inspected.
    const std::optional<QStringList> checked = column(QStringLiteral(
        "SELECT bt_index_check(c.oid) FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_am a ON a.oid = c.relam "
        "WHERE n.nspname = current_schema() AND a.amname = 'btree' AND i.indisvalid"));
    add(QStringLiteral("index structure"), checked.has_value(), checked ? QString() : m_failure);
}

// The foreign keys the catalogue relies on to delete dependent rows. On the
// server the relations written in bulk are kept by statement triggers
// instead (upgrade15.sql): the check of the child's keys after an insert
// and the delete of the child's rows after a delete of the parent, both
// enabled.
void CatalogueCheck::constraints() {
    QStringList missing;
    for (const Link& l : kLinks) {
        // On SQLite a link counts when the child declares a foreign key from column to parent,
        // with names compared without regard to case. On the server, the number of validated
        // foreign key constraints on the column is added to 1 when two triggers are both in place.
        // The first is an enabled insert trigger (tgtype bit 4) on the child calling
        // keptkeys_check with arguments column, parent. The second is an enabled delete trigger
        // (bit 8) on the parent calling keptkeys_cascade with arguments child, column. Either form
        // gives a nonzero count.
        const QString sql =
            m_sqlite
                ? QStringLiteral("SELECT count(*) FROM pragma_foreign_key_list('%1') "
                                 "WHERE lower(\"table\") = lower('%2') "
                                 "AND lower(\"from\") = lower('%3')")
                      .arg(QLatin1String(l.child), QLatin1String(l.parent), QLatin1String(l.column))
                : QStringLiteral(
                      "SELECT (SELECT count(*) FROM pg_constraint k "
                      "JOIN pg_attribute a ON a.attrelid = k.conrelid "
                      "AND a.attnum = ANY (k.conkey) "
                      "WHERE k.contype = 'f' AND k.convalidated "
                      "AND k.conrelid = to_regclass(lower('%1')) "
                      "AND k.confrelid = to_regclass(lower('%2')) "
                      "AND a.attname = lower('%3')) + "
                      "CASE WHEN EXISTS (SELECT 1 FROM pg_trigger t "
                      "WHERE t.tgenabled <> 'D' AND (t.tgtype & 4) <> 0 "
                      "AND t.tgfoid = to_regproc('keptkeys_check') "
                      "AND t.tgrelid = to_regclass(lower('%1')) "
                      "AND split_part(encode(t.tgargs, 'escape'), '\\000', 1) = lower('%3') "
                      "AND split_part(encode(t.tgargs, 'escape'), '\\000', 2) = lower('%2')) "
                      "AND EXISTS (SELECT 1 FROM pg_trigger t "
                      "WHERE t.tgenabled <> 'D' AND (t.tgtype & 8) <> 0 "
                      "AND t.tgfoid = to_regproc('keptkeys_cascade') "
                      "AND t.tgrelid = to_regclass(lower('%2')) "
                      "AND split_part(encode(t.tgargs, 'escape'), '\\000', 1) = lower('%1') "
                      "AND split_part(encode(t.tgargs, 'escape'), '\\000', 2) = lower('%3')) "
                      "THEN 1 ELSE 0 END")
                      .arg(QLatin1String(l.child), QLatin1String(l.parent),
                           QLatin1String(l.column));
        const std::optional<qint64> n = number(sql);
        // A query that cannot be run also lists the link as missing.
        if (!n || *n == 0)
            missing.append(
                QStringLiteral("%1.%2").arg(QLatin1String(l.child), QLatin1String(l.column)));
    }
    add(QStringLiteral("foreign key constraints"), missing.isEmpty(),
        missing.isEmpty() ? QString()
                          : QStringLiteral("missing: ") + missing.join(QStringLiteral(", ")));
}

void CatalogueCheck::orphans() {
    for (const Link& l : kLinks) {
        const QString child = QLatin1String(l.child), parent = QLatin1String(l.parent);
        const QString name = QStringLiteral("orphans %1.%2").arg(child, QLatin1String(l.column));
        // A link whose child or parent was not readable in tables() is skipped, because tables
        // already failed that table.
        if (!m_readable.value(child) || !m_readable.value(parent)) {
            skip(name, QStringLiteral("table missing"));
            continue;
        }
        // Counts child rows whose column has no matching parent key, such as a Files row with
        // IDMedia 7 when Media holds no IDMedia 7. A NULL column matches nothing, so such rows are
        // counted too.
        const std::optional<qint64> n =
            number(QStringLiteral("SELECT count(*) FROM %1 c WHERE NOT EXISTS "
                                  "(SELECT 1 FROM %2 p WHERE p.%3 = c.%4)")
                       .arg(child, parent, QLatin1String(l.key), QLatin1String(l.column)));
        if (!n)
            add(name, false, m_failure);
        else
            add(name, *n == 0,
                *n == 0 ? QString()
                        : QStringLiteral("%1 rows without their %2 row").arg(*n).arg(parent));
    }
}

// The scripts an upgrade would run against those t3 records as applied.
void CatalogueCheck::upgradeScripts() {
    // Script names come from the shipped folder for this engine, then from dati under the base
    // folder. Names already taken and names starting with a dot in dati are left out.
    const QString folder = SchemaUpgrade::scriptFolderName(m_db.get_DBPredefinito());
    QStringList names =
        QDir(shippedScriptsRoot() + u'/' + folder).entryList(QDir::Files, QDir::Name);
    const QDir onDisk(baseFolder() + QStringLiteral("/dati/") + folder);
    for (const QString& n : onDisk.entryList(QDir::Files | QDir::NoDotAndDotDot))
        if (!names.contains(n) && !n.startsWith(u'.'))
            names.append(n);
    // collectUpgradeScripts picks the names an upgrade would run. Each one is then sought among
    // the t3_3 values recorded for this engine, where t3_4 holds the engine's number.
    const QStringList wanted = collectUpgradeScripts(names).toRun();
    const std::optional<QStringList> applied = column(
        QStringLiteral("SELECT t3_3 FROM t3 WHERE t3_4 = %1").arg(int(m_db.get_DBPredefinito())));
    if (!applied) {
        add(QStringLiteral("upgrade scripts"), false, m_failure);
        return;
    }
    QStringList pending;
    for (const QString& s : wanted)
        if (!applied->contains(s))
            pending.append(s);
    // When nothing is pending, the detail still gives how many scripts were expected, such as "12
    // applied".
    add(QStringLiteral("upgrade scripts"), pending.isEmpty(),
        pending.isEmpty() ? QStringLiteral("%1 applied").arg(wanted.size())
                          : QStringLiteral("not applied: %1 (run db upgrade)")
                                .arg(pending.join(QStringLiteral(", "))));
}

namespace {

QString totalText(const KeptTotal& t) {
    return QStringLiteral("%1 files, %2 folders, %3 bytes")
        .arg(t.Files)
        .arg(t.Folders)
        .arg(t.Bytes);
}

// A medium with no kept row reads as "kept nothing" against its counted totals.
QString differenceText(const KeptTotals::Difference& d) {
    return QStringLiteral("medium %1: kept %2, counted %3")
        .arg(d.IDMedia)
        .arg(d.kept ? totalText(*d.kept) : QStringLiteral("nothing"), totalText(d.counted));
}

} // namespace

// The totals kept with each medium against a count of its rows.
void CatalogueCheck::keptTotals() {
    const QString name = QStringLiteral("kept totals");
    // A catalogue without MediaTotals is skipped, not failed.
    if (!m_db.IsDatabaseReadyFor(QStringLiteral("SELECT count(*) FROM MediaTotals"))) {
        skip(name, QStringLiteral("not kept yet (run db upgrade)"));
        return;
    }
    KeptTotals totals(m_db);
    const std::optional<QList<KeptTotals::Difference>> found = totals.differences();
    if (!found) {
        add(name, false, QStringLiteral("the check cannot be run"));
        return;
    }
    QStringList lines;
    for (const KeptTotals::Difference& d : *found)
        lines.append(differenceText(d));
    // At most ten differences are written out, followed by "; ..." when there are more: 14
    // differences show the first ten and then "; ...".
    const QString listed = lines.mid(0, 10).join(QStringLiteral("; ")) +
                           (lines.size() > 10 ? QStringLiteral("; ...") : QString());
    // Without repair, any difference fails the check. With repair, a successful repair turns it
    // into OK while still naming the media that were recounted.
    if (found->isEmpty())
        add(name, true);
    else if (!m_repair)
        add(name, false,
            QStringLiteral("%1 media differ from a count of their rows (%2); db check --repair "
                           "recounts them")
                .arg(found->size())
                .arg(listed));
    else if (totals.repair())
        add(name, true, QStringLiteral("repaired %1 media (%2)").arg(found->size()).arg(listed));
    else
        add(name, false, QStringLiteral("the repair failed (%1)").arg(listed));
}

// The checksums held more than once, as reads see them (on the server with
// the changes not folded yet), against a count of every checksum.
void CatalogueCheck::sharedChecksums() {
    const QString name = QStringLiteral("shared checksums");
    if (!m_db.IsDatabaseReadyFor(QStringLiteral("SELECT count(*) FROM SharedChecksums"))) {
        skip(name, QStringLiteral("not kept yet (run db upgrade)"));
        return;
    }
    SharedChecksums shared(m_db);
    const std::optional<SharedChecksums::Difference> found = shared.difference();
    if (!found) {
        add(name, false, QStringLiteral("the check cannot be run"));
        return;
    }
    // missing counts checksums held more than once that the kept set lacks; extra counts checksums
    // held once that it still keeps.
    const QString listed = QStringLiteral("%1 held more than once missing, %2 held once kept")
                               .arg(found->missing)
                               .arg(found->extra);
    // Follows the same order as keptTotals: no difference is OK, then come report, repair and
    // failure of the repair.
    if (found->none())
        add(name, true);
    else if (!m_repair)
        add(name, false,
            QStringLiteral("the kept set differs from a count of the checksums (%1); db check "
                           "--repair counts them again")
                .arg(listed));
    else if (shared.repair())
        add(name, true, QStringLiteral("repaired (%1)").arg(listed));
    else
        add(name, false, QStringLiteral("the repair failed (%1)").arg(listed));
}

} // namespace QuorvaneSDK
