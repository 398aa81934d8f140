#pragma once
// The statements of the searches in key order: the same conditions as the
// searches of SearchSql, the rows in the order of their keys within a key
// range, so that the engine stops after the first rows instead of reading
// and ordering every match. On the SQLite catalogue names are looked up
// through the trigram index in key order (rows not yet indexed are read
// directly) when the caller found a query for it (NameLookup); otherwise
// they are matched on the rows of the range.

#include "catalogue/SearchSql.h"

namespace QuorvaneSDK::SearchSql {

// The lookup of the parts that need no trip to the catalogue: the trigrams
// of every part of three characters or more (parts of one or two
// characters narrow nothing here).
NameLookup longPartsLookup(const QStringList& parts);

// The highest key the trigram index of the table holds (LastID of
// SearchIndexState; column "LastID"). Read before the search: a bound
// given as a number narrows the rows read, a subquery would not.
QString indexedUpTo(const QString& table);

// The name parts the searches match: every blank-separated part for files,
// the whole name for contained files (none without a name).
QStringList fileNameParts(const SearchCriteria& c);
QStringList containedNameParts(const SearchCriteria& c);

// Files (not the archives of entries), at most c.MaxRows when above 0;
// indexed: what indexedUpTo gave; lookup: how the index narrows the names
// (both used with the index only).
QString filesInKeyOrder(const SearchCriteria& c, SqlSyntax dialect, IndexUse index, KeyRange range,
                        qint64 indexed, const NameLookup& lookup);
// Contained files (columns of FilesContained), at most c.MaxRows when above 0.
QString containedInKeyOrder(const SearchCriteria& c, SqlSyntax dialect, IndexUse index,
                            KeyRange range, qint64 indexed, const NameLookup& lookup);

} // namespace QuorvaneSDK::SearchSql
