#pragma once
// The statements of the searches in key order: the same conditions as the
// searches of SearchSql, the rows in the order of their keys within a key
// range, so that the engine stops after the first rows instead of reading
// and ordering every match. On the SQLite catalogue a name of three
// characters or more is looked up through the trigram index in key order
// (rows not yet indexed are read directly); a shorter one is matched on
// the rows of the range only.

#include "catalogue/SearchSql.h"

namespace QuorvaneSDK::SearchSql {

// Keys above `after`, and up to `upTo` when it is above 0.
struct KeyRange {
    qint32 after = 0;
    qint32 upTo = 0;
};

// The highest key the trigram index of the table holds (LastID of
// SearchIndexState; column "LastID"). Read before the search: a bound
// given as a number narrows the rows read, a subquery would not.
QString indexedUpTo(const QString& table);

// Files (not the archives of entries), at most c.MaxRows when above 0;
// indexed: what indexedUpTo gave (used with the index only).
QString filesInKeyOrder(const SearchCriteria& c, SqlSyntax dialect, IndexUse index, KeyRange range,
                        qint64 indexed = 0);
// Contained files (columns of FilesContained), at most c.MaxRows when above 0.
QString containedInKeyOrder(const SearchCriteria& c, SqlSyntax dialect, IndexUse index,
                            KeyRange range, qint64 indexed = 0);

} // namespace QuorvaneSDK::SearchSql
