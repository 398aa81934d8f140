#pragma once
// Files held more than once across media, files of a medium held nowhere
// else, and the rows of one medium for comparisons. Failures are reported
// by the database layer; reads then give nothing.
//
// Two files are copies of each other when their checksums are equal; when
// one of them has no checksum, when name, size and modification time are
// equal ("same name and size" is the weakest guess, shown as such). Two
// files whose checksums both exist and differ are never copies. Empty files
// and folder rows are left out.
//
// Each copy is explained once, by its strongest confidence: a weaker group
// shows the copies that a stronger group already holds together by one of
// them (the first by medium, folder and name), and is left out when that
// leaves a single copy. Three copies A, B (equal checksums) and C (no
// checksum, same name, size and date) give "same content: A, B" and "same
// name, size and date: A, C"; the space held twice is counted once.

#include "catalogue/CopyRow.h"

#include <optional>

namespace QuorvaneSDK {

class Database;

// How "unique" finds the copies of a medium's files: one statement that
// looks up each file's keys (cheap for a small medium), or every row of the
// catalogue read once and matched in memory (cheaper once the medium holds
// a good part of the catalogue). Automatic picks by the medium's share.
enum class UniqueMethod { Automatic, Query, Passes };

class DuplicateStore {
public:
    explicit DuplicateStore(Database& db) : m_db(db) {}

    // Groups, the most space held twice first.
    std::optional<QList<DuplicateGroup>> duplicates(const DuplicateFilter& filter);
    // The files of medium IDMedia that no other medium holds; every method
    // gives the same answer.
    std::optional<UniqueFiles> unique(qint32 IDMedia,
                                      UniqueMethod method = UniqueMethod::Automatic);
    // Every file of a medium (folder rows left out), by folder and name.
    std::optional<QList<CopyRow>> files(qint32 IDMedia);

private:
    bool read(const QString& sql, const QString& routine, QList<CopyRow>& out);
    std::optional<UniqueFiles> uniqueByQuery(qint32 IDMedia);
    UniqueMethod pick(qint32 IDMedia);

    Database& m_db;
};

// The groups the candidate rows form (rows sharing a checksum, or, with
// byName, name and size), strongest first, then the most space held twice
// first; exposed for tests of the rules.
QList<DuplicateGroup> groupCopies(const QList<CopyRow>& candidates, bool byName = true);

} // namespace QuorvaneSDK
