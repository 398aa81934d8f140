#include "SchemaTestSupport.h"

#include "TestEnvironment.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

using namespace QuorvaneSDK;

namespace QuorvaneTest {

// The dialect is read once here, and the catalogue is held by reference, so it must outlive the
// inspector.
SchemaInspector::SchemaInspector(EngineDatabase& catalogue)
    : m_catalogue(catalogue), m_db(&catalogue.db()), m_dialect(catalogue.db().get_DBPredefinito()) {
}

// Cleanup runs only if raw() was ever called; the handle from database(name, false) is a temporary
// gone before removeDatabase, so no handle from this function keeps the connection in use.
SchemaInspector::~SchemaInspector() {
    if (!m_rawName.isEmpty()) {
        QSqlDatabase::database(m_rawName, false).close();
        QSqlDatabase::removeDatabase(m_rawName);
    }
}

QSqlDatabase SchemaInspector::raw() {
    if (m_rawName.isEmpty()) {
        // A UUID suffix keeps several inspectors from colliding in Qt's process-wide connection
        // registry; Id128 gives bare hex digits.
        m_rawName = "qv-schema-raw-" + QUuid::createUuid().toString(QUuid::Id128);
        if (m_dialect == SqlSyntax::Access2000) {
            // The connection is only registered here; QSqlDatabase::database below opens it
            // because its open flag defaults to true.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_rawName);
            db.setDatabaseName(m_catalogue.sqlitePath());
        } else {
            const PgServer server = pgServer();
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", m_rawName);
            db.setHostName(server.host);
            db.setPort(server.port);
            db.setUserName(server.user);
            db.setPassword(server.password);
            db.setDatabaseName(m_catalogue.pgDatabase());
        }
    }
    QSqlDatabase db = QSqlDatabase::database(m_rawName);
    return db;
}

QStringList SchemaInspector::firstColumn(const QString& sql) {
    QStringList values;
    const std::optional<Recordset> rs = m_db->get_Recordset(sql, "QuorvaneTest.SchemaInspector");
    // Failure yields a one-element marker list rather than an empty one, so columnType reports
    // "<query failed>" and isGeneratedKey sees a value that is not "YES".
    if (!rs)
        return {"<query failed>"};
    for (const QVariantList& row : rs->rows())
        values << (row.isEmpty() ? QString() : row.first().toString());
    return values;
}

qint64 SchemaInspector::scalar(const QString& sql) {
    const std::optional<Recordset> rs = m_db->get_Recordset(sql, "QuorvaneTest.SchemaInspector");
    // count(*) queries always return a row, so -1 here means a failed query; hasTable's > 0 then
    // reads it as absent.
    if (!rs || rs->RecordCount() == 0)
        return -1;
    return rs->valueAt(0, rs->FieldNames().value(0)).toLongLong();
}

bool SchemaInspector::isNull(const QString& sql) {
    const std::optional<Recordset> rs = m_db->get_Recordset(sql, "QuorvaneTest.SchemaInspector");
    // A failed query or a result with no rows counts as null, just like a SQL NULL in the first
    // field.
    return !rs || rs->RecordCount() == 0 || rs->valueAt(0, rs->FieldNames().value(0)).isNull();
}

bool SchemaInspector::hasTable(const QString& table) {
    // SQLite compares both sides case-insensitively; PostgreSQL lowercases only the argument,
    // matching its folding of unquoted identifiers.
    const QString sql =
        m_dialect == SqlSyntax::Access2000
            ? QString("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                      "lower(name) = lower('%1')")
                  .arg(table)
            : QString("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                      "current_schema() AND table_name = lower('%1')")
                  .arg(table);
    return scalar(sql) > 0;
}

QStringList SchemaInspector::columns(const QString& table) {
    QStringList names =
        m_dialect == SqlSyntax::Access2000
            ? firstColumn(QString("SELECT name FROM pragma_table_info('%1')").arg(table))
            : firstColumn(QString("SELECT column_name FROM information_schema.columns WHERE "
                                  "table_schema = current_schema() AND table_name = lower('%1')")
                              .arg(table));
    // Lowercasing and sorting make the result independent of declared case and column order, e.g.
    // SQLite's "Name","Id" becomes "id","name".
    for (QString& n : names)
        n = n.toLower();
    names.sort();
    return names;
}

QString SchemaInspector::columnType(const QString& table, const QString& column) {
    const QStringList types =
        m_dialect == SqlSyntax::Access2000
            ? firstColumn(QString("SELECT type FROM pragma_table_info('%1') WHERE lower(name) = "
                                  "lower('%2')")
                              .arg(table, column))
            : firstColumn(QString("SELECT data_type FROM information_schema.columns WHERE "
                                  "table_schema = current_schema() AND table_name = lower('%1') "
                                  "AND column_name = lower('%2')")
                              .arg(table, column));
    // No matching column gives an empty string; "INTEGER" becomes "integer".
    return types.value(0).toLower();
}

bool SchemaInspector::isGeneratedKey(const QString& table, const QString& column) {
    // A table with a two-column primary key gives a second count of 2, so neither key column
    // counts as generated.
    if (m_dialect == SqlSyntax::Access2000) {
        // A rowid alias: the one INTEGER primary key column.
        return scalar(QString("SELECT count(*) FROM pragma_table_info('%1') WHERE lower(name) = "
                              "lower('%2') AND pk = 1 AND upper(type) = 'INTEGER'")
                          .arg(table, column)) == 1 &&
               scalar(QString("SELECT count(*) FROM pragma_table_info('%1') WHERE pk > 0")
                          .arg(table)) == 1;
    }
    // Only identity columns report "YES"; columns filled by a nextval default report "NO".
    return firstColumn(QString("SELECT is_identity FROM information_schema.columns WHERE "
                               "table_schema = current_schema() AND table_name = lower('%1') AND "
                               "column_name = lower('%2')")
                           .arg(table, column))
               .value(0) == "YES";
}

QString SchemaInspector::columnCollation(const QString& table, const QString& column) {
    if (m_dialect == SqlSyntax::Access2000)
        return {};
    // PostgreSQL leaves collation_name NULL for the default collation, which comes back as an
    // empty string.
    return firstColumn(QString("SELECT collation_name FROM information_schema.columns WHERE "
                               "table_schema = current_schema() AND table_name = lower('%1') AND "
                               "column_name = lower('%2')")
                           .arg(table, column))
        .value(0);
}

// Unsorted; SQLite's list includes automatic indexes created for key and unique constraints.
QStringList SchemaInspector::indexes() {
    QStringList names =
        m_dialect == SqlSyntax::Access2000
            ? firstColumn("SELECT name FROM sqlite_master WHERE type = 'index'")
            : firstColumn("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()");
    for (QString& n : names)
        n = n.toLower();
    return names;
}

QStringList SchemaInspector::foreignKeys() {
    QStringList keys;
    if (m_dialect == SqlSyntax::Access2000) {
        // Both branches produce the same line shape, e.g.
        // "orders.customer_id->customers.id:cascade", since PostgreSQL's "CASCADE" is lowercased
        // too.
        for (const QString& table :
             firstColumn("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                         "'sqlite_%'"))
            for (const QString& fk : firstColumn(
                     QString("SELECT '%1' || '.' || \"from\" || '->' || \"table\" || '.' || \"to\" "
                             "|| ':' || on_delete FROM pragma_foreign_key_list('%1')")
                         .arg(table)))
                keys << fk.toLower();
    } else {
        keys = firstColumn(
            "SELECT kcu.table_name || '.' || kcu.column_name || '->' || ccu.table_name || '.' || "
            "ccu.column_name || ':' || rc.delete_rule FROM "
            "information_schema.referential_constraints "
            "rc JOIN information_schema.key_column_usage kcu ON kcu.constraint_name = "
            "rc.constraint_name AND kcu.constraint_schema = rc.constraint_schema JOIN "
            "information_schema.constraint_column_usage ccu ON ccu.constraint_name = "
            "rc.unique_constraint_name AND ccu.constraint_schema = rc.unique_constraint_schema "
            "WHERE rc.constraint_schema = current_schema()");
        for (QString& k : keys)
            k = k.toLower();
    }
    // Sorting gives a stable order regardless of catalogue iteration order.
    keys.sort();
    return keys;
}

// Lists relations enforced by trigger pairs instead of declared keys, in the same
// "child.column->parent.key:cascade" shape that foreignKeys uses.
QStringList SchemaInspector::keptRelations() {
    if (m_dialect == SqlSyntax::Access2000)
        return {};
    // Trigger arguments: the check's (column, parent, key, name), the
    // delete's (child, column, key).
    const QString arg = "split_part(encode(%1.tgargs, 'escape'), '\\000', %2)";
    // The check trigger must fire on INSERT (tgtype bit 4) and not be disabled; the EXISTS
    // requires an enabled DELETE trigger (bit 8) on the parent table whose child, column and key
    // arguments match the check's.
    QStringList keys = firstColumn(
        QString("SELECT c.tgrelid::regclass::text || '.' || %1 || '->' || %2 || '.' || %3 || "
                "':cascade' FROM pg_trigger c WHERE c.tgfoid = to_regproc('keptkeys_check') "
                "AND (c.tgtype & 4) <> 0 AND c.tgenabled <> 'D' AND EXISTS (SELECT 1 FROM "
                "pg_trigger d WHERE d.tgfoid = to_regproc('keptkeys_cascade') AND (d.tgtype & 8) "
                "<> 0 AND d.tgenabled <> 'D' AND d.tgrelid = to_regclass(%2) AND %4 = "
                "c.tgrelid::regclass::text AND %5 = %1 AND %6 = %3)")
            .arg(arg.arg("c").arg(1), arg.arg("c").arg(2), arg.arg("c").arg(3), arg.arg("d").arg(1),
                 arg.arg("d").arg(2), arg.arg("d").arg(3)));
    for (QString& k : keys)
        k = k.toLower();
    keys.sort();
    return keys;
}

QStringList SchemaInspector::schemaSnapshot() {
    QStringList lines;
    const QStringList tables =
        m_dialect == SqlSyntax::Access2000
            ? firstColumn("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")
            : firstColumn("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                          "current_schema() ORDER BY table_name");
    // Each column costs a separate columnType query; table names keep their catalogue case while
    // column names are lowercased.
    for (const QString& table : tables)
        for (const QString& column : columns(table))
            lines << table + "." + column + " " + columnType(table, column);
    // SQLite automatic indexes have NULL sql, so their line is just the name and a trailing space.
    lines << (m_dialect == SqlSyntax::Access2000
                  ? firstColumn("SELECT name || ' ' || coalesce(sql, '') FROM sqlite_master WHERE "
                                "type = 'index' ORDER BY name")
                  : firstColumn("SELECT indexdef FROM pg_indexes WHERE schemaname = "
                                "current_schema() ORDER BY indexname"));
    return lines;
}

QStringList SchemaInspector::queryPlan(const QString& sql) {
    // Running on the raw connection keeps the session setting below off the catalogue's own
    // connection.
    QSqlDatabase db = raw();
    QSqlQuery q(db);
    QStringList plan;
    if (m_dialect == SqlSyntax::Access2000) {
        if (!q.exec("EXPLAIN QUERY PLAN " + sql))
            return {"<failed: " + q.lastError().text() + ">"};
        while (q.next())
            plan << q.value(3).toString();
    } else {
        // Disabling sequential scans pushes the planner toward indexes even on tiny test tables;
        // the setting stays on this session for later calls.
        if (!q.exec("SET enable_seqscan = off") || !q.exec("EXPLAIN " + sql))
            return {"<failed: " + q.lastError().text() + ">"};
        while (q.next())
            plan << q.value(0).toString();
    }
    return plan;
}

} // namespace QuorvaneTest
