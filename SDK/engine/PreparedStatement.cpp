#include "engine/PreparedStatement.h"

#include "engine/Database.h"
#include "engine/DatabaseImpl.h"
#include "foundation/Reporting.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>

#include <atomic>

namespace QuorvaneSDK {
namespace {

std::atomic<quint64> serverStatementSerial{0};

StatementRun runOf(const QString& sql, const QString& routine, const QString& procedure,
                   bool avoidShowing) {
    StatementRun s;
    s.sql = sql;
    s.routine = routine;
    s.procedure = procedure;
    s.avoidShowing = avoidShowing;
    return s;
}

// The statement as the engine runs it: on PostgreSQL the key column of an
// insert comes back with RETURNING.
QString engineSql(const QString& sql, const QString& keyColumn, SqlSyntax dialect) {
    if (keyColumn.isEmpty() || dialect != SqlSyntax::SqlServer)
        return sql;
    return sql + QStringLiteral(" RETURNING ") + keyColumn;
}

// '?' placeholders outside quoted texts and names numbered $1, $2, ... as
// the server takes them (and as the driver numbers them for its own
// prepared statements).
QString numberedPlaceholders(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 16);
    QChar closing;
    int n = 0;
    for (const QChar c : sql) {
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
            out += c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
        } else {
            if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                closing = c;
            out += c;
        }
    }
    return out;
}

// Whether a bound value stands for NULL, as the driver tells for its own
// prepared statements (a null text or byte array is NULL too).
bool isNullValue(const QVariant& value) {
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(value.constData())->isNull();
    default:
        return false;
    }
}

// The values of an EXECUTE, each written as the driver writes the values
// of its own prepared statements (texts quoted, byte arrays escaped by the
// client library).
QString serverValues(const QVariantList& values, const QSqlDriver& driver) {
    QString text;
    QSqlField field;
    for (const QVariant& value : values) {
        field.setMetaType(value.metaType());
        if (isNullValue(value))
            field.clear();
        else
            field.setValue(value);
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += driver.formatValue(field);
    }
    return text;
}

} // namespace

PreparedStatement::PreparedStatement() = default;

PreparedStatement::~PreparedStatement() {
    dropServerStatement();
}

PreparedStatement::PreparedStatement(PreparedStatement&& other) noexcept
    : m_database(other.m_database), m_sql(std::move(other.m_sql)),
      m_routine(std::move(other.m_routine)), m_keyColumn(std::move(other.m_keyColumn)),
      m_values(std::move(other.m_values)), m_query(std::move(other.m_query)),
      m_generation(other.m_generation), m_insertedKey(other.m_insertedKey),
      m_serverQuery(std::move(other.m_serverQuery)), m_serverName(std::move(other.m_serverName)),
      m_serverGeneration(other.m_serverGeneration),
      m_databaseLife(std::move(other.m_databaseLife)) {
    other.m_serverName.clear();
}

PreparedStatement& PreparedStatement::operator=(PreparedStatement&& other) noexcept {
    if (this != &other) {
        dropServerStatement();
        m_database = other.m_database;
        m_sql = std::move(other.m_sql);
        m_routine = std::move(other.m_routine);
        m_keyColumn = std::move(other.m_keyColumn);
        m_values = std::move(other.m_values);
        m_query = std::move(other.m_query);
        m_generation = other.m_generation;
        m_insertedKey = other.m_insertedKey;
        m_serverQuery = std::move(other.m_serverQuery);
        m_serverName = std::move(other.m_serverName);
        m_serverGeneration = other.m_serverGeneration;
        m_databaseLife = std::move(other.m_databaseLife);
        other.m_serverName.clear();
    }
    return *this;
}

