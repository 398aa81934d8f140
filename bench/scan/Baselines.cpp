/*
 * Measures the two floors for a scan of a tree: a bare depth-first walk that stats every entry,
 * and the same walk feeding one prepared SQLite insert per entry into a fresh database file. Both
 * go through walkFrom, which opens the root and passes each entry's folder path, name and stat
 * result to an optional callback. The SQLite variant creates the table, prepares the insert and
 * begins a transaction before the walk, then commits, finalizes and closes after it.
 */
#include "Baselines.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorvaneBench {
namespace {

using EntryFn =
    std::function<void(const std::string& folder, const char* name, const struct stat& facts)>;

// Takes ownership of dirFd: closedir releases it, or it is closed here when fdopendir fails. Each
// directory that opens counts once in folders, the root included. Every other entry that stats
// counts as a file, symlinks among them.
void walk(int dirFd, const std::string& folder, WalkCount& count, const EntryFn& onEntry) {
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return;
    }
    ++count.folders;
    while (struct dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        // Only "." and ".." are skipped; other dot names such as ".hidden" are walked.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        struct stat facts;
        // AT_SYMLINK_NOFOLLOW stats a link itself, so a link to a folder is not S_ISDIR and is
        // never descended into. An entry whose stat fails is dropped without a count.
        if (fstatat(dirfd(dir), name, &facts, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // rawWalk passes an empty function, so there only the stat is paid.
        if (onEntry)
            onEntry(folder, name, facts);
        if (S_ISDIR(facts.st_mode)) {
            const int sub = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            // The root's folder path is "/" and each level adds its name plus '/', so an entry
            // inside root/a/b is reported with folder "/a/b/".
            if (sub >= 0)
                walk(sub, folder + name + '/', count, onEntry);
        } else {
            ++count.files;
        }
    }
    closedir(dir);
}

WalkCount walkFrom(const std::string& root, const EntryFn& onEntry) {
    WalkCount count;
    const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        walk(fd, "/", count, onEntry);
    return count;
}

// Writes only the last two decimal digits, with no terminator; the year 2024 goes out as
// twoDigits(20) followed by twoDigits(24).
void twoDigits(char* out, int value) {
    out[0] = char('0' + value / 10 % 10);
    out[1] = char('0' + value % 10);
}

// "yyyy-MM-dd HH:mm:ss" in local time, as the catalogue stores dates (by
// hand: snprintf would cost more than the insert).
void formatDate(time_t t, char* out) {
    // Fills exactly 19 chars and no NUL, which is why the binds pass a length of 19. tm_year
    // counts from 1900 and tm_mon from 0, hence the adjustments.
    struct tm parts;
    localtime_r(&t, &parts);
    const int year = parts.tm_year + 1900;
    twoDigits(out, year / 100);
    twoDigits(out + 2, year % 100);
    out[4] = '-';
    twoDigits(out + 5, parts.tm_mon + 1);
    out[7] = '-';
    twoDigits(out + 8, parts.tm_mday);
    out[10] = ' ';
    twoDigits(out + 11, parts.tm_hour);
    out[13] = ':';
    twoDigits(out + 14, parts.tm_min);
    out[16] = ':';
    twoDigits(out + 17, parts.tm_sec);
}

const char* const kSchema =
    "CREATE TABLE Files (IDFile INTEGER PRIMARY KEY AUTOINCREMENT, IDMedia INTEGER NOT NULL, "
    "FolderName TEXT, FileName TEXT, FileExtension TEXT, FileSize BIGINT, FileDateCreated TEXT, "
    "FileDateAccessed TEXT, FileDateModified TEXT, FileProperties TEXT, FileDescription TEXT, "
    "OptionalDescription TEXT, Flag SMALLINT, FileEan13 TEXT)";
const char* const kInsert =
    "INSERT INTO Files (IDMedia, FolderName, FileName, FileExtension, FileSize, FileDateCreated, "
    "FileDateAccessed, FileDateModified, FileProperties, FileDescription, OptionalDescription, "
    "Flag) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)";

} // namespace

WalkCount rawWalk(const std::string& root) {
    return walkFrom(root, {});
}

WalkCount walkIntoSqlite(const std::string& root, const std::string& database) {
    std::remove(database.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return {};
    }
    sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, kInsert, -1, &insert, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    const WalkCount count =
        walkFrom(root, [insert](const std::string& folder, const char* name, const struct stat& s) {
            const char* dot = std::strrchr(name, '.');
            char created[19], accessed[19], modified[19];
            formatDate(s.st_ctime, created);
            formatDate(s.st_atime, accessed);
            formatDate(s.st_mtime, modified);
            // Every row goes to medium 1; FileEan13 is not in the insert list and keeps its
            // default.
            sqlite3_bind_int(insert, 1, 1);
            sqlite3_bind_text(insert, 2, folder.c_str(), int(folder.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, name, -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, dot ? dot + 1 : "", -1, SQLITE_STATIC);
            sqlite3_bind_int64(insert, 5, s.st_size);
            sqlite3_bind_text(insert, 6, created, 19, SQLITE_STATIC);
            sqlite3_bind_text(insert, 7, accessed, 19, SQLITE_STATIC);
            sqlite3_bind_text(insert, 8, modified, 19, SQLITE_STATIC);
            sqlite3_bind_text(insert, 9, S_ISDIR(s.st_mode) ? "D" : "A", 1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 10, "", 0, SQLITE_STATIC);
            sqlite3_bind_text(insert, 11, "", 0, SQLITE_STATIC);
            sqlite3_bind_int(insert, 12, 0);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        });
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return count;
}

} // namespace QuorvaneBench
