/*
 * Runs the catalogue searches. Each public search trims the name, decides through indexUse or
 * keyOrderUse how the indexes may be used, and asks nameLookup how the name parts narrow the rows.
 * It skips the statement when nothingMatches, then builds records through FileStore or
 * ContainedFileStore. Archive entries get their parent files from loadParents, which reads parents
 * in batches and shares one PlainMedia across the rows. nameLookup takes blocksLookup for the
 * SqlServer dialect and trigram terms otherwise. termsStartingWith caches those terms under a
 * stamp of the connection's change counters. refresh_SearchIndex brings both kinds of index up to
 * date.
 */
#include "catalogue/SearchStore.h"

#include "catalogue/CatalogueSql.h"
#include "catalogue/ContainedFileStore.h"
#include "catalogue/FileStore.h"
#include "catalogue/KeyOrderSql.h"
#include "catalogue/NameBlocks.h"
#include "catalogue/SearchSql.h"
#include "engine/BatchScope.h"

#include <QHash>

namespace QuorvaneSDK {

using namespace CatalogueSql;

namespace {

// Archive keys per statement when reading the archives of contained files.
constexpr qsizetype kKeysPerBatch = 500;
// Short texts whose trigrams are kept between two statements.
constexpr qsizetype kMaxCachedParts = 256;

// The SQLite index is used when its tables are there: a catalogue whose
// upgrade stopped before them is still searched, by plain scan.
SearchSql::IndexUse indexUse(Database& db, bool enabled) {
    SearchSql::IndexUse use;
    // Anything other than an enabled Access2000 catalogue keeps the defaults: no trigram use, and
    // serverNameIndex true.
    if (!enabled || dialect(db) != SqlSyntax::Access2000)
        return use;
    // A missing recordset counts as no index, the same as an empty one.
    const std::optional<Recordset> rs =
        db.get_Recordset(SearchSql::indexPresent(), QStringLiteral("QuorvaneSDK.search"), true);
    use.sqliteTrigram = rs && rs->RecordCount() > 0;
    return use;
}

// On PostgreSQL a narrow key range walks the key index (see kServerKeyWalk).
SearchSql::IndexUse keyOrderUse(Database& db, bool enabled, qint32 after, qint32 upTo) {
    SearchSql::IndexUse use = indexUse(db, enabled);
    // Computed in 64 bits so the difference of two qint32 keys cannot overflow. Example: after
    // 1000, upTo 200000 gives a width of 199000, which is at most 262144, so serverNameIndex is
    // false and the key index is walked. upTo 0 has no upper bound and keeps the name index. Other
    // dialects always keep true.
    use.serverNameIndex = dialect(db) != SqlSyntax::SqlServer || upTo <= 0 ||
                          qint64(upTo) - after > SearchSql::kServerKeyWalk;
    return use;
}

// The highest key the index holds for table (0 without the index).
qint64 indexedUpTo(Database& db, SearchSql::IndexUse use, const QString& table) {
    // Without the trigram index, nothing counts as indexed and no statement is run.
    if (!use.sqliteTrigram)
        return 0;
    Recordset rs = query(db, SearchSql::indexedUpTo(table), QStringLiteral("QuorvaneSDK.search"));
    // An empty result counts as nothing indexed.
    return rs.RecordCount() > 0 ? rs.toLongLong(QStringLiteral("LastID")) : 0;
}

} // namespace

SearchStore::SearchStore(Database& db, FileStore& files, ContainedFileStore& contained)
    : m_db(db), m_files(files), m_contained(contained) {
}

QList<FileQuorvane> SearchStore::search(SearchCriteria& MyCriteria, bool SearchInCompressed,
                                        bool SearchInMP3) {
    // Trimmed in place: the caller's criteria keep the trimmed name, and the archive search below
    // copies it.
    MyCriteria.FileName = MyCriteria.FileName.trimmed();
    if (SearchInMP3)
        return search_MP3(MyCriteria);
    const SearchSql::IndexUse use = indexUse(m_db, m_indexEnabled);
    const SearchSql::NameLookup lookup =
        nameLookup(QStringLiteral("Files"), SearchSql::fileNameParts(MyCriteria), use);
    QList<FileQuorvane> result;
    // When the lookup proves that no file matches, the file statement is skipped, but the archive
    // search below still runs.
    if (!nothingMatches(lookup))
        result = filesOf(SearchSql::files(MyCriteria, dialect(m_db), use, lookup),
                         QStringLiteral("QuorvaneSDK.search"));
    if (!SearchInCompressed)
        return result;
    // A limit the files filled leaves no room for archives: the remaining
    // limit would be 0, which means "no limit" to the archive search.
    const qint32 limit = MyCriteria.MaxRows;
    if (limit > 0 && result.size() >= limit)
        return result;
    SearchCriteriaCompressed archives;
    archives.IDParent = 0;
    archives.SearchCriteria = MyCriteria;
    // Example: MaxRows 100 with 60 files found leaves 40 for archives. MaxRows 0 stays 0, so
    // neither search has a limit.
    archives.SearchCriteria.MaxRows = limit > 0 ? limit - static_cast<qint32>(result.size()) : 0;
    // The files were not filtered by tags, so their archives are not either.
    archives.SearchCriteria.MP3 = CriteriaMP3{};
    // Each matching entry adds its archive once.
    for (const FileQuorvaneCompressed& entry : search_Compressed(archives, true))
        result.append(entry.ParentFile);
    return result;
}

qsizetype SearchStore::searchEach(SearchCriteria& MyCriteria, bool SearchInCompressed,
                                  bool SearchInMP3,
                                  const std::function<void(const FileQuorvane&)>& file) {
    // Follows search step for step, but hands each row to the callback instead of gathering a
    // list.
    MyCriteria.FileName = MyCriteria.FileName.trimmed();
    qsizetype count = 0;
    if (SearchInMP3) {
        for (const FileQuorvane& f : search_MP3(MyCriteria)) {
            file(f);
            ++count;
        }
        return count;
    }
    const SearchSql::IndexUse use = indexUse(m_db, m_indexEnabled);
    const SearchSql::NameLookup lookup =
        nameLookup(QStringLiteral("Files"), SearchSql::fileNameParts(MyCriteria), use);
    // One PlainMedia is shared by every streamed row of this call.
    FileStore::PlainMedia media;
    if (!nothingMatches(lookup))
        m_files.readStreamed(
            SearchSql::files(MyCriteria, dialect(m_db), use, lookup, m_files.streamedColumns()),
            QStringLiteral("QuorvaneSDK.search"), media, [&](const FileQuorvane& f) {
                // The count goes up before the callback runs, so it includes a row even if the
                // callback throws.
                ++count;
                file(f);
            });
    const qint32 limit = MyCriteria.MaxRows;
    if (!SearchInCompressed || (limit > 0 && count >= limit))
        return count;
    SearchCriteriaCompressed archives;
    archives.IDParent = 0;
    archives.SearchCriteria = MyCriteria;
    // Same arithmetic as in search: the remaining limit, or 0 for no limit.
    archives.SearchCriteria.MaxRows = limit > 0 ? limit - static_cast<qint32>(count) : 0;
    archives.SearchCriteria.MP3 = CriteriaMP3{};
    for (const FileQuorvaneCompressed& entry : search_Compressed(archives, true)) {
        file(entry.ParentFile);
        ++count;
    }
    return count;
}

QList<FileQuorvaneCompressed> SearchStore::search_Compressed(SearchCriteriaCompressed& MyCriteria,
                                                             bool LoadParentFile) {
    // IDParent 1 or above lists one archive's entries. The default lookup has an empty query and
    // none false, so the statement runs without narrowing.
    const SearchSql::IndexUse use = indexUse(m_db, m_indexEnabled);
    const SearchSql::NameLookup lookup =
        MyCriteria.IDParent >= 1
            ? SearchSql::NameLookup{}
            : nameLookup(QStringLiteral("FilesContained"),
                         SearchSql::containedNameParts(MyCriteria.SearchCriteria), use);
    if (nothingMatches(lookup))
        return {};
    Recordset rs = query(m_db, SearchSql::contained(MyCriteria, dialect(m_db), use, lookup),
                         QStringLiteral("QuorvaneSDK.search_Compressed"));
    QList<FileQuorvaneCompressed> result;
    // Reserves RecordCount entries up front, so one append per row follows.
    result.reserve(rs.RecordCount());
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        result.append(m_contained.entryRecord(rs));
    // Parents are read in batches after all entries are built, rather than one query per entry.
    if (LoadParentFile)
        loadParents(result);
    return result;
}

QList<FileQuorvane> SearchStore::search_MP3(SearchCriteria& MyCriteria) {
    // Runs without any name lookup. When reached through search the name is already trimmed; when
    // called directly it is used as given.
    return filesOf(SearchSql::mp3(MyCriteria, dialect(m_db)),
                   QStringLiteral("QuorvaneSDK.search_MP3"));
}

QList<FileQuorvane> SearchStore::searchInKeyOrder(SearchCriteria& MyCriteria, qint32 after,
                                                  qint32 upTo) {
    MyCriteria.FileName = MyCriteria.FileName.trimmed();
    // The index use also depends on how wide the key range is.
    const SearchSql::IndexUse use = keyOrderUse(m_db, m_indexEnabled, after, upTo);
    const QString table = QStringLiteral("Files");
    const SearchSql::NameLookup lookup =
        nameLookup(table, SearchSql::fileNameParts(MyCriteria), use);
    if (nothingMatches(lookup))
        return {};
    // The highest key the trigram index holds is read before the statement is built and passed
    // into it.
    Recordset rs = query(m_db,
                         SearchSql::filesInKeyOrder(MyCriteria, dialect(m_db), use, {after, upTo},
                                                    indexedUpTo(m_db, use, table), lookup),
                         QStringLiteral("QuorvaneSDK.search_InKeyOrder"));
    FileStore::PlainMedia media;
    QList<FileQuorvane> files;
    files.reserve(rs.RecordCount());
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        files.append(m_files.fileFromRow(rs, media));
    return files;
}

QList<FileQuorvaneCompressed> SearchStore::searchCompressedInKeyOrder(SearchCriteria& MyCriteria,
                                                                      qint32 after, qint32 upTo) {
    MyCriteria.FileName = MyCriteria.FileName.trimmed();
    const SearchSql::IndexUse use = keyOrderUse(m_db, m_indexEnabled, after, upTo);
    const QString table = QStringLiteral("FilesContained");
    const SearchSql::NameLookup lookup =
        nameLookup(table, SearchSql::containedNameParts(MyCriteria), use);
    if (nothingMatches(lookup))
        return {};
    Recordset rs =
        query(m_db,
              SearchSql::containedInKeyOrder(MyCriteria, dialect(m_db), use, {after, upTo},
                                             indexedUpTo(m_db, use, table), lookup),
              QStringLiteral("QuorvaneSDK.search_CompressedInKeyOrder"));
    QList<FileQuorvaneCompressed> result;
    result.reserve(rs.RecordCount());
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        result.append(m_contained.entryRecord(rs));
    FileStore::PlainMedia media;
    // The media read for the parents come from a PlainMedia local to this call.
    loadParents(result, &media);
    return result;
}

bool SearchStore::nothingMatches(const SearchSql::NameLookup& lookup) const {
    // On SQLite the rows above the index are still read.
    return lookup.none && dialect(m_db) == SqlSyntax::SqlServer;
}

SearchSql::NameLookup SearchStore::nameLookup(const QString& table, const QStringList& parts,
                                              SearchSql::IndexUse use) {
    // The SqlServer dialect narrows by key blocks instead of trigrams. Without the trigram index,
    // the empty lookup leaves LIKE to scan every row.
    if (dialect(m_db) == SqlSyntax::SqlServer)
        return blocksLookup(table, parts);
    if (!use.sqliteTrigram)
        return {};
    // Trigram query of the parts with three or more characters. It is empty when there are none.
    const SearchSql::NameLookup long_ = SearchSql::longPartsLookup(parts);
    QStringList groups;
    if (!long_.query.isEmpty())
        groups << long_.query;
    for (const QString& part : parts) {
        if (!SearchSql::isShortIndexable(part))
            continue;
        const QStringList terms = termsStartingWith(table, part);
        // No indexed term starts with this part, so no indexed row contains it; this relies on the
        // 0x01 padding of indexed names. The lookup ends at once with none set.
        if (terms.isEmpty())
            return {QString(), true, {}};
        // The statement returns at most kMaxShortTerms + 1 terms. At that count the part adds no
        // group, and its LIKE condition alone decides.
        if (terms.size() <= SearchSql::kMaxShortTerms)
            groups << SearchSql::anyTerm(terms);
    }
    // A row must hold every long trigram and, for each short part, at least one of its terms.
    // Example: parts "ab" and "report" give the long query AND the parenthesised terms of "ab". No
    // groups give an empty query, meaning no narrowing.
    return {groups.join(QStringLiteral(" AND ")), false, {}};
}

SearchSql::NameLookup SearchStore::blocksLookup(const QString& table, const QStringList& parts) {
    // With the index disabled nothing is narrowed, the same as on SQLite.
    if (!m_indexEnabled)
        return {};
    // Only the short parts are looked up in the summary; the GIN index serves the longer ones.
    const QStringList shortParts = NameBlocks::shortParts(parts);
    if (shortParts.isEmpty())
        return {};
    NameBlocks summary(m_db);
    if (!summary.present())
        return {};
    // nullopt means the summary cannot narrow; an empty list means no block can match; otherwise
    // those blocks bound the keys.
    const std::optional<QList<SearchSql::KeyRange>> ranges = summary.candidates(table, shortParts);
    if (!ranges)
        return {};
    if (ranges->isEmpty())
        return {QString(), true, {}};
    return {QString(), false, *ranges};
}

QStringList SearchStore::termsStartingWith(const QString& table, const QString& part) {
    // The terms change only when a statement changes the catalogue: on this
    // connection (total_changes) or committed by another (data_version).
    Recordset stamp = query(m_db,
                            QStringLiteral("SELECT (SELECT data_version FROM pragma_data_version) "
                                           "AS Version, total_changes() AS Changes"),
                            QStringLiteral("QuorvaneSDK.search_InKeyOrder"));
    const QString now = stamp.text(QStringLiteral("Version")) + QLatin1Char('/') +
                        stamp.text(QStringLiteral("Changes"));
    // The cache is emptied only when it already holds more than kMaxCachedParts entries, so it can
    // reach kMaxCachedParts + 1 entries.
    if (now != m_termsStamp || m_terms.size() > kMaxCachedParts) {
        m_terms.clear();
        m_termsStamp = now;
    }
    // Lower-cased so that "AB" and "ab" share one entry; the terms are ASCII lower case either
    // way.
    const QString key = table + QLatin1Char('\n') + part.toLower();
    const auto cached = m_terms.constFind(key);
    if (cached != m_terms.constEnd())
        return *cached;
    Recordset rs = query(m_db, SearchSql::termsStartingWith(table, part),
                         QStringLiteral("QuorvaneSDK.search_InKeyOrder"));
    QStringList terms;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        terms << rs.text(QStringLiteral("term"));
    // Empty lists are cached too, so a part with no terms is not asked again until the stamp
    // changes.
    m_terms.insert(key, terms);
    return terms;
}

qint32 SearchStore::highestKey(bool contained) {
    Recordset rs = query(
        m_db,
        SearchSql::maxKey(contained ? QStringLiteral("FilesContained") : QStringLiteral("Files")),
        QStringLiteral("QuorvaneSDK.get_HighestKey"));
    // A result with no row gives 0.
    return rs.RecordCount() > 0 ? static_cast<qint32>(rs.toLongLong(QStringLiteral("Highest"))) : 0;
}

QList<FileQuorvane> SearchStore::filesOf(const QString& sql, const QString& routine) {
    Recordset rs = query(m_db, sql, routine);
    FileStore::PlainMedia media;
    QList<FileQuorvane> files;
    files.reserve(rs.RecordCount());
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        files.append(m_files.fileFromRow(rs, media));
    return files;
}

void SearchStore::loadParents(QList<FileQuorvaneCompressed>& entries,
                              FileStore::PlainMedia* plainMedia) {
    FileStore::PlainMedia ownMedia;
    // A caller that passes no media gets a set local to this call.
    FileStore::PlainMedia& media = plainMedia ? *plainMedia : ownMedia;
    QList<qint32> keys;
    QHash<qint32, FileQuorvane> parents;
    // Each parent key is collected once, in first-seen order, with an empty placeholder record.
    for (const FileQuorvaneCompressed& entry : entries)
        if (!parents.contains(entry.IDParentFile)) {
            parents.insert(entry.IDParentFile, FileQuorvane{});
            keys.append(entry.IDParentFile);
        }
    // Example: 1,200 distinct parents are read with three statements of 500, 500 and 200 keys.
    for (qsizetype from = 0; from < keys.size(); from += kKeysPerBatch) {
        Recordset rs = query(m_db, SearchSql::filesByKey(keys.mid(from, kKeysPerBatch)),
                             QStringLiteral("QuorvaneSDK.search_Compressed"));
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            const FileQuorvane parent = m_files.fileFromRow(rs, media);
            parents.insert(parent.id, parent);
        }
    }
    for (FileQuorvaneCompressed& entry : entries) {
        // A parent with no row keeps the empty placeholder. The entry's medium is always taken
        // from its parent record.
        entry.ParentFile = parents.value(entry.IDParentFile);
        entry.Media = entry.ParentFile.Media;
    }
}

