#pragma once
// Every statement of the three searches and of the name index, built from
// a criteria record. User text is matched literally: "%", "_" and "\" are
// escaped, apostrophes doubled, NUL characters removed. SQLite LIKE and
// PostgreSQL ILIKE on COLLATE "C" columns fold ASCII letters only, so both
// engines find the same rows; the ORDER BY ends on the key so that ties
// come back in the same order too.

#include "foundation/Enums.h"
#include "foundation/Records.h"

#include <QString>
#include <QStringList>

namespace QuorvaneSDK::SearchSql {

// How a statement may narrow name matches through the trigram index of
// the SQLite catalogue (FTS5). PostgreSQL needs nothing here: its GIN index
// serves ILIKE by itself, and short texts are narrowed by NameLookup.
// serverNameIndex false: the name conditions are written so that the
// PostgreSQL server cannot take its name index, and so walks the key index.
struct IndexUse {
    bool sqliteTrigram = false;
    bool serverNameIndex = true;
};

// A PostgreSQL key range no wider than this is read by walking the key
// index: the walk reads at most this many rows and stops at the limit,
// while the name index first fetches every matching row of the whole
// table and then orders them (seconds for a common text at 10,000,000
// files, where the server's estimate of the matches is far too low).
constexpr qint32 kServerKeyWalk = 262144;

// Keys above `after`, and up to `upTo` when it is above 0.
struct KeyRange {
    qint32 after = 0;
    qint32 upTo = 0;
};

// What the index says about the name parts of a search: query is an FTS5
// query naming every indexed row of the SQLite catalogue that may match
// (the LIKE conditions still decide); empty: the index cannot narrow the
// rows. none: no indexed row matches (only the rows above the SQLite index
// are read; none at all on PostgreSQL). blocks (PostgreSQL): when not
// empty, the only key ranges whose names may match.
struct NameLookup {
    QString query;
    bool none = false;
    QList<KeyRange> blocks;
};

// The shortest substring the trigram index can look up.
constexpr int kMinIndexedLength = 3;
// Words conditions use the first ten words.
constexpr int kMaxWords = 10;

// "col LIKE '%text%' ESCAPE '\'" (ILIKE on PostgreSQL).
QString contains(const QString& column, const QString& text, SqlSyntax dialect);
// The text with the LIKE wildcards and the escape character escaped.
QString escapeLike(const QString& text);

// The parts of a text split at every single blank (empty parts kept).
QStringList blankParts(const QString& text);
// Whether a folder criterion means one folder exactly (the root "/" or a
// path with two or more separators) rather than a substring of the path.
bool isExactFolder(const QString& folderName);

// An FTS5 query asking for every trigram of every part (the rows it names
// hold them all; LIKE decides). Empty when no part has three characters.
QString trigramQuery(const QStringList& parts);

// The conditions of a file search after the folder-row exclusion, each
// starting with " AND " (no index narrowing). nameIndex false: the server
// cannot serve the name conditions from its name index (see IndexUse).
QString filesConditions(const SearchCriteria& c, SqlSyntax dialect, bool nameIndex = true);
// The same for contained files: the whole name as one part, the folder
// inside the archive exactly, medium, dates, sizes, MP3 tags (not words).
QString containedConditions(const SearchCriteria& c, SqlSyntax dialect, bool nameIndex = true);

// The ordered searches; lookup: how the index narrows the name parts (see
// NameLookup; the caller asks for it).
// columns: the select list ("Files.*" unless a reader wants them by place).
QString files(const SearchCriteria& c, SqlSyntax dialect, IndexUse index, const NameLookup& lookup,
              const QString& columns = QStringLiteral("Files.*"));
QString contained(const SearchCriteriaCompressed& c, SqlSyntax dialect, IndexUse index,
                  const NameLookup& lookup);
// The condition that column lies within one of the ranges (each bounded on
// both sides), in parentheses.
QString withinAny(const QString& column, const QList<KeyRange>& ranges);
// " AND " and that condition; nothing for no range.
QString anyRange(const QString& column, const QList<KeyRange>& ranges);
// Files by their own tags and archives by the tags of their entries.
QString mp3(const SearchCriteria& c, SqlSyntax dialect);
// The Files rows of the given keys (a batch of archive files).
QString filesByKey(const QList<qint32>& keys);

// --- the SQLite name index (its tables come from the numbered scripts) ---
// The value the index holds for a name column: the name and two characters
// 0x01, so that a text of one or two characters starts a trigram wherever
// it occurs (at the end of a name too).
QString indexedName(const QString& column);
// More trigrams than this for a short text: it is common, reading the
// names finds it sooner than the index.
constexpr int kMaxShortTerms = 128;
// Whether a text of one or two ASCII characters, looked up through the
// trigrams that begin with it (the index folds more than ASCII letters, so
// other short texts are matched on the names).
bool isShortIndexable(const QString& part);
// The trigrams of the index of table that begin with the short part, in
// ASCII lower case (column "term"), at most kMaxShortTerms + 1.
QString termsStartingWith(const QString& table, const QString& part);
// The FTS5 query asking for any of the terms, in parentheses.
QString anyTerm(const QStringList& terms);
// Adds the rows appended since the last refresh, up to key `top`, and moves
// the mark there.
QStringList refreshIndex(const QString& table, qint64 top);
// A row when the index tables are there.
QString indexPresent();
// The highest key of a table (column "Highest").
QString maxKey(const QString& table);

} // namespace QuorvaneSDK::SearchSql
