#pragma once
// The catalogue API: every read and write of media, files and contained
// files, MP3 tags, words and previews, with the formatting helpers and codes. A thin facade: each
// area is a store (MediaStore, FileStore, ContainedFileStore, CodeGenerator) that keeps its own
// SQL; Main holds them and the object's state (the medium of the last get_File, the text extractor
// made on first use). Every statement goes to the Database the object was
// given, which must outlive it; a connection made elsewhere (another thread,
// a connection check) never redirects it.
//
// Errors: operations without handling of their own throw CatalogueError
// when their query fails (the database layer has reported it already);
// the others emit Error(Message) and return their empty value. Use a Main
// on the thread that created it.

#include "catalogue/CatalogueError.h"
#include "catalogue/FileLine.h"
#include "catalogue/MediaList.h"
#include "foundation/Records.h"

#include <NX_TextExtractor/Types.h>

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace NX_TextExtractor {
class Extractor;
}

namespace QuorvaneSDK {

class Database;
class MediaStore;
class FileStore;
class ContainedFileStore;
class CodeGenerator;
class SearchStore;
class CdDriveAccess;
class Mp3TagStore;
class WordIndex;
class PreviewStore;

class Main : public QObject {
    Q_OBJECT

public:
    // Works on db for its whole life.
    explicit Main(Database& db, QObject* parent = nullptr);
    // Works on the calling thread's current database (Database::current())
    // as it is now, and keeps that one.
    explicit Main(QObject* parent = nullptr);
    ~Main() override;

    // The database every statement of this object goes to.
    Database& database() const { return m_db; }

    // --- formatting and codes ---
    FormattedSize FormatSize(double Size, bool LeaveOriginal = false) const;
    QString get_EAN13(Item TypeItem);
    QString get_MediaTypeSTR(MediaType MyMediaType) const;
    QString get_MediaTypeSTR(qint32 MyMediaType) const;
    MediaType get_MediaTypeENUM(const QString& MyMediaType) const;
    // Extension: with its leading point (".mp3"); looked up lower-cased.
    QuorvaneSDK::Extension get_Extension(const QString& Extension);
    NX_TextExtractor::FileType get_FileType(const QString& FileName);
    // The audio CD identifier of the disc in the drive of `Drive`: "" when it
    // is no optical drive or holds no audio track, "(unavailable)" when the
    // disc cannot be read. The second form reads through the given access.
    QString get_CDDBID(const QString& Drive);
    QString get_CDDBID(const QString& Drive, CdDriveAccess& access);
    // The object's text extractor, created on first use.
    NX_TextExtractor::Extractor& extractor();

    // --- media ---
    bool set_Media(Media& MediaToUpdate);
    bool exists_Media(Media& NewMedia);
    Media get_Media(const QString& SerialNumber = QString(), const QString& Label = QString(),
                    qint32 id = 0, bool getStatistics = true);
    // The one medium holding this 13-digit code (codes are drawn unique, so
    // a run finds the row it just stored even when another run stored one
    // of the same label or serial number at the same time); 0 when none or
    // several.
    qint32 mediumIdWithCode(const QString& EAN13);
    // In order of their names; also found by key (MediaList::find(id)).
    MediaList get_Medias(bool getStatistics = true);
    QStringList get_MediaGroups();
    qint32 get_MediasLabel(QStringList& MediaLabels);
    FormattedSize get_QuorvaneTotalCapacity();
    // The schema's cascades remove the medium's files and all that hangs on them.
    void delete_Media(qint32 IDMedia);
    void delete_MediaFiles(const QString& MediaSerialNumber);
    // The label or group of one medium, by its key; false when not stored.
    bool rename_Media(qint32 IDMedia, const QString& NewLabel);
    bool set_MediaGroup(qint32 IDMedia, const QString& NewGroup);

    // --- files ---
    void set_Files(FileQuorvane& FileToAppend);
    // The key of the file this object appended last (0 when that insert
    // failed); the newest key of the catalogue when it appended none.
    qint32 get_LastIDFile();
    FileQuorvane get_File(qint32 IDFile);
    void rename_Files(FileQuorvane& FileToModify);
    void delete_Files(qint32 IDFile);
    void delete_File(qint32 IDMedia, const QString& FolderName, const QString& FileName);
    void delete_FolderFiles(qint32 IDMedia, const QString& FolderName);
    qint32 get_NumberOfContainedFiles(qint32 IDContainerFile);
    ErrorObject execute_Sql(const QString& SqlString);
    // Every row of the medium in Files (a clean rescan); false when not done.
    bool delete_AllFiles(qint32 IDMedia);
    // The folder tree's rows: label + catalogue folder name, binary order.
    QStringList get_MediaFolders(const Media& media);
    // The files of one folder of a medium as a search of that exact folder
    // gives them, each carrying `media` as given (no statistics counted):
    // what a folder view lists.
    QList<FileQuorvane> get_FolderFiles(const Media& media, const QString& FolderName);
    // The medium's files as a listing prints them (name, folder, size), by
    // folder then name, without folder rows.
    QList<FileLine> get_MediaFileLines(qint32 IDMedia);

    // --- contained files ---
    void set_FilesCompressed(FileQuorvaneCompressed& FileQuorvaneCompressedToUpdate);
    qint32 get_LastIDFileCompressed();
    FileQuorvaneCompressed get_FileCompressed(qint32 IDFileContained, bool& LoadParentFile);
    FileQuorvaneCompressed get_FileCompressed(qint32 IDFileContained);
    qint64 get_SumOfCompressedContainedFiles(qint32 IDFile);
    QList<FileQuorvaneCompressed> get_ListOfCompressedContainedFiles(qint32 IDFile);

