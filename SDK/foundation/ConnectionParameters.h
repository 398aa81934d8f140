#pragma once
// Which catalogue to use and how to reach it, as one value: read from
// Database.ini, taken from a Database, or made by a dialog or a command.
// Applying it to a Database sets exactly these values; storing it writes
// them to Database.ini (whose keys stay as they are).
//
// SqlSyntax (Access2000 / SqlServer) is the SDK's public name of the two
// engines; inside the project they are a DatabaseEngine, and the only
// conversion between the two is in ConnectionParameters.cpp.

#include "foundation/Enums.h"

#include <QString>

namespace QuorvaneSDK {

class Database;

enum class DatabaseEngine { Sqlite, PostgreSql, Unknown };

DatabaseEngine engineOf(SqlSyntax syntax);
SqlSyntax syntaxOf(DatabaseEngine engine);
// The engine `database` is set to.
DatabaseEngine engineOf(const Database& database);
// "SQLite", "PostgreSQL", or "Unknown" (the name Database.ini stores).
QString engineName(DatabaseEngine engine);

struct ConnectionParameters {
    DatabaseEngine engine = DatabaseEngine::Sqlite;
    QString hostPath;     // SQLite: the catalogue file; PostgreSQL: host[:port]
    QString databaseName; // PostgreSQL only
    QString userName;
    QString password;    // plain text (Database.ini keeps it enciphered)
    bool logSql = false; // the SQL debug log (ModalitaDebug)

    // What Database.ini holds now (missing values get their defaults, as
    // the settings store writes them back).
    static ConnectionParameters stored();
    // A relative path is made absolute from the current folder.
    static ConnectionParameters sqlite(const QString& path);
    static ConnectionParameters postgresql(const QString& host, const QString& databaseName,
                                           const QString& userName, const QString& password);
    // How to reach the catalogue `database` works on: for a connection of
    // another thread to the same catalogue.
    static ConnectionParameters of(const Database& database);
    // The values an engine starts from when nothing is stored.
    static ConnectionParameters defaults(DatabaseEngine engine);

    bool knownEngine() const;
    // Whether both name the same catalogue (engine, host or file, and on
    // PostgreSQL database and user), whatever their other values.
    bool sameCatalogue(const ConnectionParameters& other) const;
    // Gives the database these values (a blank host keeps its default).
    void applyTo(Database& database) const;
    // Writes the engine's keys and then the engine choice to Database.ini.
    void store() const;
    // "SQLite file /x/Dati.sqlite" or "PostgreSQL database Q on host:port as user".
    QString describe() const;

    friend bool operator==(const ConnectionParameters&, const ConnectionParameters&) = default;
};

} // namespace QuorvaneSDK
