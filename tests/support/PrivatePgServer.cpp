/*
 * Runs a throwaway PostgreSQL cluster for one test by driving the installed initdb and pg_ctl
 * tools from the newest version folder that has pg_ctl. start creates the cluster in a temporary
 * folder on its first call and picks a loopback port. Each later start reuses that folder and
 * port, so data survives a stop. stop and the destructor shut the server down, and m_running
 * records whether a stop is still owed. As root, every tool runs through runuser as the postgres
 * user. exec and number each open a short-lived Qt SQL connection through withConnection, so no
 * connection outlives its statement.
 */
#include "PrivatePgServer.h"

#include "TestEnvironment.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace QuorvaneTest {
namespace {

// The newest installed server's tools.
QString binFolder() {
    // Each subfolder name is taken as a version; when the folder is missing the list is empty and
    // the result is an empty string.
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                               .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Numeric mode compares digit runs as numbers: folders "9" and "16" sort as 9, 16, whereas
    // plain name order puts "16" first.
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), numeric);
    // Walks from the highest version down, so a version folder without pg_ctl falls through to the
    // next lower one.
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
        if (QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    // Empty means no server tools were found, which available() reports as false.
    return QString();
}

// A loopback port nobody listens on now.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick any free port, and getsockname reads back which one was bound.
    // The socket is closed before returning, so the port is only known to be free at this moment.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    // 0 when socket, bind or getsockname fails.
    return port;
}

} // namespace

bool PrivatePgServer::available() {
    return !binFolder().isEmpty();
}

// Stops in immediate mode; the cluster folder itself is removed at process exit through the
// makeTempFolder registry.
PrivatePgServer::~PrivatePgServer() {
    if (m_running)
        stop(QStringLiteral("immediate"));
}

// Runs a tool from binFolder with stdout and stderr merged, so the error text holds both. It waits
// up to 60 s, and a timeout, crash or non-zero exit counts as failure, reported as "tool: output".
bool PrivatePgServer::runAsServerUser(const QString& tool, const QStringList& args,
                                      QString* error) {
    QStringList command{binFolder() + QLatin1Char('/') + tool};
    command += args;
    // As root the command becomes "runuser -u postgres -- <bin>/initdb -D ...", and runuser
    // becomes the program.
    if (::geteuid() == 0)
        command =
            QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} +
            command;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Otherwise takeFirst pops the tool path off as the program, so the rest of the list is its
    // arguments.
    process.start(::geteuid() == 0 ? QStringLiteral("runuser") : command.takeFirst(), command);
    const bool done = process.waitForFinished(60000);
    if (done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    if (error)
        *error = tool + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll());
    return false;
}

bool PrivatePgServer::start(QString* error) {
    // Repeated calls while running change nothing.
    if (m_running)
        return true;
    if (!available()) {
        if (error)
            *error = QStringLiteral("PostgreSQL server binaries not found");
        return false;
    }
    // An empty m_folder means no cluster exists yet. Once initdb succeeds, later starts skip this
    // block and keep the same data and port.
    if (m_folder.isEmpty()) {
        const QString folder = makeTempFolder(QStringLiteral("qv-private-pg"));
        // As root the folder must belong to postgres, so that initdb, run as that user, can create
        // the data folder inside it.
        if (::geteuid() == 0) {
            const passwd* pg = ::getpwnam("postgres");
            if (!pg ||
                ::chown(QFile::encodeName(folder).constData(), pg->pw_uid, pg->pw_gid) != 0) {
                if (error)
                    *error = QStringLiteral("no postgres user to run the server as");
                return false;
            }
        }
        // trust authentication lets clients connect without a password, which is why no password
        // is set anywhere. --no-sync skips flushing the new files.
        if (!runAsServerUser(QStringLiteral("initdb"),
                             {QStringLiteral("-D"), folder + QStringLiteral("/data"),
                              QStringLiteral("-U"), user(), QStringLiteral("--auth=trust"),
                              QStringLiteral("--locale=C"), QStringLiteral("--encoding=UTF8"),
                              QStringLiteral("--no-sync")},
                             error))
            return false;
        // Set only after initdb succeeds, so a failed start leaves the next call to create a fresh
        // folder.
        m_folder = folder;
        m_port = freePort();
    }
    const QString options =
        QStringLiteral("-p %1 -k %2 -h 127.0.0.1 -c fsync=off -c max_connections=40")
            .arg(m_port)
            .arg(m_folder);
    // -w with -t 60 makes pg_ctl return only once the server accepts connections or 60 s pass. The
    // server log goes to server.log in the folder.
    m_running = runAsServerUser(QStringLiteral("pg_ctl"),
                                {QStringLiteral("-D"), m_folder + QStringLiteral("/data"),
                                 QStringLiteral("-l"), m_folder + QStringLiteral("/server.log"),
                                 QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                                 QStringLiteral("-o"), options, QStringLiteral("start")},
                                error);
    return m_running;
}

bool PrivatePgServer::stop(const QString& mode) {
    if (!m_running)
        return true;
    // Waits until the server is down. Any error text is dropped.
    const bool ok =
        runAsServerUser(QStringLiteral("pg_ctl"),
                        {QStringLiteral("-D"), m_folder + QStringLiteral("/data"),
                         QStringLiteral("-m"), mode, QStringLiteral("-w"), QStringLiteral("stop")},
                        nullptr);
    // A failed stop leaves m_running true, so the destructor tries again.
    m_running = !ok;
    return ok;
}

QString PrivatePgServer::createDatabase(const QString& prefix, QString* error) {
    // Example: prefix "Scan" and a UUID whose 32 hex digits start 3f9a1c0e5b7d give
    // "scan_3f9a1c0e5b7d". Lowercasing makes the returned name match the unquoted identifier
    // PostgreSQL folds to lowercase.
    const QString name =
        (prefix + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(12)).toLower();
    // Issued on the maintenance database "postgres". template0 lets the new database take its own
    // encoding and C collation.
    if (!exec(QStringLiteral("postgres"),
              QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                             "LC_COLLATE 'C' LC_CTYPE 'C'")
                  .arg(name),
              error))
        return QString();
    return name;
}

namespace {

// Runs `work` on a fresh connection to `database` of the server.
template <typename Work>
void withConnection(const PrivatePgServer& server, const QString& database, Work work) {
    // A unique connection name keeps this connection apart from any other in Qt's connection
    // registry.
    const QString name = QStringLiteral("qv-private-pg-") + QUuid::createUuid().toString();
    {
        // The inner scope ends this handle before removeDatabase, which expects no live handle to
        // the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // No password is set, relying on the trust authentication initdb configured.
        db.setHostName(server.host());
        db.setPort(server.port());
        db.setUserName(server.user());
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

bool PrivatePgServer::exec(const QString& database, const QString& sql, QString* error) {
    bool ok = false;
    withConnection(*this, database, [&](QSqlDatabase& db) {
        // When open fails, ok stays false and the connection error becomes the reason.
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
            return;
        }
        QSqlQuery query(db);
        ok = query.exec(sql);
        if (!ok && error)
            *error = query.lastError().text();
    });
    return ok;
}

qint64 PrivatePgServer::number(const QString& database, const QString& sql) {
    // Stays -1 when the connection, the query or the first row is missing. A NULL value reads as
    // 0.
    qint64 value = -1;
    withConnection(*this, database, [&](QSqlDatabase& db) {
        if (!db.open())
            return;
        QSqlQuery query(db);
        if (query.exec(sql) && query.next())
            value = query.value(0).toLongLong();
    });
    return value;
}

} // namespace QuorvaneTest
