/*
 * Turns a catalogued row into a path on its medium as that medium is mounted now, and checks the
 * path before anything uses it. locateFile and locateEntry read the row through Main, load the
 * medium's stored location, compute presence for that one medium, and pass everything to
 * locateCatalogued. locateCatalogued rejects stored folders and names with "." or ".." parts, "/"
 * or NUL. It builds the path, confirms with lstat that something is there, and requires the
 * link-resolved target to stay under the resolved medium folder. For files, it compares size and
 * modification time with the catalogue's.
 */
#include "FileLocation.h"

#include "catalogue/FolderRow.h"
#include "catalogue/Main.h"
#include "catalogue/MediumIdentityStore.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

namespace QuorvaneApp {

using namespace QuorvaneSDK;

namespace {

// A stored folder name is followed only when none of its parts steps out.
bool safeFolderName(const QString& folderName) {
    // A NUL would cut the encoded path short at the system call, so the path opened would differ
    // from the one checked.
    if (folderName.contains(QChar(0)))
        return false;
    // Only whole "." and ".." parts are refused: "a/../b/" fails, while empty parts from "a//b" or
    // a trailing "/" pass.
    for (const QStringView part : QStringView(folderName).split(QLatin1Char('/')))
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

// A stored file name is one name: never a path, never "." or "..".
bool safeName(const QString& name) {
    // An empty name is refused too, since appending it would give the folder itself.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// A prefix test with a "/" boundary: "/mnt/a" contains "/mnt/a/x" but not "/mnt/ab"; the root
// contains every absolute path.
bool within(const QString& parent, const QString& path) {
    if (parent == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == parent || path.startsWith(parent + QLatin1Char('/'));
}

QString realPath(const QString& path) {
    // Resolves every link and "."/".." part; "" when the path cannot be resolved, which the caller
    // treats as a refusal.
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), resolved))
        return QString();
    return QFile::decodeName(resolved);
}

// Local time, whole seconds, as the scan records a file's dates.
QString localTimeText(time_t seconds) {
    // The 19 characters "YYYY-MM-DD HH:MM:SS" match dateText's form, so the two texts can be
    // compared directly.
    struct tm parts {};
    if (!localtime_r(&seconds, &parts))
        return QString();
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return QString::fromLatin1(text);
}

QString dateText(const Date& date) {
    // Nineteen characters plus the terminator; a null date or a failed write gives "", which
    // changes() takes as "no date to compare".
    char text[20] = {};
    if (date.isNull() || !date.writeText(text))
        return QString();
    return QString::fromLatin1(text, 19);
}

// "" when the file is as catalogued, else what differs.
QString changes(const struct stat& st, double size, const Date& modified) {
    // Sizes compare as whole numbers: a catalogued 1024.0 equals an st_size of 1024. Times compare
    // as local text in whole seconds, so sub-second changes never count.
    QStringList what;
    if (qint64(size) != qint64(st.st_size))
        what.append(QStringLiteral("size %1 bytes, now %2").arg(qint64(size)).arg(st.st_size));
    const QString then = dateText(modified), now = localTimeText(st.st_mtim.tv_sec);
    if (!then.isEmpty() && then != now)
        what.append(QStringLiteral("modified %1, now %2").arg(then, now));
    return what.join(QStringLiteral("; "));
}

// Keeps what r already holds (medium, place, identity, isFolder, any path) and only sets the
// status and message.
FileLocation refused(FileLocation r, const QString& why) {
    r.status = FileLocation::Status::Refused;
    r.message = why + QStringLiteral("; it is not opened");
    return r;
}

// An unreadable medium leaves the status Unknown. setMedia marks the media changed, so refresh()
// always computes places and place() finds this medium.
FileLocation located(Main& main, const FileQuorvane& file) {
    FileLocation r;
    const std::optional<MediumLocation> medium =
        MediumIdentityStore(main.database()).location(file.Media.id);
    if (!medium) {
        r.message = QStringLiteral("the medium of file %1 cannot be read").arg(file.id);
        return r;
    }
    MediaPresence presence;
    presence.setMedia({*medium});
    presence.refresh();
    return locateCatalogued(*medium, *presence.place(medium->IDMedia), file.FolderName, file.Name,
                            file.Size, file.DateModified);
}

} // namespace

QString notConnectedText(const MediumLocation& medium) {
    return QStringLiteral("medium %1 is not connected (%2)")
        .arg(medium.Label, describeIdentity(medium));
}

FileLocation locateCatalogued(const MediumLocation& medium, const MediumPlace& place,
                              const QString& folderName, const QString& name, double size,
                              const Date& modified) {
    FileLocation r;
    r.medium = medium;
    r.place = place;
    r.identity = describeIdentity(medium);
    // Checked first: with no place there is no path to build or test.
    if (!place.Connected) {
        r.status = FileLocation::Status::NotConnected;
        r.message = notConnectedText(medium);
        return r;
    }
    r.isFolder = name == folderRowName();
    // NUL is shown as "?" so the message stays printable.
    if (!safeFolderName(folderName))
        return refused(r, QStringLiteral("the catalogued folder \"%1\" would lead outside the "
                                         "medium's folder")
                              .arg(QString(folderName).replace(QChar(0), QLatin1Char('?'))));
    if (!r.isFolder && !safeName(name))
        return refused(r, QStringLiteral("the catalogued name \"%1\" would lead outside the "
                                         "medium's folder")
                              .arg(QString(name).replace(QChar(0), QLatin1Char('?'))));
    // folderPath gives "" when no rule applies. This first containment test is lexical and touches
    // nothing on disk.
    const QString folder = place.folderPath(folderName);
    if (folder.isEmpty() || !within(place.Folder, folder))
        return refused(r, QStringLiteral("the catalogued folder \"%1\" is not inside the "
                                         "medium's folder %2")
                              .arg(folderName, place.Folder));
    // Folder "/mnt/a" and name "x.txt" give "/mnt/a/x.txt"; folder "/" gives "/x.txt".
    r.path = r.isFolder
                 ? folder
                 : (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + name;

    struct stat st {};
    // lstat does not follow links, so a dangling link counts as present here and is then refused
    // because realpath fails.
    if (::lstat(QFile::encodeName(r.path).constData(), &st) != 0) {
        r.status = FileLocation::Status::Missing;
        r.message = QStringLiteral("%1 is not there any more (medium %2 is connected at %3)")
                        .arg(r.path, medium.Label, place.MountPoint);
        return r;
    }
    // A link on the medium may point anywhere: what it leads to must still
    // lie in the medium's folder.
    const QString real = realPath(r.path), base = realPath(place.Folder);
    // Both sides are resolved, so a link inside the medium folder's own path does not cause a
    // false refusal.
    if (real.isEmpty() || base.isEmpty() || !within(base, real))
        return refused(r, QStringLiteral("%1 leads outside the medium's folder").arg(r.path));
    // stat follows to the real target; if it fails, or for a folder row, no change is reported.
    if (!r.isFolder && ::stat(QFile::encodeName(real).constData(), &st) == 0) {
        const QString differences = changes(st, size, modified);
        if (!differences.isEmpty()) {
            r.changed = true;
            r.changeText =
                QStringLiteral("the file changed since it was catalogued (%1)").arg(differences);
        }
    }
    r.status = FileLocation::Status::Found;
    return r;
}

// An id of 0 means no such row; the status stays Unknown.
FileLocation locateFile(Main& main, qint32 IDFile) {
    const FileQuorvane file = main.get_File(IDFile);
    if (file.id == 0) {
        FileLocation r;
        r.message = QStringLiteral("no file with ID %1").arg(IDFile);
        return r;
    }
    return located(main, file);
}

// *entry is filled even when nothing is found; the location returned is the parent archive's.
FileLocation locateEntry(Main& main, qint32 IDFileContained, FileQuorvaneCompressed* entry) {
    const FileQuorvaneCompressed found = main.get_FileCompressed(IDFileContained);
    if (entry)
        *entry = found;
    if (found.id == 0 || found.ParentFile.id == 0) {
        FileLocation r;
        r.message = QStringLiteral("no contained file with ID %1").arg(IDFileContained);
        return r;
    }
    return located(main, found.ParentFile);
}

} // namespace QuorvaneApp
