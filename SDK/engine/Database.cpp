/*
 * Keeps each thread's chain of living Database objects and holds the connection settings of one
 * object. The constructor pushes the object onto the thread-local chain (t_newest, linked through
 * olderLiving), and the destructor unlinks it from wherever it sits, so current() gives the newest
 * living object or creates one that is kept. Most setters bump settingsVersion, so a change of
 * connection settings can be seen by comparing that number. Getters fall back to the defaults of
 * the active dialect when a value is blank, and the connection texts are built from those getters.
 */
#include "engine/Database.h"

#include "engine/DatabaseImpl.h"
#include "engine/RowAppender.h"
#include "foundation/BaseFolder.h"
#include "foundation/Reporting.h"
#include "foundation/Startup.h"

#include <QUuid>

namespace QuorvaneSDK {
namespace {

// The newest living object of this thread, the thread's current database;
// each object links to the next older one (Impl::olderLiving). Kept per
// thread: a connection belongs to the thread that opened it, and a Database
// made on a worker thread (or for a short connection check) must not
// redirect the stores of another thread. Plain pointers, so nothing here
// is destroyed before the objects at thread or program exit.
thread_local Database* t_newest = nullptr;

// The database the SDK creates for a thread that asks for a current one
// while none lives there. It is never destroyed: at exit its destructor
// would run after Qt's own connection registry (created later, so
// destroyed earlier) and crash.
thread_local Database* t_sdkOwned = nullptr;

} // namespace

Database::Database() : d(std::make_unique<Impl>()) {
    // The SQLite default lives under the base folder; the other defaults start empty until their
    // setters run.
    d->defaultAccessPath = baseFolder() + QStringLiteral("/Database/Dati.sqlite");
    // A fresh UUID per object keeps the QSqlDatabase registrations of several objects, even on one
    // thread, from clashing; the destructor removes this name again.
    d->connectionName = QStringLiteral("quorvane-") + QUuid::createUuid().toString(QUuid::Id128);
    d->olderLiving = t_newest;
    t_newest = this;
    // Only the first Database installs the hook; it is evaluated on each call, so it names the
    // dialect of whatever database is current then, or Access2000 when the calling thread has
    // none.
    if (!reportContext().dialectName) {
        reportContext().dialectName = [] {
            return hasCurrent() ? lookUp_DataBaseName(current().get_DBPredefinito())
                                : lookUp_DataBaseName(SqlSyntax::Access2000);
        };
    }
    ensureSdkStarted();
}

Database::~Database() {
    // Appenders are released while iterating over a copy, so the loop does not depend on what
    // release() does to d->appenders.
    for (RowAppender* appender : std::vector<RowAppender*>(d->appenders))
        appender->release(true);
    d->appenders.clear();
    // The connection is closed before its registration is removed, so no open handle remains on
    // the name being removed.
    closeConnection();
    if (QSqlDatabase::contains(d->connectionName))
        QSqlDatabase::removeDatabase(d->connectionName);
    unlinkLiving();
}

void Database::unlinkLiving() {
    // Objects may die in any order: when the newest dies, the next older
    // one of the thread becomes current again.
    for (Database** link = &t_newest; *link; link = &(*link)->d->olderLiving) {
        if (*link == this) {
            *link = d->olderLiving;
            break;
        }
    }
    d->olderLiving = nullptr;
}

Database& Database::current() {
    // The constructor of the new object links it in as t_newest, so the dereference below is
    // valid; t_sdkOwned is never deleted.
    if (!t_newest)
        t_sdkOwned = new Database();
    return *t_newest;
}

bool Database::hasCurrent() {
    return t_newest != nullptr;
}

Database_Local& Database::local() {
    // Created on first use and owned by this object.
    if (!d->local)
        d->local = std::make_unique<Database_Local>(*this);
    return *d->local;
}

void Database::set_DBDefaultAccessPath(const QString& v) {
    ++d->settingsVersion;
    d->defaultAccessPath = v;
}
void Database::set_DBDefaultSqlServerPath(const QString& v) {
    ++d->settingsVersion;
    d->defaultSqlServerPath = v;
}
void Database::set_DBDefaultAccessUserName(const QString& v) {
    ++d->settingsVersion;
    d->defaultAccessUserName = v;
}
void Database::set_DBDefaultSqlServerDatabaseName(const QString& v) {
    ++d->settingsVersion;
    d->defaultSqlServerDatabaseName = v;
}
void Database::set_DBDefaultSqlServerUserName(const QString& v) {
    ++d->settingsVersion;
    d->defaultSqlServerUserName = v;
}
void Database::set_DBDefaultAccessPassword(const QString& v) {
    ++d->settingsVersion;
    d->defaultAccessPassword = v;
}
void Database::set_DBDefaultSqlServerPassword(const QString& v) {
    ++d->settingsVersion;
    d->defaultSqlServerPassword = v;
}
void Database::set_DBDefaultSqlServerInitialCatalog(const QString& v) {
    ++d->settingsVersion;
    d->defaultSqlServerInitialCatalog = v;
}
void Database::set_TestConnectionSqlString(const QString& v) {
    d->testConnectionSql = v;
}
QString Database::get_DBDefaultSqlServerDatabaseName() const {
    return d->defaultSqlServerDatabaseName;
}
QString Database::get_DBDefaultSqlServerInitialCatalog() const {
    return d->defaultSqlServerInitialCatalog;
}
QString Database::get_TestConnectionSqlString() const {
    return d->testConnectionSql;
}

void Database::set_CLassName(const QString& value) {
    // A blank or whitespace-only name becomes "SDK"; any other name is stored untrimmed.
    d->className = value.trimmed().isEmpty() ? QStringLiteral("SDK") : value;
}

QString Database::get_ClassName() const {
    return d->className;
}

void Database::set_LogSql(bool value, const QString& PathToLog) {
    d->logSql = value;
    d->pathToLog = PathToLog;
}

bool Database::get_LogSql() const {
    return d->logSql;
}

QString Database::get_defaultDBHostPath(SqlSyntax t) const {
    // nondefinito means the current dialect; any dialect other than Access2000 or SqlServer gives
    // "".
    if (t == SqlSyntax::nondefinito)
        t = d->dialect;
    if (t == SqlSyntax::Access2000)
        return d->defaultAccessPath;
    if (t == SqlSyntax::SqlServer)
        return d->defaultSqlServerPath;
    return QString();
}

QString Database::get_defaultDBPassword(SqlSyntax t) const {
    if (t == SqlSyntax::nondefinito)
        t = d->dialect;
    if (t == SqlSyntax::Access2000)
        return d->defaultAccessPassword;
    if (t == SqlSyntax::SqlServer)
        return d->defaultSqlServerPassword;
    return QString();
}

QString Database::get_defaultDBUsername(SqlSyntax t) const {
    if (t == SqlSyntax::nondefinito)
        t = d->dialect;
    if (t == SqlSyntax::Access2000)
        return d->defaultAccessUserName;
    if (t == SqlSyntax::SqlServer)
        return d->defaultSqlServerUserName;
    return QString();
}

QString Database::get_defaultDBName(SqlSyntax t) const {
    // local() may create the Database_Local object, hence the const_cast in this const getter.
    return const_cast<Database*>(this)->local().get_defaultDBName(t);
}

void Database::set_DBPassword(const QString& v) {
    ++d->settingsVersion;
    d->dbPassword = v.trimmed();
}
QString Database::get_DBPassword() const {
    return d->dbPassword;
}

void Database::set_DBUserName(const QString& v) {
    ++d->settingsVersion;
    const QString t = v.trimmed();
    // The fallback is the default user of the dialect active at this call; a later dialect change
    // does not replace it.
    d->dbUserName = t.isEmpty() ? get_defaultDBUsername() : t;
}

QString Database::get_DBUserName() const {
    return d->dbUserName;
}

void Database::set_HostPath(const QString& v) {
    ++d->settingsVersion;
    // A blank value is ignored and the previous host path stays; get_DBHostPath falls back to the
    // default only while none was stored.
    if (!v.trimmed().isEmpty())
        d->hostPath = v.trimmed();
}

void Database::set_DBName(const QString& v) {
    ++d->settingsVersion;
    if (!v.trimmed().isEmpty())
        d->dbName = v.trimmed();
}

QString Database::get_DBHostPath() const {
    const QString t = d->hostPath.trimmed();
    return t.isEmpty() ? get_defaultDBHostPath() : t;
}

QString Database::get_DBName() const {
    const QString t = d->dbName.trimmed();
    return t.isEmpty() ? get_defaultDBName() : t;
}

SqlSyntax Database::get_DBPredefinito() const {
    return d->dialect;
}

void Database::set_DBPredefinito(SqlSyntax value) {
    ++d->settingsVersion;
    // Only a real change of dialect closes the connection, so the next statement reopens it with
    // the new driver; settingsVersion is bumped either way.
    if (value != d->dialect)
        closeConnection();
    d->dialect = value;
}

QString Database::get_DBPredefinitoEsteso() const {
    return lookUp_DataBaseName(d->dialect);
}

QString Database::get_ConnectionString(bool hide) const {
    switch (d->dialect) {
    case SqlSyntax::Access2000:
        // The SQLite form carries only the file path; user and password are not part of it.
        return QStringLiteral("Provider=QSQLITE;Data Source='") + get_DBHostPath() + "';";
    case SqlSyntax::SqlServer: {
        // With hide set, only the password is masked; the user is the stored one, not the default.
        const QString pw = hide ? HidePassword(d->dbPassword) : d->dbPassword;
        return QStringLiteral("Provider=QPSQL;Password=") + pw + ";User ID=" + d->dbUserName +
               ";Initial Catalog=" + get_DBName() + ";Data Source=" + get_DBHostPath();
    }
    default:
        return QString();
    }
}

QString Database::get_DefaultActiveConnection() const {
    const QString crlf = QStringLiteral("\r\n");
    // Lists the defaults of the current dialect, not the values given to set_HostPath or
    // set_DBUserName; the connection string, though, uses those values.
    return QStringLiteral("Database selezionato: ") + get_DBPredefinitoEsteso() + crlf +
           QStringLiteral("DB path: ") + get_defaultDBHostPath() + crlf + QStringLiteral("User: ") +
           get_defaultDBUsername() + crlf + QStringLiteral("Password: ") +
           HidePassword(get_defaultDBPassword()) + crlf +
           QStringLiteral("Stringa di connessione: ") + get_ConnectionString(true) + crlf;
}

} // namespace QuorvaneSDK