bool SearchStore::refresh_SearchIndex() {
    if (dialect(m_db) == SqlSyntax::SqlServer) {
        NameBlocks blocks(m_db);
        // Without the summary there is nothing to refresh, which counts as success. Otherwise
        // Files is refreshed first, and FilesContained is skipped if Files fails.
        return !blocks.present(true) || (blocks.refresh(QStringLiteral("Files")) &&
                                         blocks.refresh(QStringLiteral("FilesContained")));
    }
    // Other dialects have no name index to keep up.
    if (dialect(m_db) != SqlSyntax::Access2000)
        return true;
    Database& database = m_db;
    // Every refresh statement runs inside this batch. An early false return skips the commit.
    BatchScope batch(database);
    for (const QString& table : {QStringLiteral("Files"), QStringLiteral("FilesContained")}) {
        const std::optional<Recordset> top = database.get_Recordset(
            SearchSql::maxKey(table), QStringLiteral("QuorvaneSDK.refresh_SearchIndex"));
        // A failed read of the highest key stops the refresh with false.
        if (!top)
            return false;
        // The highest key is read first, and the refresh covers rows up to it; rows appended later
        // wait for the next call.
        const qint64 highest = top->toLongLong(QStringLiteral("Highest"));
        for (const QString& sql : SearchSql::refreshIndex(table, highest))
            if (database
                    .execute_Sql(sql, QStringLiteral("QuorvaneSDK.refresh_SearchIndex"), true, 0)
                    .isError())
                return false;
    }
    return batch.commit();
}

} // namespace QuorvaneSDK
