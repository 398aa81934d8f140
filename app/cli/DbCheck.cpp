// db check: whether the catalogue is sound. Each check prints one line with
// OK, FAILED (with what was found) or SKIPPED; the exit status is 0 when
// nothing failed and 2 otherwise.

#include "CliErrors.h"
#include "CliSession.h"
#include "DbCommands.h"
#include "Output.h"

#include "foundation/BaseFolder.h"
#include "foundation/SchemaUpgrade.h"
#include "foundation/ShippedScripts.h"
#include "foundation/UpgradeScripts.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace QuorvaneCli {

using namespace QuorvaneSDK;

namespace {

const QString kCaller = QStringLiteral("quorvane-cli.db_check");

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
    const char* key;
};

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

struct Check {
    QString name;
    QString status; // OK, FAILED, SKIPPED
    QString detail;
};

class Checker {
public:
    explicit Checker(Database& db)
        : m_db(db), m_sqlite(db.get_DBPredefinito() != SqlSyntax::SqlServer) {}

    QList<Check> run() {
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
        return m_checks;
    }

private:
    void add(const QString& name, bool ok, const QString& detail = QString()) {
        m_checks.append({name, ok ? QStringLiteral("OK") : QStringLiteral("FAILED"), detail});
    }
    void skip(const QString& name, const QString& why) {
        m_checks.append({name, QStringLiteral("SKIPPED"), why});
    }

    // The rows of a query as text, first column only; nullopt when it failed
    // (with the reason in m_failure).
    std::optional<QStringList> column(const QString& sql) {
        clearSdkError();
        std::optional<Recordset> rs = m_db.get_Recordset(sql, kCaller, true);
        if (!rs) {
            m_failure = lastSdkError().isEmpty()
                            ? QStringLiteral("the check cannot be run")
                            : QStringLiteral("the check cannot be run: ") + lastSdkError();
            return std::nullopt;
        }
        QStringList values;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            values.append(rs->value(0).toString());
        return values;
    }
    std::optional<qint64> number(const QString& sql) {
        const std::optional<QStringList> v = column(sql);
        if (!v || v->isEmpty())
            return std::nullopt;
        bool ok = false;
        const qint64 n = v->front().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }

    void tables() {
        for (const char* t : kTables) {
            const QString table = QString::fromLatin1(t);
            const bool ok =
                m_db.IsDatabaseReadyFor(QStringLiteral("SELECT count(*) FROM %1").arg(table));
            m_readable.insert(table, ok);
            add(QStringLiteral("table %1").arg(table), ok,
                ok ? QString() : QStringLiteral("missing or unreadable"));
        }
    }

    // SQLite reads every page and index of the file.
    void sqliteIntegrity() {
        const std::optional<QStringList> lines = column(QStringLiteral("PRAGMA integrity_check"));
        if (!lines || lines->isEmpty())
            add(QStringLiteral("integrity"), false, m_failure);
        else
            add(QStringLiteral("integrity"), *lines == QStringList{QStringLiteral("ok")},
                lines->mid(0, 10).join(QStringLiteral("; ")));
    }

