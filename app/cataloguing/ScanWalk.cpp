// The folder walk of a run: the items the tree reader delivers become a
// virtual row per folder and a row per entry; regular files go to the
// content dispatch.

#include "ContentPrefetch.h"
#include "DescriptionCache.h"
#include "MainContentStores.h"
#include "ScanBatch.h"
#include "ScanChecksums.h"
#include "ScanEngine.h"
#include "ScanText.h"
#include "TreeReader.h"
#include "WorkFolder.h"

#include "archives/ArchiveText.h"
#include "catalogue/CatalogueError.h"
#include "catalogue/FolderRow.h"
#include "catalogue/Main.h"
#include "devices/CdIdentifier.h"
#include "engine/Database.h"
#include "engine/MemoryMapPause.h"
#include "foundation/Helpers.h"

#include <NX_TextExtractor/Extractor.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace QuorvaneCataloguing {

using namespace QuorvaneSDK;

namespace {

const QString kVirtualName = folderRowName();

// The attribute word of an entry as the catalogue knows it.
quint32 attributeWord(const EntryFacts& facts, QByteArrayView name) {
    quint32 word = 0;
    if (S_ISDIR(facts.mode))
        word |= 16;
    else if (S_ISREG(facts.mode))
        word |= 32;
    if (!(facts.mode & S_IWUSR))
        word |= 1;
    if (name.startsWith('.'))
        word |= 2;
    return word;
}

} // namespace

void ScanEngine::walkStart() {
    ArchiveText::StableLocalTimeZone stableZone;
    // Content analysis writes many rows (word links most of all) and reads
    // nothing else: its connection keeps its pages in its own cache, the
    // map being of no use to it (see MemoryMapPause).
    std::optional<MemoryMapPause> pause;
    if (readsFiles())
        pause.emplace(m_main.database());
    openRun();
    if (m_audioCd) {
        catalogueAudioTracks();
    } else {
        walkTree(startFolder(), startCataloguePath());
    }
    closeRun();
}

QString ScanEngine::startCataloguePath() const {
    const QString start = startFolder();
    return m_mountPoint.isEmpty()
               ? (start.endsWith(QLatin1Char('/')) ? start : start + QLatin1Char('/'))
               : catalogueFolderName(m_mountPoint, start);
}

// What writing rows and analysing files needs, for one run.
void ScanEngine::openRun() {
    m_descriptions = std::make_unique<DescriptionCache>();
    m_work = std::make_unique<WorkFolder>();
    DispatchOwner& owner = *this;
    m_dispatch = std::make_unique<ContentDispatch>(m_main, m_settings, m_stores, *m_work, owner);
    m_dispatch->setReadMp3Tags(m_readMp3Tags);
    m_readFiles = readsFiles();
    m_batch = std::make_unique<ScanBatch>(m_main.database());
    m_checksums =
        m_readChecksums && m_readFiles ? std::make_unique<ScanChecksums>(m_main) : nullptr;
    m_enteredFolders.clear();
    m_pending.clear();
    m_offered = 0;
    // Words and thumbnails are made ahead on every core when the catalogue's
    // own stores take them (a host's stores see every call, as they did).
    const int workers = ContentPrefetch::defaultWorkers();
    if (workers > 1 && m_readFiles && m_stores == m_mainStores.get() &&
        (m_settings.CreateWordIndex || m_settings.ImportPreviewImage ||
         m_settings.ScanCompressedFiles)) {
        m_prefetch = std::make_unique<ContentPrefetch>(
            m_settings, workers, m_work->isValid() ? m_work->linkFolder() : QString());
        m_mainStores->setPrefetch(m_prefetch.get());
        m_dispatch->setPrefetch(m_prefetch.get());
    }
}

void ScanEngine::closeRun() {
    m_mainStores->setPrefetch(nullptr);
    m_dispatch->setPrefetch(nullptr);
    m_prefetch.reset();
    m_batch->finish();
    m_batchCommits = m_batch->commits();
    m_batch.reset();
    m_dispatch.reset();
    m_work.reset();
}

