/*
 * Builds the SQL text of catalogue searches (files, contained files, MP3 tags, files by key) and
 * the statements that fill and probe the SQLite trigram name index. Each criterion becomes an "
 * AND ..." fragment that is empty when the criterion is unset; the fragments follow a WHERE that
 * already drops folder rows, so they can be chained in any order. User text reaches SQL only
 * through literal(), and substring tests only through contains(), which escapes LIKE wildcards.
 * refreshIndex() copies rows above SearchIndexState.LastID into the index and advances that mark,
 * and indexFilter() pairs an index MATCH with "key above the mark", so rows appended since the
 * last refresh are still found.
 */
#include "catalogue/SearchSql.h"

#include "catalogue/FolderRow.h"
#include "engine/Database.h"

#include <cmath>
#include <string>

namespace QuorvaneSDK::SearchSql {

namespace {

// The quoted name of folder rows; every query compares FileName against it so that folder rows
// never come back as results.
const QString kNullFile = QLatin1Char('\'') + folderRowName() + QLatin1Char('\'');

QString literal(const QString& text) {
    // NUL characters are removed before the apostrophes are escaped, and the value is then wrapped
    // in single quotes.
    return QLatin1Char('\'') + Database::CorreggiApice(Database::removeNul(text)) +
           QLatin1Char('\'');
}

// Names one searchable table: its key column, its FTS5 index table (rowid = key) and the table of
// that index's terms.
struct IndexedTable {
    QString table;
    QString key;
    QString index;
    QString terms; // the trigrams of the index, one row each
};

const IndexedTable kFilesIndex{QStringLiteral("Files"), QStringLiteral("IDFile"),
                               QStringLiteral("FilesNameIndex"), QStringLiteral("FilesNameTerms")};
const IndexedTable kContainedIndex{
    QStringLiteral("FilesContained"), QStringLiteral("IDFileContained"),
    QStringLiteral("FilesContainedNameIndex"), QStringLiteral("FilesContainedNameTerms")};

const IndexedTable& indexedTable(const QString& table) {
    // Any table name other than FilesContained maps to the Files entry, including unknown names.
    return table == kContainedIndex.table ? kContainedIndex : kFilesIndex;
}

// Narrows the rows to those whose name may hold every part, through the
// trigram index for rows indexed so far and directly for the rows appended
// after the last refresh. The LIKE conditions still decide.
QString indexFilter(const IndexedTable& t, const NameLookup& lookup, IndexUse index) {
    // No filter at all when the trigram index is off, or when there are parts but none long enough
    // to give a query (lookup.query empty); the LIKE conditions alone then select the rows.
    if (!index.sqliteTrigram || (!lookup.none && lookup.query.isEmpty()))
        return QString();
    const QString column = t.table + QLatin1Char('.') + t.key;
    const QString fresh =
        column + QStringLiteral(" > (SELECT LastID FROM SearchIndexState WHERE TableName = '") +
        t.table + QStringLiteral("')");
    // With lookup.none set, the index takes no part in the filter and only rows above the refresh
    // mark remain.
    if (lookup.none)
        return QStringLiteral(" AND ") + fresh;
    // For example, query "abc" on Files gives AND (Files.IDFile IN (SELECT rowid FROM
    // FilesNameIndex WHERE FilesNameIndex MATCH 'abc') OR Files.IDFile > (SELECT LastID ...)).
    return QStringLiteral(" AND (") + column + QStringLiteral(" IN (SELECT rowid FROM ") + t.index +
           QStringLiteral(" WHERE ") + t.index + QStringLiteral(" MATCH ") + literal(lookup.query) +
           QStringLiteral(") OR ") + fresh + QLatin1Char(')');
}

QString dateColumn(DateType type, bool contained) {
    switch (type) {
    case DateType::CreatedDate:
        return QStringLiteral("FileDateCreated");
    case DateType::AccessedDate:
        return QStringLiteral("FileDateAccessed");
    default:
        // Any other date type selects the modification date, which has a different column name in
        // FilesContained.
        return contained ? QStringLiteral("FileDateLastModified")
                         : QStringLiteral("FileDateModified");
    }
}

QString dateCondition(const CriteriaDate& d, const QString& table, bool contained,
                      SqlSyntax dialect) {
    if (d.IgnoreThis)
        return QString();
    // BETWEEN includes both ends, so a file dated exactly ModifiedFrom or ModifiedTo matches.
    return QStringLiteral(" AND ") + table + QLatin1Char('.') + dateColumn(d.DateType, contained) +
           QStringLiteral(" BETWEEN ") +
           Database::FormattaDataSQLSyntax(d.ModifiedFrom, dialect, false) +
           QStringLiteral(" AND ") + Database::FormattaDataSQLSyntax(d.ModifiedTo, dialect, false);
}

QString sizeCondition(const CriteriaSize& s, const QString& table) {
    if (s.IgnoreThis)
        return QString();
    // Size is in kilobytes: 1.5 becomes 1536 bytes, and 0.0009 becomes 0.9216, truncated to 0. A
    // non-finite product (infinity or NaN) is written as 0.
    const double bytes = std::trunc(s.Size * 1024.0);
    const qint64 whole = std::isfinite(bytes) ? static_cast<qint64>(bytes) : 0;
    return QStringLiteral(" AND ") + table + QStringLiteral(".FileSize ") +
           (s.AtLeast ? QStringLiteral(">= ") : QStringLiteral("<= ")) + QString::number(whole);
}

QString mediumCondition(const Media& m) {
    // A medium id of zero or below means any medium.
    return m.id > 0 ? QStringLiteral(" AND Files.IDMedia = ") + QString::number(m.id) : QString();
}

QString limit(qint32 maxRows) {
    // Zero or a negative row count means no LIMIT clause.
    return maxRows > 0 ? QStringLiteral(" LIMIT ") + QString::number(maxRows) : QString();
}

QStringList firstWords(const QString& words) {
    // Only the first kMaxWords space-separated words take part; the rest are dropped.
    return blankParts(words).mid(0, kMaxWords);
}

// Every part must occur in the column (AND). An empty part, from two spaces in a row, gives LIKE
// '%%', which any non-null value satisfies.
QString nameConditions(const QStringList& parts, const QString& column, SqlSyntax dialect) {
    QString sql;
    for (const QString& part : parts)
        sql += QStringLiteral(" AND ") + contains(column, part, dialect);
    return sql;
}

QString folderCondition(const QString& folderName, SqlSyntax dialect) {
    if (folderName.isEmpty())
        return QString();
    // "/" alone, or a name with two or more slashes such as "/music/", must equal FolderName
    // exactly; "music" or "/music" match as substrings.
    if (isExactFolder(folderName))
        return QStringLiteral(" AND Files.FolderName = ") + literal(folderName);
    return QStringLiteral(" AND ") +
           contains(QStringLiteral("Files.FolderName"), folderName, dialect);
}

// The tag substrings given, on the tag columns of table.
QString tagConditions(const CriteriaMP3& tags, const QString& table, SqlSyntax dialect) {
    const std::pair<const char*, QString> given[] = {
        {".Album", tags.Album}, {".Artist", tags.Artist}, {".Title", tags.Title}};
    QString sql;
    for (const auto& [column, value] : given)
        if (!value.isEmpty())
            sql +=
                QStringLiteral(" AND ") + contains(table + QLatin1String(column), value, dialect);
    return sql;
}

// Decides whether containedConditions adds the tag subquery at all.
bool hasTags(const CriteriaMP3& tags) {
    return !tags.Album.isEmpty() || !tags.Artist.isEmpty() || !tags.Title.isEmpty();
}

QString fileWordsCondition(const QString& words, SqlSyntax dialect) {
    if (words.isEmpty())
        return QString();
    // Unlike the name parts, the words are OR-ed: a file matches when any of its indexed words
    // contains any of the first kMaxWords words.
    QStringList any;
    for (const QString& word : firstWords(words))
        any << contains(QStringLiteral("Words.Word"), word, dialect);
    return QStringLiteral(" AND Files.IDFile IN (SELECT WordsFileIndex.IDFile FROM Words "
                          "INNER JOIN WordsFileIndex ON Words.IDWord = WordsFileIndex.IDWord "
                          "WHERE ") +
           any.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

} // namespace

// An FTS5 query asking for every trigram (three characters in a row) of
// every part: the index keeps no positions, so it cannot be asked for the
// part as a phrase; the rows it names hold all the trigrams, and LIKE then
// keeps those that hold the part. Empty when no part has three characters.
QString trigramQuery(const QStringList& parts) {
    QStringList trigrams;
    for (const QString& part : parts) {
        // Working on UCS-4 code points keeps a character outside the Basic Multilingual Plane
        // whole inside one window instead of splitting its surrogate pair.
        const QList<uint> units = Database::removeNul(part).toUcs4();
        const std::u32string characters(units.begin(), units.end());
        // With a window of three, "abcd" gives "abc" AND "bcd"; a part shorter than the window
        // adds nothing. Double quotes inside a trigram are doubled for the FTS5 string syntax, and
        // a repeated trigram is kept once.
        for (size_t i = 0; i + kMinIndexedLength <= characters.size(); ++i) {
            QString trigram = QString::fromUcs4(characters.data() + i, kMinIndexedLength);
            trigram.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            trigram = QLatin1Char('"') + trigram + QLatin1Char('"');
            if (!trigrams.contains(trigram))
                trigrams << trigram;
        }
    }
    return trigrams.join(QStringLiteral(" AND "));
}

QString escapeLike(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar ch : text) {
        // The backslash itself is escaped too, so that it matches the ESCAPE '\' clause that
        // contains() appends.
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += ch;
    }
    return escaped;
}

QString contains(const QString& column, const QString& text, SqlSyntax dialect) {
    // The SqlServer dialect gets ILIKE and every other dialect LIKE.
    const QString op =
        dialect == SqlSyntax::SqlServer ? QStringLiteral(" ILIKE ") : QStringLiteral(" LIKE ");
    // For example, column Files.FileName and text "50%_off" give Files.FileName LIKE '%50\%\_off%'
    // ESCAPE '\'.
    return column + op + literal(QLatin1Char('%') + escapeLike(text) + QLatin1Char('%')) +
           QStringLiteral(" ESCAPE '\\'");
}

QStringList blankParts(const QString& text) {
    // Splits on every single space, so leading, trailing or doubled spaces leave empty parts.
    return text.split(QLatin1Char(' '));
}

bool isExactFolder(const QString& folderName) {
    // Surrounding blanks are ignored only for the root "/" test; slashes are counted on the
    // untrimmed name.
    return folderName.trimmed() == QLatin1String("/") || folderName.count(QLatin1Char('/')) >= 2;
}

// The name column as the conditions read it: concatenated with nothing, it
// is no longer the indexed expression, and the server walks the keys.
QString nameColumn(const QString& column, bool nameIndex) {
    return nameIndex ? column : QStringLiteral("(") + column + QStringLiteral(" || '')");
}

QString filesConditions(const SearchCriteria& c, SqlSyntax dialect, bool nameIndex) {
    QString sql;
    // The file name is split into blank-separated parts, each required. containedConditions uses
    // the whole name as a single part.
    if (!c.FileName.isEmpty())
        sql += nameConditions(blankParts(c.FileName),
                              nameColumn(QStringLiteral("Files.FileName"), nameIndex), dialect);
    sql += folderCondition(c.FolderName, dialect);
    sql += mediumCondition(c.Media);
    sql += dateCondition(c.Date, QStringLiteral("Files"), false, dialect);
    sql += sizeCondition(c.Size, QStringLiteral("Files"));
    sql += fileWordsCondition(c.WordsContained, dialect);
    return sql;
}

QString containedConditions(const SearchCriteria& c, SqlSyntax dialect, bool nameIndex) {
    QString sql;
    if (!c.FileName.isEmpty())
        sql += nameConditions({c.FileName},
                              nameColumn(QStringLiteral("FilesContained.FileName"), nameIndex),
                              dialect);
    // For contained files the folder is compared for exact equality with FilePath, never as a
    // substring.
    if (!c.FolderName.isEmpty())
        sql += QStringLiteral(" AND FilesContained.FilePath = ") + literal(c.FolderName);
    sql += mediumCondition(c.Media);
    sql += dateCondition(c.Date, QStringLiteral("FilesContained"), true, dialect);
    sql += sizeCondition(c.Size, QStringLiteral("FilesContained"));
    // The tag subquery starts with WHERE 1 = 1 so that each tag condition can be appended with "
    // AND ".
    if (hasTags(c.MP3))
        sql += QStringLiteral(" AND FilesContained.IDFileContained IN (SELECT "
                              "Mp3TagsFileContained.IDFileContained FROM "
                              "Mp3TagsFileContained WHERE 1 = 1") +
               tagConditions(c.MP3, QStringLiteral("Mp3TagsFileContained"), dialect) +
               QStringLiteral(")");
    return sql;
}

QString withinAny(const QString& column, const QList<KeyRange>& ranges) {
    QStringList any;
    for (const KeyRange& r : ranges)
        any << QStringLiteral("(%1 > %2 AND %1 <= %3)").arg(column).arg(r.after).arg(r.upTo);
    return QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString anyRange(const QString& column, const QList<KeyRange>& ranges) {
    // Guards withinAny, which would produce "()" for an empty list.
    return ranges.isEmpty() ? QString() : QStringLiteral(" AND ") + withinAny(column, ranges);
}

QString files(const SearchCriteria& c, SqlSyntax dialect, IndexUse index, const NameLookup& lookup,
              const QString& columns) {
    QString sql = QStringLiteral("SELECT ") + columns +
                  QStringLiteral(" FROM Files INNER JOIN Media ON Files.IDMedia = "
                                 "Media.IDMedia WHERE Files.FileName <> ") +
                  kNullFile + filesConditions(c, dialect) +
                  anyRange(QStringLiteral("Files.IDFile"), lookup.blocks);
    // The index filter concerns names only, so it is skipped when no file name is asked for.
    if (!c.FileName.isEmpty())
        sql += indexFilter(kFilesIndex, lookup, index);
    // IDFile as the last sort key makes the order total, so rows with equal media, folder and name
    // always come in the same order under LIMIT.
    sql += QStringLiteral(" ORDER BY Media.MediaName, Files.FolderName, Files.FileName, "
                          "Files.IDFile");
    return sql + limit(c.MaxRows);
}

QString contained(const SearchCriteriaCompressed& cc, SqlSyntax dialect, IndexUse index,
                  const NameLookup& lookup) {
    const SearchCriteria& c = cc.SearchCriteria;
    // With a parent key of 1 or more, every contained file of that parent is listed and all other
    // criteria, lookup blocks and words are ignored.
    const bool byParent = cc.IDParent >= 1;
    const bool words = !byParent && !c.WordsContained.isEmpty();
    QString sql = QStringLiteral("SELECT FilesContained.*");
    // With words, the join yields one row per contained file and matching word, and MatchedWord
    // names the word of each row.
    if (words)
        sql += QStringLiteral(", Words.Word AS MatchedWord");
    sql += QStringLiteral(" FROM Media INNER JOIN Files ON Media.IDMedia = Files.IDMedia "
                          "INNER JOIN FilesContained ON Files.IDFile = FilesContained.IDFile");
    if (words)
        sql += QStringLiteral(" INNER JOIN WordsFileContainedIndex ON "
                              "FilesContained.IDFileContained = "
                              "WordsFileContainedIndex.IDFileContained INNER JOIN Words ON "
                              "Words.IDWord = WordsFileContainedIndex.IDWord");
    sql += QStringLiteral(" WHERE FilesContained.FileName <> ") + kNullFile;
    if (byParent) {
        sql += QStringLiteral(" AND Files.IDFile = ") + QString::number(cc.IDParent);
    } else {
        sql += containedConditions(c, dialect) +
               anyRange(QStringLiteral("FilesContained.IDFileContained"), lookup.blocks);
        if (!c.FileName.isEmpty())
            sql += indexFilter(kContainedIndex, lookup, index);
        if (words)
            sql +=
                nameConditions(firstWords(c.WordsContained), QStringLiteral("Words.Word"), dialect);
    }
    sql += QStringLiteral(" ORDER BY Media.MediaName, FilesContained.FilePath, Files.FileName, "
                          "FilesContained.FileName, FilesContained.IDFileContained");
    // Orders the several word rows of one contained file.
    if (words)
        sql += QStringLiteral(", Words.IDWord");
    return sql + limit(c.MaxRows);
}

QString mp3(const SearchCriteria& c, SqlSyntax dialect) {
    // Tags of a catalogued file are kept under the file, those of an MP3
    // inside an archive under the entry: such an entry finds its archive,
    // once per matching entry. Files before the archives they might be, on
    // ties of name.
    const QString files =
        QStringLiteral(
            "SELECT Files.*, Media.MediaName AS SortMedia, 0 AS SortKind, "
            "Mp3TagsFile.IDMP3Tag AS SortTag FROM Media INNER JOIN Files ON Media.IDMedia = "
            "Files.IDMedia INNER JOIN Mp3TagsFile ON Files.IDFile = Mp3TagsFile.IDFile WHERE "
            "Files.FileName <> ") +
        kNullFile + tagConditions(c.MP3, QStringLiteral("Mp3TagsFile"), dialect);
    const QString archives =
        QStringLiteral("SELECT Files.*, Media.MediaName AS SortMedia, 1 AS SortKind, "
                       "Mp3TagsFileContained.IDMP3Tag AS SortTag FROM Media INNER JOIN Files ON "
                       "Media.IDMedia = Files.IDMedia INNER JOIN FilesContained ON Files.IDFile = "
                       "FilesContained.IDFile INNER JOIN Mp3TagsFileContained ON "
                       "FilesContained.IDFileContained = Mp3TagsFileContained.IDFileContained "
                       "WHERE Files.FileName <> ") +
        kNullFile + QStringLiteral(" AND FilesContained.FileName <> ") + kNullFile +
        tagConditions(c.MP3, QStringLiteral("Mp3TagsFileContained"), dialect);
    // In the UNION ALL, the ORDER BY names are resolved against the first SELECT's columns.
    // SortKind 0 puts a file's own tag row before archive rows with the same name, and SortTag
    // orders several tags of one file.
    return files + QStringLiteral(" UNION ALL ") + archives +
           QStringLiteral(" ORDER BY SortMedia, FolderName, FileName, IDFile, SortKind, SortTag") +
           limit(c.MaxRows);
}

QString filesByKey(const QList<qint32>& keys) {
    QStringList list;
    list.reserve(keys.size());
    for (qint32 key : keys)
        list << QString::number(key);
    // Sorted by medium and then key, whatever order the keys were given in.
    return QStringLiteral("SELECT * FROM Files WHERE IDFile IN (") + list.join(QLatin1Char(',')) +
           QStringLiteral(") ORDER BY IDMedia, IDFile");
}

QStringList refreshIndex(const QString& table, qint64 top) {
    const IndexedTable& t = indexedTable(table);
    // Each statement reads the table's refresh mark as a subquery, so the mark is not fetched
    // beforehand.
    const QString mark =
        QStringLiteral("(SELECT LastID FROM SearchIndexState WHERE TableName = '") + t.table +
        QStringLiteral("')");
    const QString topText = QString::number(top);
    // The insert must run before the update because it reads the old mark. For example, LastID 500
    // and top 800 index keys 501 to 800 and set the mark to 800. When top is not above the mark,
    // the insert selects nothing, and the "LastID < top" test keeps the mark from moving back.
    return {QStringLiteral("INSERT INTO ") + t.index +
                QStringLiteral(" (rowid, FileName) SELECT ") + t.key + QStringLiteral(", ") +
                indexedName(QStringLiteral("FileName")) + QStringLiteral(" FROM ") + t.table +
                QStringLiteral(" WHERE ") + t.key + QStringLiteral(" > ") + mark +
                QStringLiteral(" AND ") + t.key + QStringLiteral(" <= ") + topText,
            QStringLiteral("UPDATE SearchIndexState SET LastID = ") + topText +
                QStringLiteral(" WHERE TableName = '") + t.table +
                QStringLiteral("' AND LastID < ") + topText};
}

QString indexedName(const QString& column) {
    // Appends two characters of code point 1 to the name; refreshIndex indexes the names in this
    // form.
    return column + QStringLiteral(" || char(1, 1)");
}

bool isShortIndexable(const QString& part) {
    const QString text = Database::removeNul(part);
    // Qualifies only a non-empty part shorter than the index window whose characters are all
    // ASCII, checked after NUL characters are removed.
    if (text.isEmpty() || text.size() >= kMinIndexedLength)
        return false;
    for (const QChar ch : text)
        if (ch.unicode() >= 0x80)
            return false;
    return true;
}

QString termsStartingWith(const QString& table, const QString& part) {
    // The part is lower-cased before it is compared with the stored terms.
    const QString text = literal(Database::removeNul(part).toLower());
    // The upper bound appends two U+10FFFF characters, the highest code point, so that the range
    // covers every term that starts with the part. Fetching kMaxShortTerms + 1 rows lets the
    // caller tell that more than kMaxShortTerms exist.
    return QStringLiteral("SELECT term FROM ") + indexedTable(table).terms +
           QStringLiteral(" WHERE term >= ") + text + QStringLiteral(" AND term <= ") + text +
           QStringLiteral(" || char(1114111, 1114111) ORDER BY term LIMIT ") +
           QString::number(kMaxShortTerms + 1);
}

QString anyTerm(const QStringList& terms) {
    QStringList quoted;
    quoted.reserve(terms.size());
    // Taken by value so that replace() can double the quotes in place; the result is an FTS5 OR
    // group such as ("ab" OR "ac").
    for (QString term : terms)
        quoted << QLatin1Char('"') + term.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                      QLatin1Char('"');
    return QLatin1Char('(') + quoted.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString indexPresent() {
    // Returns a row only when the SearchIndexState table exists, which shows that this database
    // has the index.
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = "
                          "'SearchIndexState'");
}

QString maxKey(const QString& table) {
    const IndexedTable& t = indexedTable(table);
    // On an empty table the single row holds NULL as Highest.
    return QStringLiteral("SELECT Max(") + t.key + QStringLiteral(") AS Highest FROM ") + t.table;
}

} // namespace QuorvaneSDK::SearchSql
