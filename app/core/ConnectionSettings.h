#pragma once
// Which catalogue to use and how to reach it, as one value: read once from
// Database.ini, or made by a dialog or a command. Applying it to a Database
// sets exactly these values; storing it writes them to Database.ini.

#include "foundation/Enums.h"

#include <QString>

namespace QuorvaneSDK {
class Database;
}

namespace QuorvaneApp {

struct ConnectionSettings {
    QuorvaneSDK::SqlSyntax engine = QuorvaneSDK::SqlSyntax::Access2000;
    QString hostPath;     // SQLite: the catalogue file; PostgreSQL: host[:port]
    QString databaseName; // PostgreSQL only
    QString userName;
    QString password;    // plain text (Database.ini keeps it enciphered)
    bool logSql = false; // the SQL debug log (ModalitaDebug)

    // What Database.ini holds now (missing values get their defaults, as
    // the settings store writes them back).
    static ConnectionSettings stored();
    // A relative path is made absolute from the current folder.
    static ConnectionSettings sqlite(const QString& path);
    // How to reach the catalogue `database` works on: for a connection of
    // another thread to the same catalogue.
    static ConnectionSettings of(const QuorvaneSDK::Database& database);
    static ConnectionSettings postgresql(const QString& host, const QString& databaseName,
                                         const QString& userName, const QString& password);

    bool knownEngine() const;
    // Whether both name the same catalogue (engine, host or file, and on
    // PostgreSQL database and user), whatever their other values.
    bool sameCatalogue(const ConnectionSettings& other) const;
    // Gives the database these values (a blank host keeps its default).
    void applyTo(QuorvaneSDK::Database& database) const;
    // Writes the engine's keys and then the engine choice to Database.ini.
    void store() const;
    // "SQLite file /x/Dati.sqlite" or "PostgreSQL database Q on host:port as user".
    QString describe() const;

    friend bool operator==(const ConnectionSettings&, const ConnectionSettings&) = default;
};

} // namespace QuorvaneApp
