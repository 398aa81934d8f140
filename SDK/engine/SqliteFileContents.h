#pragma once
// What an existing SQLite file holds, read without changing it: a setting
// that points at another program's database must not add the catalogue's
// tables into it unasked.

#include <QString>

namespace QuorvaneSDK {

enum class SqliteFileContents {
    Missing,    // no file there
    Unreadable, // not an SQLite database, or it cannot be opened
    Empty,      // an SQLite database without tables (a catalogue made empty)
    Catalogue,  // the catalogue's tables (perhaps of an older schema)
    OtherData,  // tables, but none of a catalogue: another program's database
};

SqliteFileContents sqliteFileContents(const QString& path);

} // namespace QuorvaneSDK
