/*
 * Builds the SQL text of the key-ordered searches over Files and FilesContained; nothing here runs
 * a statement. One routine, inKeyOrder, fills one pattern from a table description, so the two
 * searches differ only in names and joins. It picks one of three shapes: a plain read of the key
 * range, a read of only the rows above the indexed key, or the trigram index in its own order
 * joined with those newer rows. The indexed bound is a number the caller gets by running
 * indexedUpTo first.
 */
#include "catalogue/KeyOrderSql.h"

#include "catalogue/FolderRow.h"
#include "engine/Database.h"

#include <algorithm>

namespace QuorvaneSDK::SearchSql {

namespace {

// The names of one searched table and its trigram index.
struct Searched {
    const char* table;
    const char* key;
    const char* index;
    const char* from;      // the joins from the table to Media
    const char* indexFrom; // the same, driven by the index
};

const Searched kFiles{
    "Files", "IDFile", "FilesNameIndex",
    " FROM Files INNER JOIN Media ON Files.IDMedia = Media.IDMedia",
    " FROM FilesNameIndex INNER JOIN Files ON Files.IDFile = FilesNameIndex.rowid INNER JOIN "
    "Media ON Files.IDMedia = Media.IDMedia"};

const Searched kContained{
    "FilesContained", "IDFileContained", "FilesContainedNameIndex",
    " FROM FilesContained INNER JOIN Files ON Files.IDFile = FilesContained.IDFile INNER JOIN "
    "Media ON Files.IDMedia = Media.IDMedia",
    " FROM FilesContainedNameIndex INNER JOIN FilesContained ON FilesContained.IDFileContained = "
    "FilesContainedNameIndex.rowid INNER JOIN Files ON Files.IDFile = FilesContained.IDFile "
    "INNER JOIN Media ON Files.IDMedia = Media.IDMedia"};

// The lower bound is always written, so an after of 0 still adds "column > 0"; the upper bound
// only when upTo is above 0. Example: Files.IDFile with after 100 and upTo 500 gives " AND
// Files.IDFile > 100 AND Files.IDFile <= 500".
QString rangeOf(const QString& column, KeyRange range) {
    QString sql =
        QStringLiteral(" AND ") + column + QStringLiteral(" > ") + QString::number(range.after);
    if (range.upTo > 0)
        sql +=
            QStringLiteral(" AND ") + column + QStringLiteral(" <= ") + QString::number(range.upTo);
    return sql;
}

QString limitOf(qint32 maxRows) {
    return maxRows > 0 ? QStringLiteral(" LIMIT ") + QString::number(maxRows) : QString();
}

QString inKeyOrder(const Searched& t, const QString& conditions, qint32 maxRows, IndexUse index,
                   KeyRange range, qint64 indexed, const NameLookup& lookup) {
    const QString table = QLatin1String(t.table);
    const QString key = table + QLatin1Char('.') + QLatin1String(t.key);
    const QString where = QStringLiteral(" WHERE ") + table + QStringLiteral(".FileName <> '") +
                          folderRowName() + QLatin1Char('\'') + conditions;
    const QString select = QStringLiteral("SELECT ") + table + QStringLiteral(".*");
    const QString plain = select + QLatin1String(t.from) + where + rangeOf(key, range) +
                          anyRange(key, lookup.blocks) + QStringLiteral(" ORDER BY ") + key +
                          limitOf(maxRows);
    // Without a trigram catalogue, or when the lookup neither rules out every indexed row nor
    // gives a MATCH query, the plain statement is returned.
    const bool useIndex = index.sqliteTrigram && (lookup.none || !lookup.query.isEmpty());
    if (!useIndex)
        return plain;
    // The rows above the indexed ones, bounded by a number: with a subquery
    // as its bound the engine would read the whole range.
    KeyRange fresh = range;
    // Example: after 100 and indexed 5000 read the fresh rows from key 5001; with upTo 3000
    // nothing above the index lies in the range, freshLeft is false and only the indexed part is
    // returned.
    fresh.after = static_cast<qint32>(std::max<qint64>(range.after, indexed));
    const bool freshLeft = range.upTo <= 0 || fresh.after < range.upTo;
    const QString freshRows = select + QLatin1String(t.from) + where + rangeOf(key, fresh) +
                              QStringLiteral(" ORDER BY ") + key + limitOf(maxRows);
    // No indexed row holds the name: only the rows above the index (none
    // when the range ends below them).
    if (lookup.none)
        return freshRows;
    // The index in its own key order, then the rows appended since its
    // last refresh; each part stops at the limit, the union orders the rest.
    const QString indexKey = QLatin1String(t.index) + QStringLiteral(".rowid");
    const QString fromIndex = select + QLatin1String(t.indexFrom) + where +
                              QStringLiteral(" AND ") + QLatin1String(t.index) +
                              QStringLiteral(" MATCH '") + Database::CorreggiApice(lookup.query) +
                              QLatin1Char('\'') + rangeOf(indexKey, range) +
                              QStringLiteral(" ORDER BY ") + indexKey + limitOf(maxRows);
    if (!freshLeft)
        return fromIndex;
    // UNION ALL removes no duplicates and needs none, since fresh keys are above indexed. The
    // outer ORDER BY names the bare key because the subqueries are known only as Indexed and
    // Fresh. With MaxRows 50 each part gives at most 50 rows and the outer LIMIT keeps the 50
    // lowest keys.
    return QStringLiteral("SELECT * FROM (") + fromIndex +
           QStringLiteral(") AS Indexed UNION ALL SELECT * FROM (") + freshRows +
           QStringLiteral(") AS Fresh ORDER BY ") + QLatin1String(t.key) + limitOf(maxRows);
}

} // namespace

// Only the query text: the caller runs it and passes the number it returns as indexed.
QString indexedUpTo(const QString& table) {
    return QStringLiteral("SELECT LastID FROM SearchIndexState WHERE TableName = '") + table +
           QLatin1Char('\'');
}

NameLookup longPartsLookup(const QStringList& parts) {
    return {trigramQuery(parts), false, {}};
}

QStringList fileNameParts(const SearchCriteria& c) {
    return c.FileName.isEmpty() ? QStringList() : blankParts(c.FileName);
}

// A name such as "old photos" stays one part here, while fileNameParts hands it to blankParts.
QStringList containedNameParts(const SearchCriteria& c) {
    return c.FileName.isEmpty() ? QStringList() : QStringList{c.FileName};
}

QString filesInKeyOrder(const SearchCriteria& c, SqlSyntax dialect, IndexUse index, KeyRange range,
                        qint64 indexed, const NameLookup& lookup) {
    return inKeyOrder(kFiles, filesConditions(c, dialect, index.serverNameIndex), c.MaxRows, index,
                      range, indexed, lookup);
}

QString containedInKeyOrder(const SearchCriteria& c, SqlSyntax dialect, IndexUse index,
                            KeyRange range, qint64 indexed, const NameLookup& lookup) {
    return inKeyOrder(kContained, containedConditions(c, dialect, index.serverNameIndex), c.MaxRows,
                      index, range, indexed, lookup);
}

} // namespace QuorvaneSDK::SearchSql
