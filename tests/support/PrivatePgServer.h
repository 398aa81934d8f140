#pragma once
// A PostgreSQL server of one test's own, for faults the shared test server
// must not suffer (it is stopped, killed or restarted while a scan runs).
// It lives in a fresh temporary folder and listens on a free loopback port;
// as root it runs as the postgres user, since PostgreSQL refuses root.
// Commits are durable across a stop in "immediate" mode (synchronous_commit
// stays on); only the file system's own flushing is skipped.

#include <QString>

namespace QuorvaneTest {

class PrivatePgServer {
public:
    PrivatePgServer() = default;
    ~PrivatePgServer(); // stops the server; its folder goes with the temporary folders
    PrivatePgServer(const PrivatePgServer&) = delete;
    PrivatePgServer& operator=(const PrivatePgServer&) = delete;

    // Whether the server binaries are installed.
    static bool available();

    // Creates the cluster on the first call, then starts the server (again
    // on the same port after a stop). False with the reason in *error.
    bool start(QString* error = nullptr);
    // Stops it: "immediate" is a crash as far as clients are concerned,
    // "fast" disconnects them and shuts down cleanly. Waits until it is down.
    bool stop(const QString& mode = QStringLiteral("immediate"));
    bool running() const { return m_running; }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    QString user() const { return QStringLiteral("postgres"); }
    QString hostWithPort() const { return host() + QLatin1Char(':') + QString::number(m_port); }

    // A new database with the C collation the catalogue expects (empty on
    // failure, with the reason in *error).
    QString createDatabase(const QString& prefix, QString* error = nullptr);
    // One statement on `database`; false with the reason in *error.
    bool exec(const QString& database, const QString& sql, QString* error = nullptr);
    // First column of the first row as a number; -1 when the query fails.
    qint64 number(const QString& database, const QString& sql);

private:
    bool runAsServerUser(const QString& tool, const QStringList& args, QString* error);

    QString m_folder;
    int m_port = 0;
    bool m_running = false;
};

} // namespace QuorvaneTest
