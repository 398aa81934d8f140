#include "engine/PreparedStatement.h"

#include "engine/Database.h"
#include "engine/DatabaseImpl.h"
#include "foundation/Reporting.h"

#include <QSqlQuery>

namespace QuorvaneSDK {
namespace {

StatementRun runOf(const QString& sql, const QString& routine, const QString& procedure,
                   bool avoidShowing) {
    StatementRun s;
    s.sql = sql;
    s.routine = routine;
    s.procedure = procedure;
    s.avoidShowing = avoidShowing;
    return s;
}

} // namespace

PreparedStatement::PreparedStatement() = default;
PreparedStatement::~PreparedStatement() = default;
PreparedStatement::PreparedStatement(PreparedStatement&&) noexcept = default;
PreparedStatement& PreparedStatement::operator=(PreparedStatement&&) noexcept = default;

PreparedStatement Database::prepare(const QString& sql, const QString& RoutineCaller,
                                    const QString& keyColumn) {
    PreparedStatement statement;
    statement.m_database = this;
    statement.m_sql = removeNul(sql);
    statement.m_routine = RoutineCaller;
    statement.m_keyColumn = keyColumn.trimmed();
    return statement;
}

void PreparedStatement::bind(int index, const QVariant& value) {
    if (index < 0)
        return;
    while (m_values.size() <= index)
        m_values.append(QVariant());
    QVariant v = value;
    switch (v.typeId()) {
    case QMetaType::QString:
        v = Database::removeNul(v.toString());
        break;
    case QMetaType::Bool: // smallint columns on PostgreSQL
        v = v.toBool() ? 1 : 0;
        break;
    default:
        break;
    }
    m_values[index] = v;
}

void PreparedStatement::bind(int index, const Date& value) {
    bind(index, QVariant(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
}

void PreparedStatement::bindNull(int index) {
    bind(index, QVariant());
}

void PreparedStatement::clearBindings() {
    m_values.clear();
}

bool PreparedStatement::ensurePrepared(QSqlQuery*& query) {
    Database& db = *m_database;
    if (!m_query || m_generation != db.d->generation) {
        m_query = std::make_unique<QSqlQuery>(db.connection());
        // Rows are read once, in order: the driver need not keep them all.
        m_query->setForwardOnly(true);
        QString sql = m_sql;
        if (!m_keyColumn.isEmpty() && db.d->dialect == SqlSyntax::SqlServer)
            sql += QStringLiteral(" RETURNING ") + m_keyColumn;
        m_generation = db.d->generation;
        if (!m_query->prepare(sql)) {
            const QSqlError error = m_query->lastError();
            m_query.reset();
            query = nullptr;
            db.setPendingSqlError(error); // captured by the caller
            return false;
        }
    }
    query = m_query.get();
    for (int i = 0; i < m_values.size(); ++i)
        query->bindValue(i, m_values.at(i));
    return true;
}

ErrorObject PreparedStatement::exec() {
    m_insertedKey = 0;
    if (!m_database)
        return captureError(Database::kErrorNotInBatch, QStringLiteral("Database"),
                            QStringLiteral("Statement not prepared"));
    Database& db = *m_database;
    const StatementResult result = DatabaseInternals::run(
        db, runOf(m_sql, m_routine, QStringLiteral("execute_Sql"), false), [&](QSqlError& failure) {
            QSqlQuery* q = nullptr;
            if (!ensurePrepared(q))
                return false;
            if (!q->exec()) {
                failure = q->lastError();
                return false;
            }
            if (!m_keyColumn.isEmpty()) {
                if (db.d->dialect == SqlSyntax::SqlServer)
                    m_insertedKey = q->next() ? q->value(0).toLongLong() : 0;
                else
                    m_insertedKey = q->lastInsertId().toLongLong();
            }
            q->finish();
            return true;
        });
    if (!result.ok)
        m_insertedKey = 0;
    return result.error;
}

std::optional<Recordset> PreparedStatement::query(bool avoidShowing) {
    if (!m_database)
        return std::nullopt;
    Database& db = *m_database;
    std::optional<Recordset> rows;
    qint64 count = 0;
    StatementRun s = runOf(m_sql, m_routine, QStringLiteral("get_RecordSet"), avoidShowing);
    s.rows = &count;
    const StatementResult result = DatabaseInternals::run(db, s, [&](QSqlError& failure) {
        QSqlQuery* q = nullptr;
        if (!ensurePrepared(q))
            return false;
        if (!q->exec()) {
            failure = q->lastError();
            return false;
        }
        rows = DatabaseInternals::copyRows(*q);
        q->finish();
        count = rows->RecordCount();
        return true;
    });
    if (!result.ok)
        return std::nullopt;
    return rows;
}

} // namespace QuorvaneSDK
