#pragma once
// Whether a catalogue is sound: its tables, the engine's own integrity
// check, the foreign keys the catalogue relies on and the rows that break
// them, the upgrade scripts applied and the totals kept per medium. Each
// check gives one result; nothing is changed, except the kept totals and
// the kept set of checksums held more than once when a repair is asked
// (they are summaries of the rows, counted again at will).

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
    explicit CatalogueCheck(Database& db, bool repair = false);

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
    void sharedChecksums();
    void keptTotals();

    Database& m_db;
    bool m_sqlite;
    bool m_repair;
    QMap<QString, bool> m_readable;
    QString m_failure;
    QList<CatalogueCheckResult> m_results;
};

} // namespace QuorvaneSDK
