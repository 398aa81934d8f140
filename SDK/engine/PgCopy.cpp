#include "engine/PgCopy.h"

namespace QuorvaneSDK {

QSqlError pgError(const PGresult* result, PGconn* conn) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* message = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString text = QString::fromUtf8(message ? message : PQerrorMessage(conn)).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("The server did not answer");
    return QSqlError(QStringLiteral("Unable to append the rows"), text, QSqlError::StatementError,
                     QString::fromLatin1(state ? state : "08006"));
}

bool PgCopy::command(const char* sql) {
    PGresult* r = PQexec(m_conn, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
}

void PgCopy::drain() {
    while (PGresult* more = PQgetResult(m_conn))
        PQclear(more);
}

void PgCopy::begin(bool guarded) {
    m_begun = true;
    m_guarded = guarded;
    m_sendFailed = false;
    m_error = QSqlError();
    if (guarded && !command("SAVEPOINT qv_rows")) {
        m_guarded = false; // nothing to roll back to
        return;
    }
    PGresult* result = PQexec(m_conn, m_statement.constData());
    if (PQresultStatus(result) == PGRES_COPY_IN) {
        PQclear(result);
        m_open = true;
    } else {
        m_beginFailure = result;
    }
}

void PgCopy::put(const char* data, qsizetype size) {
    if (m_open && !m_sendFailed)
        m_sendFailed = PQputCopyData(m_conn, data, int(size)) != 1;
}

PgCopy::Outcome PgCopy::end() {
    PGresult* result = m_beginFailure;
    m_beginFailure = nullptr;
    if (m_open) {
        m_open = false;
        PQputCopyEnd(m_conn, m_sendFailed ? "the rows could not be sent" : nullptr);
        result = PQgetResult(m_conn);
        drain();
    }
    m_begun = false;
    return settle(result);
}

PgCopy::Outcome PgCopy::settle(PGresult* result) {
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!ok)
        m_error = pgError(result, m_conn);
    PQclear(result);
    if (m_guarded && !connectionLost()) {
        if (!ok)
            command("ROLLBACK TO SAVEPOINT qv_rows");
        command("RELEASE SAVEPOINT qv_rows");
    }
    if (ok)
        return Outcome::Sent;
    // Data, constraint and size errors (SQLSTATE classes 22, 23, 54) are the
    // rows' own; anything else would refuse any row.
    const QString state = m_error.nativeErrorCode();
    const bool rowsAtFault = !connectionLost() && (state.startsWith(QLatin1String("22")) ||
                                                   state.startsWith(QLatin1String("23")) ||
                                                   state.startsWith(QLatin1String("54")));
    return rowsAtFault ? Outcome::RowRefused : Outcome::Failed;
}

void PgCopy::abandon() {
    if (m_open) {
        m_open = false;
        PQputCopyEnd(m_conn, "the rows were dropped");
        drain();
        if (m_guarded && !connectionLost()) {
            command("ROLLBACK TO SAVEPOINT qv_rows");
            command("RELEASE SAVEPOINT qv_rows");
        }
    }
    PQclear(m_beginFailure);
    m_beginFailure = nullptr;
    m_begun = false;
}

} // namespace QuorvaneSDK