    // Rows that break a declared foreign key (written while the keys were off).
    void sqliteForeignKeys() {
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
    void serverIndexes() {
        const std::optional<QStringList> bad = column(QStringLiteral(
            "SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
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
    void serverAmcheck() {
        const std::optional<qint64> installed =
            number(QStringLiteral("SELECT count(*) FROM pg_extension WHERE extname = 'amcheck'"));
        if (!installed || *installed == 0) {
            skip(QStringLiteral("index structure"), QStringLiteral("amcheck is not installed"));
            return;
        }
        const std::optional<QStringList> checked = column(QStringLiteral(
            "SELECT bt_index_check(c.oid) FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
            "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_am a ON a.oid = c.relam "
            "WHERE n.nspname = current_schema() AND a.amname = 'btree' AND i.indisvalid"));
        add(QStringLiteral("index structure"), checked.has_value(),
            checked ? QString() : m_failure);
    }

    // The foreign keys the catalogue relies on to delete dependent rows.
    void constraints() {
        QStringList missing;
        for (const Link& l : kLinks) {
            const QString sql =
                m_sqlite ? QStringLiteral("SELECT count(*) FROM pragma_foreign_key_list('%1') "
                                          "WHERE lower(\"table\") = lower('%2') "
                                          "AND lower(\"from\") = lower('%3')")
                               .arg(QLatin1String(l.child), QLatin1String(l.parent),
                                    QLatin1String(l.column))
                         : QStringLiteral("SELECT count(*) FROM pg_constraint k "
                                          "JOIN pg_attribute a ON a.attrelid = k.conrelid "
                                          "AND a.attnum = ANY (k.conkey) "
                                          "WHERE k.contype = 'f' AND k.convalidated "
                                          "AND k.conrelid = to_regclass(lower('%1')) "
                                          "AND k.confrelid = to_regclass(lower('%2')) "
                                          "AND a.attname = lower('%3')")
                               .arg(QLatin1String(l.child), QLatin1String(l.parent),
                                    QLatin1String(l.column));
            const std::optional<qint64> n = number(sql);
            if (!n || *n == 0)
                missing.append(
                    QStringLiteral("%1.%2").arg(QLatin1String(l.child), QLatin1String(l.column)));
        }
        add(QStringLiteral("foreign key constraints"), missing.isEmpty(),
            missing.isEmpty() ? QString()
                              : QStringLiteral("missing: ") + missing.join(QStringLiteral(", ")));
    }

    void orphans() {
        for (const Link& l : kLinks) {
            const QString child = QLatin1String(l.child), parent = QLatin1String(l.parent);
            const QString name =
                QStringLiteral("orphans %1.%2").arg(child, QLatin1String(l.column));
            if (!m_readable.value(child) || !m_readable.value(parent)) {
                skip(name, QStringLiteral("table missing"));
                continue;
            }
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
    void upgradeScripts() {
        const QString folder = SchemaUpgrade::scriptFolderName(m_db.get_DBPredefinito());
        QStringList names =
            QDir(shippedScriptsRoot() + u'/' + folder).entryList(QDir::Files, QDir::Name);
        const QDir onDisk(baseFolder() + QStringLiteral("/dati/") + folder);
        for (const QString& n : onDisk.entryList(QDir::Files | QDir::NoDotAndDotDot))
            if (!names.contains(n) && !n.startsWith(u'.'))
                names.append(n);
        const QStringList wanted = collectUpgradeScripts(names).toRun();
        const std::optional<QStringList> applied =
            column(QStringLiteral("SELECT t3_3 FROM t3 WHERE t3_4 = %1")
                       .arg(int(m_db.get_DBPredefinito())));
        if (!applied) {
            add(QStringLiteral("upgrade scripts"), false, m_failure);
            return;
        }
        QStringList pending;
        for (const QString& s : wanted)
            if (!applied->contains(s))
                pending.append(s);
        add(QStringLiteral("upgrade scripts"), pending.isEmpty(),
            pending.isEmpty() ? QStringLiteral("%1 applied").arg(wanted.size())
                              : QStringLiteral("not applied: %1 (run db upgrade)")
                                    .arg(pending.join(QStringLiteral(", "))));
    }

    Database& m_db;
    bool m_sqlite;
    QMap<QString, bool> m_readable;
    QString m_failure;
    QList<Check> m_checks;
};

} // namespace

int dbCheck(const ParsedArgs& a) {
    CliSession session(false);
    Database& db = session.db();
    const QList<Check> checks = Checker(db).run();
    bool sound = true;
    for (const Check& c : checks)
        sound = sound && c.status != QLatin1String("FAILED");
    if (a.has(QStringLiteral("json"))) {
        QJsonArray list;
        for (const Check& c : checks)
            list.append(QJsonObject{{QStringLiteral("Name"), c.name},
                                    {QStringLiteral("Status"), c.status},
                                    {QStringLiteral("Detail"), c.detail}});
        printJson(QJsonDocument(QJsonObject{{QStringLiteral("Catalogue"), describeCatalogue(db)},
                                            {QStringLiteral("Checks"), list},
                                            {QStringLiteral("Ok"), sound}}));
    } else {
        QString text = QStringLiteral("catalogue: %1\n").arg(describeCatalogue(db));
        for (const Check& c : checks)
            text +=
                c.detail.isEmpty()
                    ? QStringLiteral("%1: %2\n").arg(c.name, c.status)
                    : QStringLiteral("%1: %2 (%3)\n").arg(c.name, c.status, c.detail.simplified());
        printOut(text);
    }
    if (!sound)
        throw WorkError(QStringLiteral("the catalogue is not sound (see the FAILED checks)"));
    return ExitOk;
}

} // namespace QuorvaneCli
