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
    // The savepoint and the COPY in one round trip: the server runs the
    // first, then answers the second with the COPY's start (a failed
    // savepoint skips the COPY and its error is told by end()).
    const QByteArray sql = guarded ? "SAVEPOINT qv_rows;" + m_statement : m_statement;
    PGresult* result = PQexec(m_conn, sql.constData());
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
    // A COPY that went through keeps its savepoint: releasing it would cost
    // a round trip, and it goes anyway with the next savepoint released
    // below it (the batch's standing one moves before the next guarded
    // statement) or with the transaction.
    if (m_guarded && !ok && !connectionLost()) {
        command("ROLLBACK TO SAVEPOINT qv_rows");
        command("RELEASE SAVEPOINT qv_rows");
    }
    if (ok)
        return Outcome::Sent;
    // Data, constraint and size errors (SQLSTATE classes 22, 23, 54) are the
    // rows' own, and so is what a trigger raises for a row (class P0); with
    // anything else any row would be refused.
    const QString state = m_error.nativeErrorCode();
    const bool rowsAtFault =
        !connectionLost() &&
        (state.startsWith(QLatin1String("22")) || state.startsWith(QLatin1String("23")) ||
         state.startsWith(QLatin1String("54")) || state.startsWith(QLatin1String("P0")));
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
