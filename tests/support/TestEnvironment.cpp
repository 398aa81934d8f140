/*
 * Provides what every test program shares. Temporary folders are registered in a static list and
 * deleted by path bytes at process exit. Helpers cover the PostgreSQL test server, whose address
 * is read from the environment anew on each call. Scratch databases are created and dropped by
 * admin statements, each on its own short-lived connection to the maintenance database "postgres".
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace QuorvaneTest {
namespace {

// A test's folder, removed when the process ends. Removed by its bytes:
// several tests make names that are not valid text, which QDir cannot name
// and so left behind in the temporary folder at every run.
struct TempFolder {
    TempFolder() = default;
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // Kept as encoded bytes, so a folder is still removed even when names inside it are not valid
    // text.
    QByteArray path;
    ~TempFolder() {
        // The error_code overload keeps remove_all from throwing in a destructor; failures are
        // ignored.
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(path.toStdString()), ignored);
    }
};

std::vector<std::unique_ptr<TempFolder>>& tempFolders() {
    // A function-local static whose destruction at normal exit removes every registered folder.
    static std::vector<std::unique_ptr<TempFolder>> folders;
    return folders;
}

QString env(const char* name) {
    return qEnvironmentVariable(name);
}

} // namespace

QSqlDatabase addPgConnection(const QString& connectionName, const QString& database) {
    const PgServer server = pgServer();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setUserName(server.user);
    db.setPassword(server.password);
    db.setDatabaseName(database);
    return db;
}

namespace {

// Runs one statement on the server's maintenance database.
bool runAdminStatement(const QString& sql, QString* error) {
    const PgServer server = pgServer();
    if (!server.available) {
        if (error)
            *error = QStringLiteral("no test server");
        return false;
    }
    // A unique name keeps concurrent admin connections apart in Qt's registry.
    const QString connName = QStringLiteral("qv-test-admin-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        // The inner scope ends the handle before removeDatabase.
        QSqlDatabase db = addPgConnection(connName, QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery query(db);
            ok = query.exec(sql);
            if (!ok && error)
                *error = query.lastError().text();
            db.close();
        } else if (error) {
            *error = db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(connName);
    return ok;
}

} // namespace

QString makeTempFolder(const QString& prefix) {
    // QTemporaryDir replaces the six X's with random characters.
    QTemporaryDir dir(QDir::tempPath() + "/" + prefix + "-XXXXXX");
    // Auto-removal is off so the folder outlives this object; the registry deletes it at exit
    // instead.
    dir.setAutoRemove(false);
    const QString path = dir.path();
    auto folder = std::make_unique<TempFolder>();
    folder->path = QFile::encodeName(path);
    tempFolders().push_back(std::move(folder));
    return path;
}

QString homeFolder() {
    return env("QUORVANE_HOME");
}

QString PgServer::hostWithPort() const {
    return host + ":" + QString::number(port);
}

PgServer pgServer() {
    PgServer server;
    server.host = env("QUORVANE_TEST_PGHOST");
    // toInt gives 0 for a missing or non-numeric port, which makes available false.
    server.port = env("QUORVANE_TEST_PGPORT").toInt();
    server.user = env("QUORVANE_TEST_PGUSER");
    server.password = env("QUORVANE_TEST_PGPASSWORD");
    // The user defaults to postgres; the password may stay empty.
    if (server.user.isEmpty())
        server.user = QStringLiteral("postgres");
    server.available = !server.host.isEmpty() && server.port > 0;
    return server;
}

QString createScratchPgDatabase(const QString& prefix, QString* error, const QString& locale) {
    // Example: prefix "qv_test" gives a name like "qv_test_3f9a1c0e5b7d", lowercased to match
    // PostgreSQL's folding of unquoted names.
    const QString name =
        (prefix + "_" + QUuid::createUuid().toString(QUuid::Id128).left(12)).toLower();
    // arg(name, locale) fills %1 and both %2, so collation and character classes match.
    if (!runAdminStatement(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                          "LC_COLLATE '%2' LC_CTYPE '%2'")
                               .arg(name, locale),
                           error))
        return QString();
    return name;
}

void dropPgDatabase(const QString& name) {
    // FORCE ends other sessions on the database so the drop can proceed. An empty name is ignored,
    // and errors are discarded.
    if (!name.isEmpty())
        runAdminStatement(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name),
                          nullptr);
}

bool runningInCi() {
    // Matches "true" in any letter case.
    return env("CI").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs, int stepMs) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the time, so a condition that turns true during the last
    // sleep is still seen. With the defaults this is about 2000 checks over 20 s.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(static_cast<unsigned long>(stepMs));
    }
    return true;
}

} // namespace QuorvaneTest
