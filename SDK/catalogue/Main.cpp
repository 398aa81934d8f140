/*
 * Holds the catalogue's stores and forwards each public call to the one that keeps its SQL, adding
 * little logic of its own. The constructor builds the stores in dependency order and gives them
 * callbacks into this object: errors go out through the Error signal, file rows get extension
 * details from get_Extension's cache, the MP3 tag store asks for the last appended file key, and
 * the word index and previews reach one lazily made text extractor. Changes to media make the file
 * store forget its current medium, and refresh_SearchIndex also folds the kept totals and shared
 * checksums.
 */
#include "catalogue/Main.h"

#include "analysis/AssociationsClass.h"
#include "catalogue/CodeGenerator.h"
#include "catalogue/ContainedFileStore.h"
#include "catalogue/FileStore.h"
#include "catalogue/Formatting.h"
#include "catalogue/KeptTotals.h"
#include "catalogue/MediaStore.h"
#include "catalogue/Mp3TagStore.h"
#include "catalogue/PreviewStore.h"
#include "catalogue/SearchStore.h"
#include "catalogue/SharedChecksums.h"
#include "catalogue/WordIndex.h"
#include "devices/CdIdentifier.h"
#include "engine/Database.h"
#include "foundation/BaseFolder.h"

#include <QDir>

#include <NX_TextExtractor/Extractor.h>

