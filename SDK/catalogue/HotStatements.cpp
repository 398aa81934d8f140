/*
 * Keeps a store's prepared statements and row appenders by slot for one living Database. Each call
 * that makes or returns one first goes through follow, which empties both caches and starts a new
 * watch whenever the database is a different object or the watched one has been destroyed.
 * DatabaseWatch tells these apart with a token held only by a rollback listener that the database
 * keeps; m_alive is a weak pointer to it, so it expires once that listener is gone.
 */
#include "catalogue/HotStatements.h"

#include "engine/Database.h"

namespace QuorvaneSDK {

bool DatabaseWatch::isWatching(const Database& db) const {
    return m_db == &db && !m_alive.expired();
}

DatabaseWatch::~DatabaseWatch() {
    release();
}

void DatabaseWatch::release() {
    // An expired token means m_db may point at a destroyed object, or a new one at the same
    // address, so it is not touched.
    if (m_db && !m_alive.expired())
        m_db->removeRollbackListener(m_listenerId);
    m_db = nullptr;
    m_alive.reset();
}

void DatabaseWatch::watch(Database& db, std::function<void()> onRollback) {
    // Released first, so the previous database keeps no listener from this watch.
    release();
    auto token = std::make_shared<int>(0);
    // The database owns the listener and drops the token with it when it
    // is destroyed.
    m_listenerId = db.addRollbackListener([token, onRollback = std::move(onRollback)] {
        if (onRollback)
            onRollback();
    });
    m_alive = token;
    m_db = &db;
}

void HotStatements::follow(Database& db) {
    if (m_watch.isWatching(db))
        return;
    // Both caches were made on the earlier database and must not be used on this one.
    m_statements.clear();
    m_appenders.clear();
    m_watch.watch(db);
}

PreparedStatement& HotStatements::statement(Database& db, int slot, const QString& sql,
                                            const QString& routine, const QString& keyColumn) {
    follow(db);
    auto it = m_statements.find(slot);
    if (it == m_statements.end())
        it = m_statements.emplace(slot, db.prepare(sql, routine, keyColumn)).first;
    return it->second;
}

RowAppender& HotStatements::appender(Database& db, int slot, const AppendTarget& target) {
    follow(db);
    std::unique_ptr<RowAppender>& entry = m_appenders[slot];
    if (!entry)
        entry = std::make_unique<RowAppender>(db, target.table, target.keyColumn, target.columns,
                                              target.routine);
    return *entry;
}

// Unlike appender, this never calls follow, so it neither creates an appender nor clears the
// caches.
RowAppender* HotStatements::existingAppender(const Database& db, int slot) {
    if (!m_watch.isWatching(db))
        return nullptr;
    const auto it = m_appenders.find(slot);
    return it == m_appenders.end() ? nullptr : it->second.get();
}

} // namespace QuorvaneSDK
