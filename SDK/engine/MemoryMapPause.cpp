#include "engine/MemoryMapPause.h"

#include "engine/DatabaseImpl.h"

#include <sqlite3.h>

namespace QuorvaneSDK {
namespace {

// The connection's map size; 0 when it has none or cannot tell.
qint64 mapSize(sqlite3* handle) {
    sqlite3_stmt* statement = nullptr;
    qint64 size = 0;
    if (sqlite3_prepare_v2(handle, "PRAGMA mmap_size", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        size = sqlite3_column_int64(statement, 0);
    // Runs even when preparing failed, since finalizing a null statement does nothing.
    sqlite3_finalize(statement);
    return size;
}

bool setMapSize(sqlite3* handle, qint64 size) {
    const QByteArray sql = "PRAGMA mmap_size = " + QByteArray::number(size);
    return sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

MemoryMapPause::MemoryMapPause(Database& db) : m_db(db) {
    // Only an open connection: one opened later sets its own map.
    if (!DatabaseInternals::impl(db).open)
        return;
    sqlite3* handle = DatabaseInternals::sqliteHandle(db);
    if (!handle)
        return;
    const qint64 size = mapSize(handle);
    // Without a map there is nothing to restore; if turning it off fails, m_size stays 0 and the
    // destructor does nothing.
    if (size <= 0 || !setMapSize(handle, 0))
        return;
    m_size = size;
    m_generation = DatabaseInternals::impl(db).generation;
}

MemoryMapPause::~MemoryMapPause() {
    if (m_size <= 0)
        return;
    const DatabaseInternals::Impl& d = DatabaseInternals::impl(m_db);
    // A connection closed, or replaced by one with another generation, is left as it is.
    if (!d.open || d.generation != m_generation)
        return;
    if (sqlite3* handle = DatabaseInternals::sqliteHandle(m_db))
        setMapSize(handle, m_size);
}

} // namespace QuorvaneSDK
