#pragma once
// Whether a catalogue is sound: its tables, the engine's own integrity
// check, the foreign keys the catalogue relies on and the rows that break
// them, and the upgrade scripts applied. Each check gives one result;
// nothing is changed.

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace QuorvaneSDK {

class Database;

struct CatalogueCheckResult {
    enum class Status { Ok, Failed, Skipped };
    QString name; // "table Files", "integrity", "orphans Files.IDMedia" ...
    Status status = Status::Ok;
    QString detail; // what was found, or why the check was skipped

    // "OK", "FAILED", "SKIPPED".
    QString statusText() const;
};

class CatalogueCheck {
public:
    // Every query goes to db, which outlives the object.
    explicit CatalogueCheck(Database& db);

    QList<CatalogueCheckResult> run();
    // True when no check failed.
    static bool sound(const QList<CatalogueCheckResult>& results);

private:
    void add(const QString& name, bool ok, const QString& detail = QString());
    void skip(const QString& name, const QString& why);
    // The first column of a query's rows as text; nullopt when it failed
    // (with the reason in m_failure).
    std::optional<QStringList> column(const QString& sql);
    std::optional<qint64> number(const QString& sql);

    void tables();
    void sqliteIntegrity();
    void sqliteForeignKeys();
    void serverIndexes();
    void serverAmcheck();
    void constraints();
    void orphans();
    void upgradeScripts();

    Database& m_db;
    bool m_sqlite;
    QMap<QString, bool> m_readable;
    QString m_failure;
    QList<CatalogueCheckResult> m_results;
};

} // namespace QuorvaneSDK