    // --- MP3 tags ---
    // The tags and header of an MP3 file, for the file appended last.
    MP3Tags get_MP3Details(const QString& MP3FileName);
    // Appends the tags for NewFileMp3.IDFile: a catalogued file, or with
    // Target FileContained a contained file (read back by
    // get_FileMP3Info(-1, id)). A key below 1 appends nothing.
    void set_Mp3Tags(MP3Tags& NewFileMp3, Targets Target = Targets::File);
    MP3Tags get_FileMP3Info(qint32 IDFile, qint32 IDFileCompressed);
    bool get_FileHasMP3Info(qint32 IDFile, qint32 IDFileCompressed);

    // --- word index ---
    // The words of TextFile (or of TextString when TextFile is blank); no
    // collection when the file's type is not among AllowedFileTypes.
    std::optional<QStringList> get_Words(const QString& TextFile, qint16 IgnoreWordsSmallerThan = 3,
                                         qint16 IgnoreWordsLargerThan = 20,
                                         const QString& TextString = QString(),
                                         bool AllowedOnlyFileTypes = false,
                                         const QString& AllowedFileTypes = QString());
    // Links the words to the owner; a negative NoMoreThanWords becomes 1000.
    void set_Words(const QStringList& Words, qint32 IDFile, Targets Target,
                   qint16& NoMoreThanWords);
    void set_Words(const QStringList& Words, qint32 IDFile, Targets Target = Targets::File);
    // Statements the word index has run (measurements and tests).
    qint64 wordIndexStatements() const;

    // --- previews ---
    ItemPreview handle_Preview(ItemPreview& Preview);
    JPG get_JPGDetails(const QString& JPGFileName);
    // --- search ---
    // Files by name (every blank-separated part), folder, medium, date, size
    // and contained words; with SearchInCompressed the archives of matching
    // contained files follow (one per entry); SearchInMP3 runs search_MP3
    // instead. FileName of the criteria is trimmed. The records' Media (and
    // those of contained files and their ParentFile) come without Statistics,
    // as in search_InKeyOrder.
    QList<FileQuorvane> search(SearchCriteria& MyCriteria, bool SearchInCompressed = false,
                               bool SearchInMP3 = false);
    // The rows of search, in the same order, each handed to File as it is
    // read instead of gathered into a list (for long listings); the number
    // of rows.
    qsizetype search_Each(SearchCriteria& MyCriteria, bool SearchInCompressed, bool SearchInMP3,
                          const std::function<void(const FileQuorvane&)>& File);
    // Contained files matching the criteria (MP3 tag substrings, when given,
    // against the entries' own tags), or all entries of the archive IDParent
    // (then the other criteria are ignored).
    QList<FileQuorvaneCompressed> search_Compressed(SearchCriteriaCompressed& MyCriteria,
                                                    bool LoadParentFile = true);
    // Files by their MP3 tags, and the archives holding an MP3 whose tags
    // match (once per such entry).
    QList<FileQuorvane> search_MP3(SearchCriteria& MyCriteria);
    // The files search finds (not the archives of entries), in key order
    // instead of by medium, folder and name: keys above AfterKey, and up to
    // UpToKey when it is above 0, at most MaxRows. The first rows come
    // without every match being read and ordered, so a caller can read a
    // large catalogue in short steps and show the first rows at once. The
    // records' Media come without Statistics (figures that read every file
    // of the medium; get_Media gives them).
    QList<FileQuorvane> search_InKeyOrder(SearchCriteria& MyCriteria, qint32 AfterKey,
                                          qint32 UpToKey = 0);
    // The same for contained files matching the name (as one part), folder
    // inside the archive, medium, dates, sizes and MP3 tags (words are not
    // asked); each with its ParentFile.
    QList<FileQuorvaneCompressed> search_CompressedInKeyOrder(SearchCriteria& MyCriteria,
                                                              qint32 AfterKey, qint32 UpToKey = 0);
    // The highest key of the files (Contained: of the contained files); 0 when none.
    qint32 get_HighestKey(bool Contained);
    // For the scan, after it appended files: brings the fast name index up
    // to date (searches are right without it, only slower on new rows).
    bool refresh_SearchIndex();
    // Name searches through the index (default) or by a plain scan.
    void setSearchIndexEnabled(bool enabled);

    // The millisecond clock of the 20-second medium cache (tests set one).
    void setTickSource(std::function<qint64()> ticks);

signals:
    // Raised by the operations that catch their own errors.
    void Error(const QString& Message);

private:
    void raiseError(const QString& message);

    Database& m_db;
    std::unique_ptr<MediaStore> m_media;
    std::unique_ptr<FileStore> m_files;
    std::unique_ptr<ContainedFileStore> m_contained;
    std::unique_ptr<CodeGenerator> m_codes;
    std::unique_ptr<Mp3TagStore> m_mp3;
    std::unique_ptr<WordIndex> m_words;
    std::unique_ptr<PreviewStore> m_previews;
    std::unique_ptr<SearchStore> m_search;
    std::unique_ptr<NX_TextExtractor::Extractor> m_extractor;
    QHash<QString, QuorvaneSDK::Extension> m_extensions; // per lower-cased extension
};

} // namespace QuorvaneSDK