namespace QuorvaneSDK {

// Database::current() is read once here and the reference kept, so a later change of the thread's
// current database does not move this object.
Main::Main(QObject* parent) : Main(Database::current(), parent) {
}

Main::Main(Database& db, QObject* parent) : QObject(parent), m_db(db) {
    // The work folder of the archive handling; each scan works in a folder
    // of its own below it, so nothing is deleted here.
    QDir().mkpath(baseFolder() + QStringLiteral("/Uncompress"));

    // The callbacks capture this; the stores are members destroyed with this object, so none
    // outlives the captured pointer.
    auto raise = [this](const QString& message) { raiseError(message); };
    // m_media comes first because the file store takes it by reference, and m_files before the
    // contained-file and search stores, which take it the same way; the members are declared in
    // this order, so they are destroyed in reverse.
    m_media = std::make_unique<MediaStore>(db);
    m_files = std::make_unique<FileStore>(
        db, *m_media, [this](const QString& extension) { return get_Extension(extension); });
    m_contained = std::make_unique<ContainedFileStore>(db, *m_files, raise);
    m_codes = std::make_unique<CodeGenerator>(db, raise);
    m_mp3 = std::make_unique<Mp3TagStore>(db, [this] { return get_LastIDFile(); });
    // Both the word index and the previews go through extractor(), so they share one instance and
    // none is built until text is needed.
    auto textExtractor = [this]() -> NX_TextExtractor::Extractor& { return extractor(); };
    m_words = std::make_unique<WordIndex>(db, textExtractor);
    m_previews = std::make_unique<PreviewStore>(db, textExtractor);
    m_search = std::make_unique<SearchStore>(db, *m_files, *m_contained);
}

// Defined here, where the store types are complete: std::unique_ptr needs the full type to destroy
// it, and the header only declares them.
Main::~Main() = default;

// The raise callback given to the contained-file store and the code generator ends here, so their
// failures reach listeners of Error.
void Main::raiseError(const QString& message) {
    emit Error(message);
}

// --- formatting and codes ---

FormattedSize Main::FormatSize(double Size, bool LeaveOriginal) const {
    return Formatting::FormatSize(Size, LeaveOriginal);
}

QString Main::get_EAN13(Item TypeItem) {
    return m_codes->get_EAN13(TypeItem);
}

QString Main::get_MediaTypeSTR(MediaType MyMediaType) const {
    return Formatting::get_MediaTypeSTR(MyMediaType);
}

QString Main::get_MediaTypeSTR(qint32 MyMediaType) const {
    return Formatting::get_MediaTypeSTR(MyMediaType);
}

MediaType Main::get_MediaTypeENUM(const QString& MyMediaType) const {
    return Formatting::get_MediaTypeENUM(MyMediaType);
}

// Example: ".MP3" and ".mp3" both become the key ".mp3", so the second call returns the cached
// record without asking AssociationsClass, and the Extension field holds the lower-cased form, not
// the caller's spelling. This object only adds entries, so they last as long as it does.
QuorvaneSDK::Extension Main::get_Extension(const QString& Extension) {
    const QString key = Extension.toLower();
    // File lists ask once per row: the answer per extension is kept.
    const auto cached = m_extensions.constFind(key);
    if (cached != m_extensions.cend())
        return *cached;
    QuorvaneSDK::Extension info;
    info.Extension = key;
    // A new AssociationsClass is made for each extension not yet cached; it fills the description,
    // type and small icon.
    AssociationsClass().GetInfoExtension(key, info.ExtensionDescription, info.ExtType,
                                         info.SmallIcon);
    m_extensions.insert(key, info);
    return info;
}

// Made on the first call from any user (get_FileType, the word index, the previews) and kept until
// the object is destroyed.
NX_TextExtractor::Extractor& Main::extractor() {
    if (!m_extractor)
        m_extractor = std::make_unique<NX_TextExtractor::Extractor>();
    return *m_extractor;
}

NX_TextExtractor::FileType Main::get_FileType(const QString& FileName) {
    return extractor().get_FileType(FileName);
}

QString Main::get_CDDBID(const QString& Drive) {
    return QuorvaneSDK::get_CDDBID(Drive);
}

QString Main::get_CDDBID(const QString& Drive, CdDriveAccess& access) {
    return QuorvaneSDK::get_CDDBID(Drive, access);
}

// --- media ---

bool Main::set_Media(Media& MediaToUpdate) {
    // The file store's remembered medium is dropped before the write, so a file read afterwards
    // fetches the medium again rather than the record from before.
    m_files->forgetCurrentMedium();
    return m_media->set_Media(MediaToUpdate);
}

qint32 Main::mediumIdWithCode(const QString& EAN13) {
    return m_media->mediumIdWithCode(EAN13);
}

bool Main::exists_Media(Media& NewMedia) {
    return m_media->exists_Media(NewMedia);
}

Media Main::get_Media(const QString& SerialNumber, const QString& Label, qint32 id,
                      bool getStatistics) {
    return m_media->get_Media(SerialNumber, Label, id, getStatistics);
}

MediaList Main::get_Medias(bool getStatistics) {
    return m_media->get_Medias(getStatistics);
}

QStringList Main::get_MediaGroups() {
    return m_media->get_MediaGroups();
}

qint32 Main::get_MediasLabel(QStringList& MediaLabels) {
    return m_media->get_MediasLabel(MediaLabels);
}

FormattedSize Main::get_QuorvaneTotalCapacity() {
    return m_media->get_QuorvaneTotalCapacity();
}

void Main::delete_Media(qint32 IDMedia) {
    m_files->forgetCurrentMedium();
    m_media->delete_Media(IDMedia);
}

void Main::delete_MediaFiles(const QString& MediaSerialNumber) {
    m_media->delete_MediaFiles(MediaSerialNumber);
}

// The medium is forgotten after the store's call, whatever its result, so a later file read shows
// the stored label.
bool Main::rename_Media(qint32 IDMedia, const QString& NewLabel) {
    const bool done = m_media->rename_Media(IDMedia, NewLabel);
    m_files->forgetCurrentMedium();
    return done;
}

bool Main::set_MediaGroup(qint32 IDMedia, const QString& NewGroup) {
    const bool done = m_media->set_MediaGroup(IDMedia, NewGroup);
    m_files->forgetCurrentMedium();
    return done;
}

// --- files ---

void Main::set_Files(FileQuorvane& FileToAppend) {
    m_files->set_Files(FileToAppend);
}

// The same call is the MP3 tag store's callback, through which get_MP3Details ties tags to the
// file appended last.
qint32 Main::get_LastIDFile() {
    return m_files->get_LastIDFile();
}

FileQuorvane Main::get_File(qint32 IDFile) {
    return m_files->get_File(IDFile);
}

void Main::rename_Files(FileQuorvane& FileToModify) {
    m_files->rename_Files(FileToModify);
}

void Main::delete_Files(qint32 IDFile) {
    m_files->delete_Files(IDFile);
}

void Main::delete_File(qint32 IDMedia, const QString& FolderName, const QString& FileName) {
    m_files->delete_File(IDMedia, FolderName, FileName);
}

void Main::delete_FolderFiles(qint32 IDMedia, const QString& FolderName) {
    m_files->delete_FolderFiles(IDMedia, FolderName);
}

qint32 Main::get_NumberOfContainedFiles(qint32 IDContainerFile) {
    return m_files->get_NumberOfContainedFiles(IDContainerFile);
}

ErrorObject Main::execute_Sql(const QString& SqlString) {
    return m_files->execute_Sql(SqlString);
}

bool Main::delete_AllFiles(qint32 IDMedia) {
    return m_files->delete_AllFiles(IDMedia);
}

QStringList Main::get_MediaFolders(const Media& media) {
    return m_files->get_MediaFolders(media);
}

QList<FileQuorvane> Main::get_FolderFiles(const Media& media, const QString& FolderName) {
    return m_files->get_FolderFiles(media, FolderName);
}

QList<FileLine> Main::get_MediaFileLines(qint32 IDMedia) {
    return m_files->get_MediaFileLines(IDMedia);
}

// Only the file store receives the clock, as the medium cache it times is kept there.
void Main::setTickSource(std::function<qint64()> ticks) {
    m_files->setTickSource(std::move(ticks));
}

// --- contained files ---

void Main::set_FilesCompressed(FileQuorvaneCompressed& FileQuorvaneCompressedToUpdate) {
    m_contained->set_FilesCompressed(FileQuorvaneCompressedToUpdate);
}

qint32 Main::get_LastIDFileCompressed() {
    return m_contained->get_LastIDFileCompressed();
}

FileQuorvaneCompressed Main::get_FileCompressed(qint32 IDFileContained, bool& LoadParentFile) {
    return m_contained->get_FileCompressed(IDFileContained, LoadParentFile);
}

// This form always asks for the parent file, passing true where the other form passes the caller's
// flag.
FileQuorvaneCompressed Main::get_FileCompressed(qint32 IDFileContained) {
    return m_contained->get_FileCompressed(IDFileContained, true);
}

qint64 Main::get_SumOfCompressedContainedFiles(qint32 IDFile) {
    return m_contained->get_SumOfCompressedContainedFiles(IDFile);
}

QList<FileQuorvaneCompressed> Main::get_ListOfCompressedContainedFiles(qint32 IDFile) {
    return m_contained->get_ListOfCompressedContainedFiles(IDFile);
}

// --- MP3 tags ---

MP3Tags Main::get_MP3Details(const QString& MP3FileName) {
    return m_mp3->get_MP3Details(MP3FileName);
}

void Main::set_Mp3Tags(MP3Tags& NewFileMp3, Targets Target) {
    m_mp3->set_Mp3Tags(NewFileMp3, Target);
}

MP3Tags Main::get_FileMP3Info(qint32 IDFile, qint32 IDFileCompressed) {
    return m_mp3->get_FileMP3Info(IDFile, IDFileCompressed);
}

bool Main::get_FileHasMP3Info(qint32 IDFile, qint32 IDFileCompressed) {
    return m_mp3->get_FileHasMP3Info(IDFile, IDFileCompressed);
}

// --- word index ---

std::optional<QStringList> Main::get_Words(const QString& TextFile, qint16 IgnoreWordsSmallerThan,
                                           qint16 IgnoreWordsLargerThan, const QString& TextString,
                                           bool AllowedOnlyFileTypes,
                                           const QString& AllowedFileTypes) {
    return m_words->get_Words(TextFile, IgnoreWordsSmallerThan, IgnoreWordsLargerThan, TextString,
                              AllowedOnlyFileTypes, AllowedFileTypes);
}

void Main::set_Words(const QStringList& Words, qint32 IDFile, Targets Target,
                     qint16& NoMoreThanWords) {
    m_words->set_Words(Words, IDFile, Target, NoMoreThanWords);
}

// 1000 is used when the caller gives no limit; it sits in a local because the store takes the
// limit by reference and may change it, and such a change is dropped here.
void Main::set_Words(const QStringList& Words, qint32 IDFile, Targets Target) {
    qint16 limit = 1000;
    m_words->set_Words(Words, IDFile, Target, limit);
}

qint64 Main::wordIndexStatements() const {
    return m_words->statementCount();
}

// --- previews ---

ItemPreview Main::handle_Preview(ItemPreview& Preview) {
    return m_previews->handle_Preview(Preview);
}

JPG Main::get_JPGDetails(const QString& JPGFileName) {
    return m_previews->get_JPGDetails(JPGFileName);
}

// --- search ---

QList<FileQuorvane> Main::search(SearchCriteria& MyCriteria, bool SearchInCompressed,
                                 bool SearchInMP3) {
    return m_search->search(MyCriteria, SearchInCompressed, SearchInMP3);
}

qsizetype Main::search_Each(SearchCriteria& MyCriteria, bool SearchInCompressed, bool SearchInMP3,
                            const std::function<void(const FileQuorvane&)>& File) {
    return m_search->searchEach(MyCriteria, SearchInCompressed, SearchInMP3, File);
}

QList<FileQuorvaneCompressed> Main::search_Compressed(SearchCriteriaCompressed& MyCriteria,
                                                      bool LoadParentFile) {
    return m_search->search_Compressed(MyCriteria, LoadParentFile);
}

QList<FileQuorvane> Main::search_MP3(SearchCriteria& MyCriteria) {
    return m_search->search_MP3(MyCriteria);
}

QList<FileQuorvane> Main::search_InKeyOrder(SearchCriteria& MyCriteria, qint32 AfterKey,
                                            qint32 UpToKey) {
    return m_search->searchInKeyOrder(MyCriteria, AfterKey, UpToKey);
}

QList<FileQuorvaneCompressed> Main::search_CompressedInKeyOrder(SearchCriteria& MyCriteria,
                                                                qint32 AfterKey, qint32 UpToKey) {
    return m_search->searchCompressedInKeyOrder(MyCriteria, AfterKey, UpToKey);
}

qint32 Main::get_HighestKey(bool Contained) {
    return m_search->highestKey(Contained);
}

// Each of the three steps runs whatever the others return: the index and checksums go into locals
// first, and the kept totals' fold stands first in the && so short-circuiting never skips it. True
// only when all three succeeded; SharedChecksums and KeptTotals are made for this call over the
// same database.
bool Main::refresh_SearchIndex() {
    // The server's changes of the kept totals and of the shared checksums
    // are folded here too: after a scan, as the index is.
    const bool indexed = m_search->refresh_SearchIndex();
    const bool shared = SharedChecksums(m_db).fold();
    return KeptTotals(m_db).fold() && shared && indexed;
}

void Main::setSearchIndexEnabled(bool enabled) {
    m_search->setSearchIndexEnabled(enabled);
}

} // namespace QuorvaneSDK
