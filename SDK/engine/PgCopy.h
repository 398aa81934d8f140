#pragma once
// One COPY ... FROM STDIN on a libpq connection, optionally under a
// savepoint of its own so that a refusal leaves the surrounding transaction
// usable (internal to the database layer's row appenders).

#include <QByteArray>
#include <QSqlError>
#include <libpq-fe.h>

namespace QuorvaneSDK {

class PgCopy {
public:
    enum class Outcome {
        Sent,       // every row stored
        RowRefused, // a row's own fault (data, constraint or size): the others may go alone
        Failed,     // anything else (lock, timeout, lost connection): no row would go
    };

    PgCopy(PGconn* conn, QByteArray statement) : m_conn(conn), m_statement(std::move(statement)) {}
    ~PgCopy() { abandon(); }
    PgCopy(const PgCopy&) = delete;
    PgCopy& operator=(const PgCopy&) = delete;

    // Opens the COPY (under a savepoint when `guarded`). A failure is kept
    // and told by end().
    void begin(bool guarded);
    // A COPY was begun and not ended yet (open, or failed to open).
    bool begun() const { return m_begun; }
    // Sends rows in COPY's text form; a failure is told by end().
    void put(const char* data, qsizetype size);
    // Ends the COPY begun and tells how it went. Refused rows are rolled
    // back to the savepoint, which is released; after rows that went
    // through it is left for a later release below it or the end of the
    // transaction to take (a round trip saved per COPY).
    Outcome end();
    // Ends an open COPY as refused: nothing of it is stored.
    void abandon();
    // The server's reason after an outcome other than Sent.
    const QSqlError& error() const { return m_error; }
    bool connectionLost() const { return PQstatus(m_conn) != CONNECTION_OK; }

private:
    bool command(const char* sql);
    void drain();
    Outcome settle(PGresult* result);

    PGconn* m_conn;
    QByteArray m_statement;
    bool m_open = false;
    bool m_begun = false;
    bool m_guarded = false;
    bool m_sendFailed = false;
    PGresult* m_beginFailure = nullptr; // why begin() could not open it
    QSqlError m_error;
};

// The error a libpq result (or, without one, the connection) carries.
QSqlError pgError(const PGresult* result, PGconn* conn);

} // namespace QuorvaneSDK
