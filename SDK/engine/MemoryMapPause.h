#pragma once
// While it lives, an SQLite catalogue's kept connection reads its pages
// through its own page cache only, not through the file's memory map; the
// map's size is restored when it ends, on every way out. For a run that
// writes many rows with few reads elsewhere (content analysis): with the
// map, each page a foreign-key probe or an index insert reads is looked up
// again in the write-ahead log's index and wrapped anew, instead of being
// found in the page cache. The map serves readers of large catalogues,
// which the writing connection is not during such a run.
//
// Another engine, or a connection without a map, is left as it is; a
// connection opened anew meanwhile has its own map already and is not
// touched at the end.
//
//     {
//         const MemoryMapPause pause(db);
//         ... many inserts ...
//     } // the map as it was

#include <QtGlobal>

namespace QuorvaneSDK {

class Database;

class MemoryMapPause {
public:
    explicit MemoryMapPause(Database& db);
    ~MemoryMapPause();
    MemoryMapPause(const MemoryMapPause&) = delete;
    MemoryMapPause& operator=(const MemoryMapPause&) = delete;

    // Whether a map was turned off (and is restored at the end).
    bool paused() const { return m_size > 0; }

private:
    Database& m_db;
    qint64 m_size = 0;        // the map's size before, restored at the end
    quint64 m_generation = 0; // the connection whose map was turned off
};

} // namespace QuorvaneSDK
