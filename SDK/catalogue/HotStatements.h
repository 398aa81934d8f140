#pragma once
// Prepared statements and row appenders of one store, kept for the
// database they were made on and made again when asked for another
// database (or the one they belonged to is gone, even if a new object took
// its address).

#include "engine/PreparedStatement.h"
#include "engine/RowAppender.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>

namespace QuorvaneSDK {

class Database;

// Tells whether a Database object is still the one seen before: a token is
// handed to the database (as a rollback listener it owns) and expires when
// the database is destroyed.
class DatabaseWatch {
public:
    DatabaseWatch() = default;
    // Takes its listener back from a database that still lives.
    ~DatabaseWatch();
    DatabaseWatch(const DatabaseWatch&) = delete;
    DatabaseWatch& operator=(const DatabaseWatch&) = delete;

    // True when `db` is the same living object as at the last watch().
    bool isWatching(const Database& db) const;
    // onRollback runs after every batch rollback of that database.
    void watch(Database& db, std::function<void()> onRollback = {});

private:
    void release();

    Database* m_db = nullptr;
    int m_listenerId = 0;
    std::weak_ptr<int> m_alive;
};

class HotStatements {
public:
    // The statement of `slot` on `db`, prepared on first use.
    PreparedStatement& statement(Database& db, int slot, const QString& sql, const QString& routine,
                                 const QString& keyColumn = QString());

    struct AppendTarget {
        QString table;
        QString keyColumn;
        QStringList columns;
        QString routine;
    };
    // The appender of `slot` on `db`, made on first use.
    RowAppender& appender(Database& db, int slot, const AppendTarget& target);
    // The appender of `slot` when one was made for `db`, else nullptr.
    RowAppender* existingAppender(const Database& db, int slot);

private:
    void follow(Database& db);

    DatabaseWatch m_watch;
    std::map<int, PreparedStatement> m_statements;
    std::map<int, std::unique_ptr<RowAppender>> m_appenders;
};

} // namespace QuorvaneSDK