PreparedStatement Database::prepare(const QString& sql, const QString& RoutineCaller,
                                    const QString& keyColumn) {
    PreparedStatement statement;
    statement.m_database = this;
    statement.m_sql = removeNul(sql);
    statement.m_routine = RoutineCaller;
    statement.m_keyColumn = keyColumn.trimmed();
    statement.m_databaseLife = d->life;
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
        m_generation = db.d->generation;
        if (!m_query->prepare(engineSql(m_sql, m_keyColumn, db.d->dialect))) {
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

bool PreparedStatement::run(QSqlError& failure, QSqlQuery*& ran) {
    Database& db = *m_database;
    const Database::Impl& d = *db.d;
    if (d.batchDepth > 0 && d.dialect == SqlSyntax::SqlServer && !d.batchBroken)
        return runInServerBatch(failure, ran);
    const auto work = [&] {
        QSqlQuery* q = nullptr;
        if (!ensurePrepared(q))
            return false;
        if (!q->exec()) {
            failure = q->lastError();
            return false;
        }
        ran = q;
        return true;
    };
    return d.batchDepth > 0 ? db.runJoined(work) : work();
}

// Inside an open batch on PostgreSQL the statement is prepared on the
// server under a name of its own and run as EXECUTE with the batch's
// standing savepoint moved past it in the same text, as execute_Sql runs
// its statements: one round trip each. Through the driver's own prepared
// statement the savepoint had to move first in a round trip of its own,
// since the driver builds the EXECUTE's text itself. The values are
// written into the text as the driver writes them for its EXECUTE.
bool PreparedStatement::runInServerBatch(QSqlError& failure, QSqlQuery*& ran) {
    Database& db = *m_database;
    if (!m_serverQuery || m_serverGeneration != db.d->generation) {
        m_serverQuery = std::make_unique<QSqlQuery>(db.connection());
        m_serverName.clear(); // prepared on a connection that is gone
        m_serverGeneration = db.d->generation;
    }
    QSqlQuery& q = *m_serverQuery;
    if (m_serverName.isEmpty()) {
        const QString name = QStringLiteral("qv_statement_%1").arg(++serverStatementSerial);
        const QString prepare = QStringLiteral("PREPARE ") + name + QStringLiteral(" AS ") +
                                numberedPlaceholders(engineSql(m_sql, m_keyColumn, db.d->dialect));
        if (!DatabaseInternals::execInServerBatch(db, q, prepare, failure))
            return false;
        m_serverName = name;
    }
    QString execute = QStringLiteral("EXECUTE ") + m_serverName;
    if (!m_values.isEmpty())
        execute += QStringLiteral(" (") + serverValues(m_values, *db.connection().driver()) +
                   QLatin1Char(')');
    if (!DatabaseInternals::execInServerBatch(db, q, execute, failure))
        return false;
    ran = &q;
    return true;
}

void PreparedStatement::dropServerStatement() {
    if (m_serverName.isEmpty() || m_databaseLife.expired() || !m_serverQuery)
        return;
    const Database::Impl& d = *m_database->d;
    // Not while rows stream into an open COPY on the connection (the name
    // then stays until the session ends).
    if (m_serverGeneration == d.generation && d.open && !d.holding)
        m_serverQuery->exec(QStringLiteral("DEALLOCATE ") + m_serverName);
    m_serverName.clear();
}

ErrorObject PreparedStatement::exec() {
    m_insertedKey = 0;
    if (!m_database)
        return captureError(Database::kErrorNotInBatch, QStringLiteral("Database"),
                            QStringLiteral("Statement not prepared"));
    Database& db = *m_database;
    StatementRun s = runOf(m_sql, m_routine, QStringLiteral("execute_Sql"), false);
    s.joinsBatch = false; // run() joins an open batch itself
    const StatementResult result = DatabaseInternals::run(db, s, [&](QSqlError& failure) {
        QSqlQuery* q = nullptr;
        if (!run(failure, q))
            return false;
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
    s.joinsBatch = false; // run() joins an open batch itself
    const StatementResult result = DatabaseInternals::run(db, s, [&](QSqlError& failure) {
        QSqlQuery* q = nullptr;
        if (!run(failure, q))
            return false;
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
