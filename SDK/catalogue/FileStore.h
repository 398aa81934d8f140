#pragma once
// Catalogued files and folders (table Files): append, read back by key,
// the key of the file just appended, rename, the three deletions, the count
// of an archive's entries and a free statement. Only rows are read or
// written here; the caller's single thread is assumed.

#include "catalogue/AppendedKey.h"
#include "catalogue/FileLine.h"
#include "catalogue/HotStatements.h"
#include "engine/Recordset.h"
#include "foundation/Records.h"

#include <QHash>
#include <QStringList>
#include <functional>

namespace QuorvaneSDK {

class MediaStore;

class FileStore {
public:
    using ExtensionLookup = std::function<Extension(const QString&)>;
    using TickSource = std::function<qint64()>;

    // Every statement goes to db, which outlives the store.
    FileStore(Database& db, MediaStore& media, ExtensionLookup extension);

    // Appends the row; its key goes into FileToAppend.id (0 when refused at
    // once). A PostgreSQL batch may hold the row back: the key is known
    // before it is sent.
    void set_Files(FileQuorvane& FileToAppend);
    qint32 get_LastIDFile();
    FileQuorvane get_File(qint32 IDFile);
    // The record of the current row of a result holding the Files columns
    // (what get_File gives for that row's key).
    FileQuorvane fileFromRow(const Recordset& rs);
    // Media by key, read without their statistics.
    using PlainMedia = QHash<qint32, Media>;
    // The same record with its medium taken from media, which reads a
    // medium the first time (without the statistics, which read every file
    // of the medium: seconds on a large one). For searches that hand over
    // many rows quickly.
    FileQuorvane fileFromRow(const Recordset& rs, PlainMedia& media);
    // Rows of Files read as a stream, for listings too long to hold: the
    // select list they need (of the table Files, by place) and the rows of
    // sql, a statement with that list, handed to `file` one at a time and
    // not kept (their media from `media`, where every medium is read
    // first). Throws CatalogueError when the query fails.
    QString streamedColumns() const;
    void readStreamed(const QString& sql, const QString& routine, PlainMedia& media,
                      const std::function<void(const FileQuorvane&)>& file);
    void rename_Files(FileQuorvane& FileToModify);
    void delete_Files(qint32 IDFile);
    void delete_File(qint32 IDMedia, const QString& FolderName, const QString& FileName);
    void delete_FolderFiles(qint32 IDMedia, const QString& FolderName);
    qint32 get_NumberOfContainedFiles(qint32 IDContainerFile);
    ErrorObject execute_Sql(const QString& SqlString);
    // Every row of the medium (files and folder rows, with what hangs on
    // them). False when the statement failed (reported).
    bool delete_AllFiles(qint32 IDMedia);
    // The folders of a medium for its tree: the label followed by one
    // catalogue folder name each ("Disc" + "/a/b/"), in binary order;
    // folders without files too (each has its folder row). Throws
    // CatalogueError when the query fails.
    QStringList get_MediaFolders(const Media& media);
    // The files of one folder of a medium (no folder row), as a search of
    // that exact folder gives them (by name, then key), each carrying
    // `media` as given: the medium is not read again, nor its statistics
    // counted. Values repeated from row to row (folder, extension,
    // attributes, description) share one copy. Throws CatalogueError when
    // the query fails.
    QList<FileQuorvane> get_FolderFiles(const Media& media, const QString& FolderName);
    // The files of a medium (no folder rows) with only name, folder and
    // size, by folder, then name: a listing of a large medium without
    // building whole records. Throws CatalogueError when the query fails.
    QList<FileLine> get_MediaFileLines(qint32 IDMedia);

    // The medium of the last get_File, reused for 20 seconds while files
    // of the same medium are read.
    static constexpr qint64 kMediumCacheMs = 20000;
    void setTickSource(TickSource ticks);
    // Drops the cached medium (after this object changed or deleted media).
    void forgetCurrentMedium();

    // Fills the fields a contained file copies from its extension.
    Extension extensionInfo(const QString& extension) const;

private:
    Media currentMedium(qint32 IDMedia);
    FileQuorvane fileWith(const Recordset& rs, const Media& media) const;

    Database& m_db;
    MediaStore& m_media;
    ExtensionLookup m_extension;
    TickSource m_ticks;
    Media m_currentMedium;
    qint64 m_currentMediumLoadedAt = 0;
    AppendedKey m_lastKey;
    HotStatements m_statements;
};

} // namespace QuorvaneSDK
