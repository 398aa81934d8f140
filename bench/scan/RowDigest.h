#pragma once
// What a catalogue run stored, reduced to one digest per run kind, so that a
// benchmark run can tell whether the rows are the same as those an earlier
// build stored from the same tree (kept in the data folder).
//
// Every row of the file, contained-file, word, link, MP3 tag and preview
// tables, in key order, every column but those that change between two runs
// over an unchanged tree: the access dates (reading a file may move them)
// and the dates of folder rows (the time of the run). The medium's own row
// (its code and free space differ) is left out.

#include <QString>

namespace QuorvaneBench {

struct PgServer;

struct RowDigest {
    QString digest; // hex; empty when the catalogue could not be read
    long rows = 0;
    QString failure;
};

RowDigest sqliteRowDigest(const QString& catalogueFile);
RowDigest postgresRowDigest(const PgServer& server, const QString& database);

// Compares `now` with the digest kept in `file` (written when there is none
// yet) and says how they compare, in a few words.
QString compareWithKept(const QString& file, const RowDigest& now);

} // namespace QuorvaneBench