void ScanEngine::writeVirtualRow(const QString& shownPath, const QString& catalogueName,
                                 bool deleteOld) {
    if (!m_freshMedium && deleteOld)
        m_main.delete_File(m_media.id, catalogueName, kVirtualName);
    FileQuorvane row;
    row.Name = kVirtualName;
    row.FullName = shownPath +
                   (shownPath.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
                   kVirtualName;
    row.FolderName = catalogueName;
    const Date now = localDate(time(nullptr));
    row.DateCreated = row.DateLastAccessed = row.DateModified = now;
    row.Description = QStringLiteral("Virtual file created by Quorvane");
    row.Media.id = m_media.id;
    m_main.set_Files(row);
    wroteRows(1);
    ++m_folderCounter;
}

void ScanEngine::walkTree(const QString& start, const QString& startCataloguePath) {
    // Files are read only for their kind: their heads come with the listing,
    // and so do the tags of the MP3s.
    TreeReader reader(QFile::encodeName(start), {m_settings.ScanSubFolders,
                                                 m_settings.ScanOnlyFolders,
                                                 m_readFiles,
                                                 m_readFiles && m_stores && m_readMp3Tags,
                                                 m_rules.isEmpty() ? nullptr : &m_rules,
                                                 {}});
    // The folders from the start down to the one whose entries come now.
    std::vector<WalkFolder> path;
    while (std::optional<std::vector<TreeItem>> items = reader.next()) {
        for (size_t i = 0; i < items->size(); ++i) {
            const TreeItem& item = (*items)[i];
            // Tested at every entry, folders included, so that nothing after
            // a stop is cleared without being written again.
            if (!m_adding || stopAsked()) {
                // Rows written are not left without their content.
                analysePending();
                set_ScanningInProcess(false);
                return;
            }
            if (item.kind == TreeItem::Kind::Folder) {
                // The files before it are analysed before its row is written,
                // so every row keeps the key it had.
                analysePending();
                WalkFolder folder = folderOf(path, item, start, startCataloguePath);
                enterFolder(folder, item.openError);
                path.resize(size_t(item.depth) + 1);
                path.back() = std::move(folder);
            } else if (item.kind == TreeItem::Kind::Excluded) {
                excludedEntry(item);
            } else if (item.kind == TreeItem::Kind::Gone) {
                // Gone since it was listed: there is nothing left to describe.
                m_host.reportProblem(path[size_t(item.depth)].shown + QString::fromUtf8(item.name) +
                                     QStringLiteral(" disappeared before it could be read"));
            } else {
                processFile(path[size_t(item.depth)], item);
            }
        }
    }
    analysePending();
    if (const QString fault = reader.cutShortBy(); !fault.isEmpty()) {
        // The medium keeps its incomplete mark: an update completes it.
        m_walkCutShort = true;
        m_host.reportProblem(QStringLiteral("The listing of ") + start +
                             QStringLiteral(" stopped before its end: ") + fault);
    }
}

ScanEngine::WalkFolder ScanEngine::folderOf(const std::vector<WalkFolder>& path,
                                            const TreeItem& item, const QString& start,
                                            const QString& startCataloguePath) {
    WalkFolder folder;
    if (item.depth == 0) {
        folder = {QFile::encodeName(start), start, startCataloguePath, {}, false};
    } else {
        const WalkFolder& parent = path[size_t(item.depth - 1)];
        const QString shownName = QString::fromUtf8(item.name);
        folder = {parent.raw + item.name,
                  parent.shown + shownName,
                  parent.cataloguePath + shownName + QLatin1Char('/'),
                  {},
                  false};
    }
    folder.catalogueName = CleanSqlText(folder.cataloguePath);
    return folder;
}

// A folder met: its old rows go (only when it could be opened, so that a
// folder unreadable now keeps what an earlier run catalogued of it), then
// its virtual row. A folder whose cleaned name was entered before in this
// run (names that differ only in removed characters) shares those rows:
// nothing is cleared and no second virtual row is written.
void ScanEngine::enterFolder(WalkFolder& folder, int openError) {
    const auto entered = m_enteredFolders.constFind(folder.catalogueName);
    if (entered != m_enteredFolders.cend()) {
        folder.cleared = entered.value();
        ++m_folderCounter;
    } else {
        folder.cleared = openError == 0 && !m_freshMedium;
        if (folder.cleared)
            m_main.delete_FolderFiles(m_media.id, folder.catalogueName);
        m_enteredFolders.insert(folder.catalogueName, folder.cleared);
        writeVirtualRow(folder.shown, folder.catalogueName, !folder.cleared);
    }
    if (openError != 0)
        m_host.reportProblem(QStringLiteral("The folder ") + folder.shown +
                             QStringLiteral(" cannot be read: ") +
                             QString::fromLocal8Bit(std::strerror(openError)));
    if (!folder.raw.endsWith('/'))
        folder.raw += '/';
    if (!folder.shown.endsWith(QLatin1Char('/')))
        folder.shown += QLatin1Char('/');
}

void ScanEngine::excludedEntry(const TreeItem& item) {
    if (S_ISDIR(item.facts.mode)) {
        ++m_excludedFolders;
        return;
    }
    ++m_excludedFiles;
    m_excludedBytes += double(item.facts.size);
}

// The hot path of a run: one call per file.
void ScanEngine::processFile(const WalkFolder& folder, const TreeItem& item) {
    const QString name = QString::fromUtf8(item.name);
    const FileQuorvane& row = buildRow(folder, item, name);
    fileScanned(folder.shown, name, row.Size);
    if (!m_freshMedium && !folder.cleared)
        m_main.delete_File(m_media.id, row.FolderName, row.Name);
    m_main.set_Files(m_row);
    wroteRows(1);
    // A row refused has nothing to attach content to.
    if (!analysed(item) || m_row.id <= 0)
        return;
    // The content waits until the folder's file rows are written (on
    // PostgreSQL they go in one COPY), analysed then in the same order with
    // the keys each row was given: the rows and keys are those of a file
    // analysed right after its row.
    m_pending.push_back({folder, item, name, m_row.id});
    // Offered now, the workers start on it while the folder's other rows
    // are written.
    offerPending(m_offered);
    if (m_pending.size() >= 2 * kPendingGroup)
        analysePending(kPendingGroup);
}

void ScanEngine::analysePending(size_t count) {
    count = std::min(count, m_pending.size());
    if (count == 0)
        return;
    // The links of the files' words, and on a server their previews, are
    // written together at the end (the catalogue's own stores; a host's see
    // every call).
    const bool together = m_stores == m_mainStores.get();
    if (together)
        m_mainStores->hold();
    // Also after a stop: archives are then not listed further, but no row
    // written stays without the rest of its content.
    for (size_t i = 0; i < count; ++i) {
        offerPending(i);
        const PendingFile& file = m_pending[i];
        analyseFile(file.folder, file.item, file.name, file.id);
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(count));
    m_offered = m_offered > count ? m_offered - count : 0;
    // The workers read the files left while the links are written.
    offerPending(m_offered);
    if (!together)
        return;
    try {
        m_mainStores->writeHeld();
    } catch (const CatalogueError& e) {
        showErrorPopUp(e.error().Description);
    }
}

void ScanEngine::offerPending(size_t from) {
    if (!m_prefetch)
        return;
    for (m_offered = std::max(m_offered, from);
         m_offered < m_pending.size() && m_prefetch->wantsMore(); ++m_offered) {
        const PendingFile& file = m_pending[m_offered];
        const QByteArray raw = file.folder.raw + file.item.name;
        const QString path = QFile::decodeName(raw);
        if (QFile::encodeName(path) == raw)
            m_prefetch->offer(path, file.item.typed ? std::optional(file.item.type) : std::nullopt);
    }
}

bool ScanEngine::readsFiles() const {
    return m_settings.ScanCompressedFiles ||
           (m_stores && (m_readMp3Tags || m_settings.CreateWordIndex ||
                         m_settings.ImportPreviewText || m_settings.ImportPreviewImage));
}

// Only regular files are opened: links are never followed, and FIFOs,
// sockets and devices could block or have side effects.
bool ScanEngine::analysed(const TreeItem& item) const {
    return m_readFiles && item.known && S_ISREG(item.facts.mode);
}

void ScanEngine::analyseFile(const WalkFolder& folder, const TreeItem& item, const QString& name,
                             qint32 fileId) {
    if (!analysed(item))
        return;
    // The row's key before the analysis, whose archive entries are rows too.
    const qint32 row = !m_checksums ? 0 : fileId > 0 ? fileId : m_main.get_LastIDFile();
    analyse(folder.raw + item.name, name, item, fileId);
    if (m_checksums &&
        m_checksums->read(folder.raw + item.name, qint64(item.facts.size), row, m_stopFlag))
        wroteRows(1);
}

qint64 ScanEngine::checksumFiles() const {
    return m_checksums ? m_checksums->files() : 0;
}

qint64 ScanEngine::checksumBytes() const {
    return m_checksums ? m_checksums->bytes() : 0;
}

// The row of a file (m_row, reused for every file).
const FileQuorvane& ScanEngine::buildRow(const WalkFolder& folder, const TreeItem& item,
                                         const QString& name) {
    FileQuorvane& row = m_row;
    row.FolderName = folder.catalogueName;
    row.Name = CleanSqlText(name);
    row.Extension = CleanSqlText(fileExtension(name));
    if (item.known) {
        const EntryFacts& facts = item.facts;
        row.Size = double(facts.size);
        row.DateCreated = localDate(facts.hasBirth ? facts.birth : facts.changed);
        row.DateLastAccessed = localDate(facts.accessed);
        row.DateModified = localDate(facts.modified);
        row.Properties = fileAttributeLetter(attributeWord(facts, item.name));
    } else {
        row.Size = 0;
        row.DateCreated = row.DateLastAccessed = row.DateModified = Date();
        row.Properties = fileAttributeLetter(0);
    }
    row.Description = m_descriptions->description(row.Extension);
    row.Media.id = m_media.id;
    return row;
}

void ScanEngine::analyse(const QByteArray& rawPath, const QString& name, const TreeItem& item,
                         qint32 fileId) {
    const QString path = QFile::decodeName(rawPath);
    if (QFile::encodeName(path) == rawPath) {
        if (m_prefetch)
            m_prefetch->start(path);
        m_dispatch->dispatch(path, item.typed ? std::optional(item.type) : std::nullopt, item.mp3,
                             fileId);
        if (m_prefetch)
            m_prefetch->finish();
        return;
    }
    // A name that is not valid text: reach the file through a link with a
    // plain name (and the same extension) in the run's work folder.
    if (!m_work->isValid())
        return;
    const QString extension = fileExtension(name);
    QString alias = m_work->linkFolder() + QStringLiteral("/scanned-file");
    if (!extension.isEmpty() && !extension.contains(QChar::ReplacementCharacter))
        alias += QLatin1Char('.') + extension;
    const QByteArray aliasBytes = QFile::encodeName(alias);
    if (symlink(rawPath.constData(), aliasBytes.constData()) != 0)
        return;
    // The rules see the name the file is opened by, as they always did.
    m_dispatch->dispatch(
        alias,
        item.headRead ? std::optional(NX_TextExtractor::Extractor::classifyHead(item.head, alias))
                      : std::nullopt,
        std::nullopt, fileId);
    unlink(aliasBytes.constData());
}

void ScanEngine::catalogueAudioTracks() {
    const QString folder = QStringLiteral("/");
    writeVirtualRow(m_pathToStart, folder);
    LinuxCdDriveAccess linuxDrives;
    CdDriveAccess& access = m_cdAccess ? *m_cdAccess : linuxDrives;
    int error = 0;
    std::unique_ptr<CdTableOfContents> toc = access.Open(m_pathToStart, error);
    int count = 0;
    if (!toc || toc->NumberOfTracks(count) != 0)
        return;
    const Date now = Date::now();
    for (int track = 1; track <= count; ++track) {
        if (!m_adding || stopAsked()) {
            set_ScanningInProcess(false);
            return;
        }
        Msf length;
        if (toc->TrackLength(track, length) != 0)
            continue;
        FileQuorvane row;
        row.Name = QStringLiteral("Track%1.cda").arg(track, 2, 10, QLatin1Char('0'));
        row.FullName = m_pathToStart + QLatin1Char('/') + row.Name;
        row.FolderName = folder;
        row.Extension = QStringLiteral("cda");
        // The track's audio: 2,352 bytes a frame.
        row.Size = double(length.offset()) * 2352.0;
        row.DateCreated = row.DateLastAccessed = row.DateModified = now;
        row.Properties = QStringLiteral("R");
        row.Description = QStringLiteral("CD audio track");
        row.OptionalDescription = QStringLiteral("%1:%2")
                                      .arg(length.Minute, 2, 10, QLatin1Char('0'))
                                      .arg(length.Second, 2, 10, QLatin1Char('0'));
        row.Media.id = m_media.id;
        NewFileScanned(row.FullName);
        if (!m_freshMedium)
            m_main.delete_File(m_media.id, folder, row.Name);
        m_main.set_Files(row);
        wroteRows(1);
    }
}

} // namespace QuorvaneCataloguing
