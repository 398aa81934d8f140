/*
 * Reads and writes the catalogue settings in Database.ini through NX_Ini, one key per call.
 * Getters fall back to defaults taken from a Database, either the one given at construction or the
 * calling thread's current one, and write those defaults back so the file fills itself in on first
 * use. Passwords pass through Encryption on the way out and on the way in. parameters gathers the
 * chosen engine's keys into one value, store writes them back, and set_DBParameters reads them and
 * applies them to a database.
 */
#include "foundation/DatabaseConnection.h"

#include "engine/Database.h"
#include "foundation/BaseFolder.h"
#include "foundation/Encryption.h"
#include "foundation/NX_Ini.h"
#include "foundation/SettingsText.h"

namespace QuorvaneSDK {

namespace {

const QString kSetUp = QStringLiteral("SetUp");
const QString kAccess = QStringLiteral("Access");
const QString kSqlServer = QStringLiteral("SqlServer");

} // namespace

QString DatabaseConnection::settingsFile() {
    return baseFolder() + QStringLiteral("/Database.ini");
}

// m_defaults is null after the default constructor, and then Database::current() is looked up on
// each call.
Database& DatabaseConnection::defaults() const {
    return m_defaults ? *m_defaults : Database::current();
}

// Nothing is cached: each call asks NX_Ini for the key again.
QString DatabaseConnection::read(const QString& section, const QString& key) const {
    return NX_Ini().ReadValue(settingsFile(), section, key);
}

void DatabaseConnection::write(const QString& section, const QString& key, const QString& value) {
    // The file holds passwords: always owner-only, whichever key is written.
    NX_Ini().WriteValuePrivate(settingsFile(), section, key, value);
}

// A value of only spaces counts as missing. The fallback is written and returned, so the next read
// finds it.
QString DatabaseConnection::readOrWriteDefault(const QString& section, const QString& key,
                                               const QString& fallback) {
    const QString value = read(section, key);
    if (!value.trimmed().isEmpty())
        return value;
    write(section, key, fallback);
    return fallback;
}

// The stored text is deciphered. If that gives a blank, the default password is returned and
// nothing is written. Otherwise the plain text is enciphered again and written back, so every
// successful read rewrites the key.
QString DatabaseConnection::readPassword(const QString& section, const QString& key,
                                         SqlSyntax dialect) {
    const Encryption cipher;
    const QString plain = cipher.Decrypt(read(section, key));
    if (plain.trimmed().isEmpty())
        return defaults().get_defaultDBPassword(dialect);
    write(section, key, cipher.Encrypt(plain));
    return plain;
}

void DatabaseConnection::set_DBPredefinito(SqlSyntax value) {
    write(kSetUp, QStringLiteral("DBPredefinito"), Database::lookUp_DataBaseName(value));
}

// A blank entry is set to Access2000 and written. Any other text is trimmed and mapped by the
// Database lookup.
SqlSyntax DatabaseConnection::get_DBPredefinito() {
    const QString name = read(kSetUp, QStringLiteral("DBPredefinito"));
    if (name.trimmed().isEmpty()) {
        set_DBPredefinito(SqlSyntax::Access2000);
        return SqlSyntax::Access2000;
    }
    return Database::lookUp_DataBaseName_Rev(name.trimmed());
}

void DatabaseConnection::set_DBSqlServerUserName(const QString& value) {
    write(kSqlServer, QStringLiteral("DBSqlServerUserName"), value);
}

QString DatabaseConnection::get_DBSqlServerUserName() {
    return readOrWriteDefault(kSqlServer, QStringLiteral("DBSqlServerUserName"),
                              defaults().get_defaultDBUsername(SqlSyntax::SqlServer));
}

void DatabaseConnection::set_DBSqlServerHost(const QString& value) {
    write(kSqlServer, QStringLiteral("DBSqlServerHost"), value);
}

QString DatabaseConnection::get_DBSqlServerHost() {
    return readOrWriteDefault(kSqlServer, QStringLiteral("DBSqlServerHost"),
                              defaults().get_defaultDBHostPath(SqlSyntax::SqlServer));
}

// Enciphered before writing, which is the form readPassword deciphers.
void DatabaseConnection::set_DBSqlServerUserPassword(const QString& value) {
    write(kSqlServer, QStringLiteral("DBSqlServerUserPassword"), Encryption().Encrypt(value));
}

QString DatabaseConnection::get_DBSqlServerUserPassword() {
    return readPassword(kSqlServer, QStringLiteral("DBSqlServerUserPassword"),
                        SqlSyntax::SqlServer);
}

void DatabaseConnection::set_DBSqlServerDatabaseName(const QString& value) {
    write(kSqlServer, QStringLiteral("DBSqlServerDatabaseName"), value);
}

QString DatabaseConnection::get_DBSqlServerDatabaseName() {
    return readOrWriteDefault(kSqlServer, QStringLiteral("DBSqlServerDatabaseName"),
                              defaults().get_defaultDBName(SqlSyntax::SqlServer));
}

void DatabaseConnection::set_DBAccessUserName(const QString& value) {
    write(kAccess, QStringLiteral("DBAccessUserName"), value);
}

QString DatabaseConnection::get_DBAccessUserName() {
    return readOrWriteDefault(kAccess, QStringLiteral("DBAccessUserName"),
                              defaults().get_defaultDBUsername(SqlSyntax::Access2000));
}

void DatabaseConnection::set_DBAccessHost(const QString& value) {
    write(kAccess, QStringLiteral("DBAccessHost"), value);
}

QString DatabaseConnection::get_DBAccessHost() {
    return readOrWriteDefault(kAccess, QStringLiteral("DBAccessHost"),
                              defaults().get_defaultDBHostPath(SqlSyntax::Access2000));
}

void DatabaseConnection::set_DBAccessUserPassword(const QString& value) {
    write(kAccess, QStringLiteral("DBAccessUserPassword"), Encryption().Encrypt(value));
}

QString DatabaseConnection::get_DBAccessUserPassword() {
    return readPassword(kAccess, QStringLiteral("DBAccessUserPassword"), SqlSyntax::Access2000);
}

// A blank entry writes false and returns it. Any other text is interpreted by settingsBool.
bool DatabaseConnection::get_ModalitaDebug() {
    const QString value = read(kSetUp, QStringLiteral("ModalitaDebug"));
    if (value.trimmed().isEmpty()) {
        set_ModalitaDebug(false);
        return false;
    }
    return settingsBool(value);
}

void DatabaseConnection::set_ModalitaDebug(bool value) {
    write(kSetUp, QStringLiteral("ModalitaDebug"), settingsBoolText(value));
}

// While the values are read, the target database acts as the source of defaults unless one was
// given at construction, so missing values take that database's own defaults.
void DatabaseConnection::set_DBParameters(Database& NX_DatabaseToUpdate) {
    Database* const given = m_defaults;
    if (!m_defaults)
        m_defaults = &NX_DatabaseToUpdate;
    const ConnectionParameters stored = parameters();
    // The earlier pointer is restored before applying, so this object does not keep pointing at
    // the target.
    m_defaults = given;
    stored.applyTo(NX_DatabaseToUpdate);
}

// get_DBPredefinito runs first because its engine picks which section is read. Only that section's
// getters run, and each may write its default. An unknown engine leaves host, user and password
// empty, while ModalitaDebug is read for every engine.
ConnectionParameters DatabaseConnection::parameters() {
    ConnectionParameters p;
    p.engine = engineOf(get_DBPredefinito());
    switch (p.engine) {
    case DatabaseEngine::PostgreSql:
        p.userName = get_DBSqlServerUserName();
        p.password = get_DBSqlServerUserPassword();
        p.hostPath = get_DBSqlServerHost();
        p.databaseName = get_DBSqlServerDatabaseName();
        break;
    case DatabaseEngine::Sqlite:
        p.userName = get_DBAccessUserName();
        p.password = get_DBAccessUserPassword();
        p.hostPath = get_DBAccessHost();
        break;
    default:
        break;
    }
    p.logSql = get_ModalitaDebug();
    return p;
}

// For SQLite only the file path is written, so the user and password keys stay as they are, and an
// unknown engine writes no credentials. logSql is never written here.
void DatabaseConnection::store(const ConnectionParameters& p) {
    if (p.engine == DatabaseEngine::PostgreSql) {
        set_DBSqlServerHost(p.hostPath);
        set_DBSqlServerDatabaseName(p.databaseName);
        set_DBSqlServerUserName(p.userName);
        set_DBSqlServerUserPassword(p.password);
    } else if (p.engine == DatabaseEngine::Sqlite) {
        set_DBAccessHost(p.hostPath);
    }
    // The engine choice is written last, after that engine's own keys.
    set_DBPredefinito(syntaxOf(p.engine));
}

} // namespace QuorvaneSDK
