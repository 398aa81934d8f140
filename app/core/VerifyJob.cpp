/*
 * VerifyJob::run compares a medium's catalogued files with the files now in its folder on disk.
 * Catalogue rows and disk files are first matched by full path: unmatched rows are Missing,
 * unmatched disk files are New, and a differing size or whole-second modification time is Changed.
 * Only files that agree on both and have a stored checksum are read again, with progress paced to
 * the listener; another checksum is Corrupted and a failed read is Unreadable. m_stop can end the
 * listing or the reading with Result::Stopped.
 */
#include "VerifyJob.h"

#include "ConnectedMedium.h"
#include "DiskFiles.h"
#include "FileLocation.h"

#include "analysis/ContentChecksum.h"
#include "catalogue/DuplicateStore.h"
#include "catalogue/Main.h"

#include <QHash>

namespace QuorvaneApp {

using namespace QuorvaneSDK;
using State = VerifyFinding::State;
using Result = VerifyOutcome::Result;

namespace {

QString joined(const QString& folder, const QString& name) {
    // Adds no second slash when the folder already ends with one, as a root folder does.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString dateText(const Date& date) {
    char text[20] = {};
    // writeText fills 19 characters of the zeroed buffer. On failure a question mark is shown.
    return date.writeText(text) ? QString::fromLatin1(text, 19) : QStringLiteral("?");
}

QString changeText(const CopyRow& then, const CopyRow& now) {
    QStringList what;
    if (then.Size != now.Size)
        what.append(QStringLiteral("size %1 bytes, now %2").arg(then.Size).arg(now.Size));
    // Times are compared in whole seconds, so a difference below a second is not a change.
    if (wholeSeconds(then.Modified) != wholeSeconds(now.Modified))
        what.append(QStringLiteral("modified %1, now %2")
                        .arg(dateText(then.Modified), dateText(now.Modified)));
    // The result is empty only when size and time both agree, which run takes to mean unchanged.
    return what.join(QStringLiteral("; "));
}

} // namespace

QString stateName(State state) {
    switch (state) {
    case State::Changed:
        return QStringLiteral("changed");
    case State::Corrupted:
        return QStringLiteral("silent corruption");
    case State::Missing:
        return QStringLiteral("missing");
    case State::New:
        return QStringLiteral("new");
    case State::Unreadable:
        break;
    }
    // Unreadable falls through to this name, as does any value outside the cases.
    return QStringLiteral("unreadable");
}

qint64 VerifyOutcome::count(State state) const {
    return std::count_if(findings.begin(), findings.end(),
                         [state](const VerifyFinding& f) { return f.state == state; });
}

VerifyOutcome VerifyJob::run() {
    VerifyOutcome out;
    ProgressPacer pacer(m_progressMs);
    Database& db = m_main.database();
    const ConnectedMedium found = findConnectedMedium(db, m_media);
    const std::optional<QList<CopyRow>> catalogued = DuplicateStore(db).files(m_media);
    // Both failures stop here. NotConnected is reported as such; any other status, or a failed
    // catalogue read, is Failed, with the medium's message or a generic one.
    if (found.status != ConnectedMedium::Status::Connected || !catalogued) {
        out.result = found.status == ConnectedMedium::Status::NotConnected ? Result::NotConnected
                                                                           : Result::Failed;
        out.message = found.message.isEmpty()
                          ? QStringLiteral("the files of medium %1 cannot be read").arg(m_media)
                          : found.message;
        return out;
    }
    const MediumPlace& place = found.place;
    out.folder = place.Folder;

    DiskFiles disk = readDiskFiles(place.Folder, &m_stop);
    if (disk.stopped) {
        out.result = Result::Stopped;
        return out;
    }
    out.unreadableFolders = disk.unreadable;
    QHash<QString, qsizetype> onDisk;
    for (qsizetype i = 0; i < disk.files.size(); ++i) {
        const CopyRow& r = disk.files.at(i);
        // The disk row's folder name loses its first character before joining, so the keys are
        // full paths that can be compared with those built from folderPath.
        onDisk.insert(joined(joined(place.Folder, r.FolderName.mid(1)), r.FileName), i);
    }
    // Marks the disk files claimed by a catalogue row; those still unmarked afterwards become New.
    QList<bool> matched(disk.files.size(), false);

    // Size and time first; the files whose content is read again after.
    QList<QPair<QString, const CopyRow*>> toRead;
    for (const CopyRow& row : *catalogued) {
        const QString folder = place.folderPath(row.FolderName);
        const QString path = folder.isEmpty() ? QString() : joined(folder, row.FileName);
        // An empty folder path from folderPath makes the row Missing without a lookup.
        const qsizetype at = path.isEmpty() ? -1 : onDisk.value(path, -1);
        if (at < 0) {
            out.findings.append({State::Missing, path, row, QString()});
            continue;
        }
        matched[at] = true;
        const QString change = changeText(row, disk.files.at(at));
        // A file whose size and time agree but that has no checksum is counted without being read.
        if (!change.isEmpty())
            out.findings.append({State::Changed, path, row, change});
        else if (row.hasChecksum())
            toRead.append({path, &row});
        else
            ++out.withoutChecksum;
    }
    for (qsizetype i = 0; i < disk.files.size(); ++i)
        if (!matched.at(i)) {
            const CopyRow& r = disk.files.at(i);
            out.findings.append({State::New,
                                 joined(joined(place.Folder, r.FolderName.mid(1)), r.FileName), r,
                                 QString()});
        }

    ChecksumProgress& p = out.last;
    // The file and byte totals are set before reading, so each progress report can show how far
    // along the run is.
    p.filesTotal = toRead.size();
    for (const auto& [path, row] : toRead)
        p.bytesTotal += row->Size;
    // always makes the pacer let a report through; it is used once, after the loop.
    const auto tell = [&](bool always) {
        if (m_listener && pacer.due(p, always))
            m_listener->progress(p);
    };
    ContentChecksum reader;
    for (const auto& [path, row] : toRead) {
        p.currentFile = path;
        // The checks of opening a catalogued file: a link that leads
        // outside the medium's folder is not read.
        const FileLocation where = locateCatalogued(
            found.medium, place, row->FolderName, row->FileName, double(row->Size), row->Modified);
        if (where.status != FileLocation::Status::Found) {
            out.findings.append({State::Unreadable, path, *row, where.message});
            continue;
        }
        const ChecksumResult r = reader.ofFile(path, &m_stop, [&](qint64 bytes) {
            p.bytes += bytes;
            tell(false);
        });
        // A stop in the middle of a file breaks out without counting that file. The final progress
        // report, ok and seconds are still filled in.
        if (r.status == ChecksumResult::Status::Stopped) {
            out.result = Result::Stopped;
            break;
        }
        ++p.files;
        if (!r.done())
            out.findings.append({State::Unreadable, path, *row, r.error});
        else if (r.checksum != row->Checksum)
            out.findings.append({State::Corrupted, path, *row,
                                 QStringLiteral("same size and modification time, other content "
                                                "(checksum %1, now %2)")
                                     .arg(row->Checksum, r.checksum)});
        else
            ++out.contentChecked;
        tell(false);
    }
    tell(true);
    // ok is the number of files whose content matched, plus those without a checksum whose size
    // and time agreed.
    out.ok = out.contentChecked + out.withoutChecksum;
    out.seconds = pacer.seconds();
    return out;
}

} // namespace QuorvaneApp
