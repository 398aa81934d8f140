// An update by changes: the tree is walked and looked at (no file opened),
// compared with the medium's stored rows by folder and name, the host sees
// what changed, and only that is written. A file of unchanged size and
// modification time keeps its row and all that hangs on it untouched.

#include "ScanBatch.h"
#include "ScanEngine.h"
#include "ScanText.h"
#include "TreeReader.h"

#include "archives/ArchiveText.h"
#include "catalogue/FolderRow.h"
#include "catalogue/Main.h"
#include "catalogue/MediumChangeStore.h"
#include "foundation/Helpers.h"

#include <QFile>
#include <QHash>

#include <cmath>
#include <ctime>

namespace QuorvaneCataloguing {

using namespace QuorvaneSDK;

namespace {

const QString kVirtualName = folderRowName();

// Names lose characters 0, 1, 9, 10 and 13 when stored: a line feed cannot
// appear in a key.
QString keyOf(const QString& folder, const QString& name) {
    return folder + QLatin1Char('\n') + name;
}

// What a stored row is compared by: whole bytes and whole seconds.
struct Facts {
    qint64 size = 0;
    qint64 modified = 0;
    bool operator==(const Facts&) const = default;
};

Facts factsOf(const TreeItem& item) {
    if (!item.known)
        return {0, MediumChangeStore::secondsOf(ClampDate1900(Date()))};
    return {qint64(item.facts.size),
            MediumChangeStore::secondsOf(ClampDate1900(localDate(item.facts.modified)))};
}

Facts factsOf(const StoredEntry& e) {
    return {std::isfinite(e.Size) ? std::llround(e.Size) : 0, e.Modified};
}

QString moveKey(const QString& name, const Facts& f) {
    return name + QLatin1Char('\n') + QString::number(f.size) + QLatin1Char('\n') +
           QString::number(f.modified);
}

} // namespace

// What a quick update knows of each stored folder: when its row was
// written, how many entries it had (files and sub-folders) and where its
// files are in the stored list.
struct ScanEngine::QuickFolders {
    struct Folder {
        qint64 written = 0;
        qint64 entries = 0;
    };
    QHash<QString, Folder> folders;
    QHash<QString, QList<int>> files;
};

ScanEngine::QuickFolders ScanEngine::quickFolders(const QList<StoredEntry>& stored) {
    QuickFolders quick;
    for (int i = 0; i < stored.size(); ++i) {
        const StoredEntry& e = stored.at(i);
        if (e.Name != kVirtualName) {
            ++quick.folders[e.FolderName].entries;
            quick.files[e.FolderName].append(i);
            continue;
        }
        quick.folders[e.FolderName].written = e.Modified;
        // A sub-folder is an entry of its parent ("/a/b/" of "/a/").
        const qsizetype slash = e.FolderName.lastIndexOf(QLatin1Char('/'), -2);
        if (slash >= 0)
            ++quick.folders[e.FolderName.left(slash + 1)].entries;
    }
    return quick;
}

// Called on the reading thread: reads `quick` only.
std::function<bool(const QByteArray&, qint64, qint64)>
ScanEngine::quickTest(const QuickFolders& quick, const QString& startCataloguePath) {
    return
        [&quick, startCataloguePath](const QByteArray& relative, qint64 modified, qint64 entries) {
            const QString name = CleanSqlText(startCataloguePath + QString::fromUtf8(relative));
            const auto it = quick.folders.constFind(name);
            if (it == quick.folders.cend() || it->written == 0)
                return false;
            // Modified before its row was written, with a margin for the coarse
            // times of some file systems and for a change made while it was read.
            const qint64 seconds = MediumChangeStore::secondsOf(ClampDate1900(localDate(modified)));
            return seconds + 2 < it->written && entries == it->entries;
        };
}

struct ScanEngine::ChangePlan {
    struct File {
        int folder = 0; // in folders
        TreeItem item;
        QString name; // as stored (cleaned)
        qint32 id = 0;
        Facts facts;
        double oldSize = 0; // changed: as stored
    };
    std::vector<WalkFolder> folders;
    std::vector<File> added, changed;
    std::vector<File> moved;           // id: the row that moves; folder: where to
    QList<StoredEntry> removed;        // files, then
    QList<StoredEntry> removedFolders; // folder rows
    std::vector<int> addedFolders;     // in folders
    QStringList skippedFolders;        // a quick update's
    QHash<qint32, QString> movedFrom;  // moved row -> its old folder
    qint32 unchanged = 0;
    QStringList unreadable; // catalogue names of folders not read
};

void ScanEngine::updateByChanges() {
    settleExcludes(false);
    ChangePlan plan;
    if (!planChanges(plan)) {
        set_ScanningInProcess(false);
        return;
    }
    reportChanges(plan);
    if (!m_host.confirmChanges(m_report))
        return;
    m_changesApplied = true;
    // From here on the run writes.
    m_main.set_Media(m_media);
    if (!m_audioCd)
        recordIdentity();
    settleExcludes(true);
    markIncomplete();
    ArchiveText::StableLocalTimeZone stableZone;
    openRun();
    applyChanges(plan);
    closeRun();
}

// The walk and the comparison; false when the run was stopped first.
bool ScanEngine::planChanges(ChangePlan& plan) {
    const std::optional<QList<StoredEntry>> stored =
        MediumChangeStore(m_main.database()).entries(m_media.id);
    if (!stored) {
        m_host.reportProblem(QStringLiteral("the medium's rows cannot be read"));
        return false;
    }
    QMultiHash<QString, int> byKey;
    byKey.reserve(stored->size());
    for (int i = 0; i < stored->size(); ++i)
        byKey.insert(keyOf(stored->at(i).FolderName, stored->at(i).Name), i);
    std::vector<bool> seen(size_t(stored->size()), false);
    const auto take = [&](const QString& key) -> int {
        for (auto it = byKey.find(key); it != byKey.end() && it.key() == key; ++it)
            if (!seen[size_t(it.value())]) {
                seen[size_t(it.value())] = true;
                return it.value();
            }
        return -1;
    };

    const QString start = startFolder();
    TreeReader::Options options;
    options.subFolders = m_settings.ScanSubFolders;
    options.onlyFolders = m_settings.ScanOnlyFolders;
    options.excludes = m_rules.isEmpty() ? nullptr : &m_rules;
    const QuickFolders quick = m_quick ? quickFolders(*stored) : QuickFolders();
    if (m_quick)
        options.filesUnchanged = quickTest(quick, startCataloguePath());
    TreeReader reader(QFile::encodeName(start), options);
    std::vector<int> path; // indices in plan.folders, from the start down
    std::vector<WalkFolder> walkPath;
    QSet<QString> entered;
    while (std::optional<std::vector<TreeItem>> items = reader.next()) {
        for (TreeItem& item : *items) {
            if (!m_adding || stopAsked())
                return false;
            if (item.kind == TreeItem::Kind::Folder) {
                WalkFolder folder = folderOf(walkPath, item, start, startCataloguePath());
                folder.raw += folder.raw.endsWith('/') ? "" : "/";
                if (!folder.shown.endsWith(QLatin1Char('/')))
                    folder.shown += QLatin1Char('/');
                ++m_folderCounter;
                if (item.openError != 0)
                    plan.unreadable.append(folder.catalogueName);
                const bool first = !entered.contains(folder.catalogueName);
                entered.insert(folder.catalogueName);
                if (first && take(keyOf(folder.catalogueName, kVirtualName)) < 0)
                    plan.addedFolders.push_back(int(plan.folders.size()));
                walkPath.resize(size_t(item.depth) + 1);
                walkPath.back() = folder;
                path.resize(size_t(item.depth) + 1);
                path.back() = int(plan.folders.size());
                if (item.filesSkipped) {
                    // Its stored files stand as they are, unseen.
                    plan.skippedFolders.append(folder.catalogueName);
                    for (int at : quick.files.value(folder.catalogueName))
                        if (!seen[size_t(at)]) {
                            seen[size_t(at)] = true;
                            ++plan.unchanged;
                        }
                }
                plan.folders.push_back(std::move(folder));
                continue;
            }
            if (item.kind == TreeItem::Kind::Excluded) {
                excludedEntry(item);
                continue;
            }
            const WalkFolder& folder = plan.folders[size_t(path[size_t(item.depth)])];
            if (item.kind == TreeItem::Kind::Gone)
                continue;
            const QString shownName = QString::fromUtf8(item.name);
            ChangePlan::File file{
                path[size_t(item.depth)], std::move(item), CleanSqlText(shownName), 0, {}};
            file.facts = factsOf(file.item);
            fileScanned(folder.shown, shownName, double(file.facts.size));
            const int at = take(keyOf(folder.catalogueName, file.name));
            if (at < 0) {
                plan.added.push_back(std::move(file));
            } else if (factsOf(stored->at(at)) == file.facts) {
                ++plan.unchanged;
            } else {
                file.id = stored->at(at).IDFile;
                file.oldSize = stored->at(at).Size;
                plan.changed.push_back(std::move(file));
            }
        }
    }
    if (!m_adding || stopAsked())
        return false;

    // What was not met: removed, unless its folder could not be read now.
    const auto belowUnreadable = [&](const QString& folder) {
        for (const QString& u : plan.unreadable)
            if (folder.startsWith(u))
                return true;
        return false;
    };
    QList<StoredEntry> gone;
    for (int i = 0; i < stored->size(); ++i) {
        const StoredEntry& e = stored->at(i);
        if (seen[size_t(i)] || belowUnreadable(e.FolderName))
            continue;
        if (e.Name == kVirtualName)
            plan.removedFolders.append(e);
        else
            gone.append(e);
    }
    // A file gone from one folder and found in another with the same name,
    // size and time has moved: its row goes with it.
    QMultiHash<QString, size_t> addedByFacts;
    for (size_t i = 0; i < plan.added.size(); ++i)
        addedByFacts.insert(moveKey(plan.added[i].name, plan.added[i].facts), i);
    std::vector<bool> movedAway(plan.added.size(), false);
    for (const StoredEntry& e : gone) {
        const QString key = moveKey(e.Name, factsOf(e));
        size_t to = plan.added.size();
        for (auto it = addedByFacts.find(key); it != addedByFacts.end() && it.key() == key; ++it)
            if (!movedAway[it.value()]) {
                to = it.value();
                break;
            }
        if (to == plan.added.size()) {
            plan.removed.append(e);
            continue;
        }
        movedAway[to] = true;
        ChangePlan::File moved = plan.added[to];
        moved.id = e.IDFile;
        plan.movedFrom.insert(e.IDFile, e.FolderName);
        plan.moved.push_back(std::move(moved));
    }
    std::vector<ChangePlan::File> stillAdded;
    for (size_t i = 0; i < plan.added.size(); ++i)
        if (!movedAway[i])
            stillAdded.push_back(std::move(plan.added[i]));
    plan.added = std::move(stillAdded);
    return true;
}

void ScanEngine::reportChanges(const ChangePlan& plan) {
    ChangeReport& r = m_report;
    r = ChangeReport{};
    const auto entry = [&](const ChangePlan::File& f) {
        ChangedEntry e;
        e.id = f.id;
        e.folder = plan.folders[size_t(f.folder)].catalogueName;
        e.name = f.name;
        e.size = double(f.facts.size);
        return e;
    };
    for (const ChangePlan::File& f : plan.added)
        r.added.append(entry(f));
    for (const ChangePlan::File& f : plan.changed) {
        r.changed.append(entry(f));
        r.changed.back().oldSize = f.oldSize;
    }
    for (const ChangePlan::File& f : plan.moved) {
        ChangedEntry e = entry(f);
        e.fromFolder = plan.movedFrom.value(f.id);
        r.moved.append(e);
    }
    for (const StoredEntry& s : plan.removed)
        r.removed.append({s.IDFile, s.FolderName, s.Name, QString(), s.Size, 0});
    for (int i : plan.addedFolders)
        r.addedFolders.append(plan.folders[size_t(i)].catalogueName);
    for (const StoredEntry& s : plan.removedFolders)
        r.removedFolders.append(s.FolderName);
    r.unchanged = plan.unchanged;
    r.unreadableFolders = plan.unreadable;
    r.skippedFolders = plan.skippedFolders;
}

void ScanEngine::applyProgress(const QString& folder, const QString& name) {
    m_pendingFolder = folder;
    m_pendingName = name;
    m_fileLabelStale = true;
    m_progress.elapsedMs = m_runClock.elapsed();
    if (labelsDue())
        refreshLabels();
    m_host.progress(m_progress);
}

// Removals first, then moves, new folders, files analysed again in place
// and new files; each step is committed with its batch, so a stop keeps
// what was applied and the next update finds the rest.
void ScanEngine::applyChanges(const ChangePlan& plan) {
    const auto stopped = [this] {
        if (m_adding && !stopAsked())
            return false;
        set_ScanningInProcess(false);
        return true;
    };
    for (const QList<StoredEntry>* rows : {&plan.removed, &plan.removedFolders})
        for (const StoredEntry& e : *rows) {
            if (stopped())
                return;
            applyProgress(e.FolderName, e.Name);
            m_main.delete_Files(e.IDFile);
            wroteRows(1);
        }
    MediumChangeStore store(m_main.database());
    for (const ChangePlan::File& f : plan.moved) {
        if (stopped())
            return;
        const WalkFolder& folder = plan.folders[size_t(f.folder)];
        applyProgress(folder.shown, f.name);
        store.moveFile(f.id, folder.catalogueName);
        wroteRows(1);
    }
    const qint32 folders = m_folderCounter;
    for (int i : plan.addedFolders) {
        if (stopped())
            return;
        const WalkFolder& folder = plan.folders[size_t(i)];
        writeVirtualRow(folder.shown, folder.catalogueName, false);
    }
    m_folderCounter = folders;
    for (const ChangePlan::File& f : plan.changed) {
        if (stopped())
            return;
        const WalkFolder& folder = plan.folders[size_t(f.folder)];
        const QString name = QString::fromUtf8(f.item.name);
        applyProgress(folder.shown, name);
        store.rewriteFile(f.id, buildRow(folder, f.item, name));
        wroteRows(1);
        analyseFile(folder, f.item, name, f.id);
    }
    for (const ChangePlan::File& f : plan.added) {
        if (stopped())
            return;
        const WalkFolder& folder = plan.folders[size_t(f.folder)];
        const QString name = QString::fromUtf8(f.item.name);
        applyProgress(folder.shown, name);
        buildRow(folder, f.item, name);
        m_main.set_Files(m_row);
        wroteRows(1);
        analyseFile(folder, f.item, name);
    }
}

} // namespace QuorvaneCataloguing
