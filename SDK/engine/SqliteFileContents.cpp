/*
 * Classifies an SQLite file at a path without changing it. A path that is not a regular file gives
 * Missing, and a file that cannot be opened read-only or have its table list read gives
 * Unreadable. Otherwise the names of its non-internal tables are read from sqlite_master: a table
 * named media or t3 (compared lower-cased) makes it a Catalogue, other tables make it OtherData,
 * and no tables make it Empty. The connection and statement sit in unique_ptrs with these
 * deleters, so every return after they are obtained releases them.
 */
#include "engine/SqliteFileContents.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <sqlite3.h>

namespace QuorvaneSDK {

namespace {

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

} // namespace

SqliteFileContents sqliteFileContents(const QString& path) {
    if (!QFileInfo(path).isFile())
        return SqliteFileContents::Missing;
    sqlite3* raw = nullptr;
    // Read-only: looking must never create, convert or journal anything.
    const int opened =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Wrapped before the result is checked, because sqlite3_open_v2 can hand back a handle even
    // when it fails, and that handle must still be closed.
    const std::unique_ptr<sqlite3, CloseDatabase> db(raw);
    if (opened != SQLITE_OK)
        return SqliteFileContents::Unreadable;
    sqlite3_stmt* rawStatement = nullptr;
    // The table of applied upgrades (t3) or the media table make a catalogue,
    // whatever the letter case SQLite keeps for names.
    const char* sql = "SELECT lower(name) FROM sqlite_master WHERE type = 'table' "
                      "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
    if (sqlite3_prepare_v2(db.get(), sql, -1, &rawStatement, nullptr) != SQLITE_OK)
        return SqliteFileContents::Unreadable;
    const std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(rawStatement);
    bool anyTable = false;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        anyTable = true;
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        const QByteArray table(name ? name : "");
        if (table == "media" || table == "t3")
            return SqliteFileContents::Catalogue;
    }
    // A loop that stopped on anything but SQLITE_DONE hit an error partway, so the table list is
    // incomplete and the file counts as Unreadable rather than Empty or OtherData.
    if (step != SQLITE_DONE)
        return SqliteFileContents::Unreadable;
    return anyTable ? SqliteFileContents::OtherData : SqliteFileContents::Empty;
}

} // namespace QuorvaneSDK
