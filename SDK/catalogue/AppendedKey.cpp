/*
 * Keeps the key of the last row this object appended, with the database it went into, and resets
 * it to 0 when the watch callback fires. get answers only for a watched database. getSent first
 * flushes a held-back row, so that a refusal is recorded as 0.
 */
#include "catalogue/AppendedKey.h"

#include "engine/Database.h"

namespace QuorvaneSDK {

AppendedKey::AppendedKey() : m_state(std::make_shared<State>()) {
}

void AppendedKey::remember(Database& db, qint32 key) {
    if (!m_watch.isWatching(db)) {
        // The listener may outlive this object: it holds the state weakly.
        std::weak_ptr<State> weak = m_state;
        const Database* target = &db;
        m_watch.watch(db, [weak, target] {
            // Only the database last passed to remember is compared here, so callbacks from a
            // database this object no longer writes into leave the key alone.
            if (auto state = weak.lock(); state && state->db == target)
                state->key = 0;
        });
    }
    m_state->db = &db;
    m_state->key = key;
}

std::optional<qint32> AppendedKey::getSent(Database& db, RowAppender* appender) {
    if (appender) {
        appender->flush();
        if (appender->lastRowFailed())
            remember(db, 0);
    }
    return get(db);
}

std::optional<qint32> AppendedKey::get(const Database& db) const {
    if (!m_watch.isWatching(db))
        return std::nullopt;
    return m_state->key;
}

} // namespace QuorvaneSDK
