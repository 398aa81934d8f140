#pragma once
// What a catalogue run cannot beat, measured on the same tree: a bare walk
// with a stat of every entry, and that walk plus one prepared SQLite insert
// per entry (same columns as the catalogue's file table) in one transaction.

#include <string>

namespace QuorvaneBench {

struct WalkCount {
    long files = 0;
    long folders = 0;
};

// Baseline A: openat/readdir/fstatat, depth first.
WalkCount rawWalk(const std::string& root);

// Baseline B: A plus an INSERT per entry into a fresh SQLite file at
// `database`. Returns the entries written.
WalkCount walkIntoSqlite(const std::string& root, const std::string& database);

} // namespace QuorvaneBench
