#pragma once
// The summary of the names of a PostgreSQL catalogue that lets a text of
// one or two characters read only the blocks of keys whose names may hold
// it (tables NamePieces and NameBlocksStale, kept by the server's triggers
// on every insert and rename). The trigram index serves longer texts.

#include "catalogue/SearchSql.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace QuorvaneSDK {

class Database;

class NameBlocks {
public:
    // Keys per block: a block is key >> kKeyBits, as the triggers write it.
    static constexpr int kKeyBits = 10;
    // More candidate blocks than this: the names are read in key order
    // instead, where the first rows come soonest.
    static constexpr int kMaxCandidates = 256;

    explicit NameBlocks(Database& db) : m_db(db) {}

    // Whether the catalogue has the summary (a PostgreSQL catalogue
    // upgraded far enough) and the user may read it (forRefresh: also
    // write it). Without it the names are read as before.
    bool present(bool forRefresh = false);
    // The parts a lookup can narrow: one or two characters.
    static QStringList shortParts(const QStringList& parts);
    // The key ranges of table whose names may hold every one of the short
    // parts, in key order; an empty list when no name holds them; nullopt
    // when more than kMaxCandidates blocks may.
    std::optional<QList<SearchSql::KeyRange>> candidates(const QString& table,
                                                         const QStringList& shortParts);
    // Summarises the marked blocks of table and removes the marks it read,
    // in one transaction. False when a statement failed (reported; the
    // marks stay and the blocks are read as before).
    bool refresh(const QString& table);

    // The pieces of a name or a text as the summary holds them: each
    // character and each pair of adjacent characters, ASCII letters in
    // lower case.
    static QStringList piecesOf(const QString& text);

private:
    Database& m_db;
};

} // namespace QuorvaneSDK
