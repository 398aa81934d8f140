#pragma once
// The three searches of the catalogue and the upkeep of the fast name
// index. Each search runs one statement that returns the full rows, so the
// records are made without a query per row; archives of contained files
// are read in batches. The media of the records come without statistics
// (counting them reads every file of a medium); a window that shows them
// for a result asks the media store once.

#include "catalogue/FileStore.h"
#include "catalogue/KeyOrderSql.h"
#include "foundation/Records.h"

#include <QHash>
#include <QList>

namespace QuorvaneSDK {

class Database;
class ContainedFileStore;

class SearchStore {
public:
    // Every query goes to db, which outlives the store.
    SearchStore(Database& db, FileStore& files, ContainedFileStore& contained);

    // Failures of the statements reach the caller as CatalogueError.
    QList<FileQuorvane> search(SearchCriteria& MyCriteria, bool SearchInCompressed,
                               bool SearchInMP3);
    // The same rows as search, each handed to `file` as it is read rather
    // than gathered into a list (the files; then, as search does, the
    // archives of matching entries or the tag search, which are few). The
    // number of rows handed over.
    qsizetype searchEach(SearchCriteria& MyCriteria, bool SearchInCompressed, bool SearchInMP3,
                         const std::function<void(const FileQuorvane&)>& file);
    // Contained files; MP3 tag substrings, when given, keep the entries
    // whose own tags match (not when an archive is listed by IDParent).
    QList<FileQuorvaneCompressed> search_Compressed(SearchCriteriaCompressed& MyCriteria,
                                                    bool LoadParentFile);
    // Files whose tags match, and the archives holding an MP3 entry whose
    // tags match (once per such entry).
    QList<FileQuorvane> search_MP3(SearchCriteria& MyCriteria);

    // The files of search (not the archives of entries) and the contained
    // files of a name search, in key order within a key range (upTo 0: no
    // upper bound), at most MaxRows. Entries come with their ParentFile.
    QList<FileQuorvane> searchInKeyOrder(SearchCriteria& MyCriteria, qint32 after, qint32 upTo);
    QList<FileQuorvaneCompressed> searchCompressedInKeyOrder(SearchCriteria& MyCriteria,
                                                             qint32 after, qint32 upTo);
    // The highest key of Files (contained: FilesContained); 0 when empty.
    qint32 highestKey(bool contained);

    // Brings the SQLite trigram index up to date with the rows appended
    // since the last call, and the PostgreSQL summary of short texts with
    // the blocks changed since (rows not yet indexed are searched directly
    // meanwhile, so results are right either way). False when it failed
    // (reported; searches stay right).
    bool refresh_SearchIndex();
    // Whether name searches may use the index (on by default; off gives the
    // plain scan, for comparisons).
    void setSearchIndexEnabled(bool enabled) { m_indexEnabled = enabled; }
    bool searchIndexEnabled() const { return m_indexEnabled; }

private:
    // How the index narrows the name parts of a search of table (Files or
    // FilesContained): on SQLite the trigrams of the long parts and, for
    // each short part, the trigrams that begin with it.
    SearchSql::NameLookup nameLookup(const QString& table, const QStringList& parts,
                                     SearchSql::IndexUse use);
    // Whether the lookup says no row at all can match (PostgreSQL).
    bool nothingMatches(const SearchSql::NameLookup& lookup) const;
    // The same on PostgreSQL: the blocks of keys the short parts narrow to.
    SearchSql::NameLookup blocksLookup(const QString& table, const QStringList& parts);
    // Those trigrams, kept while the catalogue does not change: a search
    // asks for them once per key range.
    QStringList termsStartingWith(const QString& table, const QString& part);
    QList<FileQuorvane> filesOf(const QString& sql, const QString& routine);
    // plainMedia: media already read, shared with the caller's rows.
    void loadParents(QList<FileQuorvaneCompressed>& entries,
                     FileStore::PlainMedia* plainMedia = nullptr);

    Database& m_db;
    FileStore& m_files;
    ContainedFileStore& m_contained;
    bool m_indexEnabled = true;
    QHash<QString, QStringList> m_terms;
    QString m_termsStamp;
};

} // namespace QuorvaneSDK
