/*
 * Extracts an archive entry for opening and starts the desktop opener on a path. extractForOpening
 * lists the archive for the first non-folder entry whose cleaned name and stored folder equal the
 * catalogue's. It clears old open folders, makes a fresh one with mkdtemp, extracts into it and
 * leaves the copy read-only. startDesktopOpener spawns xdg-open or "gio open"; desktopOpenerEnded
 * polls without blocking; openWithDesktop joins the two, polling every 20 ms.
 */
#include "FileOpening.h"

#include "archives/ArchiveReader.h"
#include "archives/ArchiveText.h"
#include "foundation/Helpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

// The process environment handed unchanged to posix_spawn.
extern char** environ;

namespace QuorvaneApp {

using namespace QuorvaneSDK;

namespace {

// How long a desktop opener may take to say whether it managed; a slower
// one is left to go on by itself.
constexpr int kOpenerWaitMs = 10000;

// Only names with the open prefix are touched, and links are skipped so removeRecursively never
// reaches outside the temp folder.
void removeOldOpenFolders(const QString& temp) {
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    const QFileInfoList folders = QDir(temp).entryInfoList({openFolderPrefix() + QLatin1Char('*')},
                                                           QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders)
        if (folder.lastModified() < dayAgo && !folder.isSymLink())
            QDir(folder.absoluteFilePath()).removeRecursively();
}

// The folder of an entry as the scan stores it: "" at the archive's root,
// else ending with "/".
QString storedFolder(const QString& entryPath) {
    // Cleaned the same way as stored names, with "/" appended only when non-empty, so a root entry
    // stays "" as in the catalogue.
    QString folder = CleanSqlText(ArchiveText::folderPart(entryPath));
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder.append(QLatin1Char('/'));
    return folder;
}

// bytes keeps the encoded strings alive while argv points into them. argv[0] is used as a path
// with no PATH search, which findExecutable's absolute result satisfies. Returns 0 on failure; the
// child is not reaped here.
pid_t spawn(const QString& program, const QStringList& args) {
    std::vector<QByteArray> bytes{QFile::encodeName(program)};
    for (const QString& a : args)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

} // namespace

QString extractForOpening(const QString& archivePath, const FileQuorvaneCompressed& entry,
                          QString* error) {
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    std::unique_ptr<ArchiveReader> reader = ArchiveReader::open(archivePath);
    if (!reader)
        return fail(QStringLiteral("%1 cannot be read as an archive").arg(archivePath));
    // Archives extract by name: of entries that share one, the first.
    std::optional<ArchiveEntry> found;
    // Returning true continues the listing, false stops at the first match. So, with nothing
    // found, a false from list means the listing itself failed.
    const bool listed = reader->list([&](const ArchiveEntry& e) {
        if (e.IsFolder || CleanSqlText(ArchiveText::namePart(e.Path)) != entry.Name ||
            storedFolder(e.Path) != entry.FolderName)
            return true;
        found = e;
        return false;
    });
    if (!found)
        return fail(
            listed ? QStringLiteral("%1 holds no entry %2%3 any more")
                         .arg(archivePath, entry.FolderName, entry.Name)
                   : QStringLiteral("%1 cannot be read: %2").arg(archivePath, reader->lastError()));

    const QString temp = get_AppFolder(AppFolder::Temp);
    removeOldOpenFolders(temp);
    // mkdtemp replaces the six X in place; pattern then holds the created folder's name.
    QByteArray pattern = QFile::encodeName(temp + openFolderPrefix() + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return fail(QStringLiteral("cannot make a folder in %1: %2")
                        .arg(temp, QString::fromLocal8Bit(std::strerror(errno))));
    const QString folder = QFile::decodeName(pattern);
    // The entry's own size bounds what is written, however large it is.
    const QString written = reader->extract(
        *found, folder, qMax<qint64>(qint64(found->Size), ArchiveReader::kDefaultLimit));
    // The folder is removed so a failed extraction leaves nothing behind.
    if (written.isEmpty() || !QFileInfo(written).isFile()) {
        QDir(folder).removeRecursively();
        return fail(QStringLiteral("%1 could not be extracted from %2: %3")
                        .arg(entry.Name, archivePath, reader->lastError()));
    }
    // A copy: changing it would change nothing in the archive.
    QFile::setPermissions(written, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    return written;
}

// "gio" needs "open" before the path: args become ["open", path].
std::optional<DesktopOpener> startDesktopOpener(const QString& path, QString* error) {
    QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    QStringList args{path};
    if (program.isEmpty()) {
        program = QStandardPaths::findExecutable(QStringLiteral("gio"));
        args.prepend(QStringLiteral("open"));
    }
    if (program.isEmpty()) {
        if (error)
            *error = QStringLiteral("no program opens files here (install xdg-utils)");
        return std::nullopt;
    }
    const pid_t pid = spawn(program, args);
    if (pid <= 0) {
        if (error)
            *error = QStringLiteral("%1 could not be started").arg(program);
        return std::nullopt;
    }
    return DesktopOpener{pid, program, path};
}

// Retried on EINTR. 0 means still running; any other failure, such as the child already reaped, is
// taken as success. A child ended by a signal is reported with status 128.
std::optional<bool> desktopOpenerEnded(const DesktopOpener& opener, QString* error) {
    int status = 0;
    pid_t done;
    do
        done = ::waitpid(pid_t(opener.pid), &status, WNOHANG);
    while (done < 0 && errno == EINTR);
    if (done == 0)
        return std::nullopt;
    // Reaped elsewhere: nothing says it failed.
    if (done < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        return true;
    if (error)
        *error = QStringLiteral("%1 could not open %2 (exit status %3)")
                     .arg(QFileInfo(opener.program).fileName(), opener.path)
                     .arg(WIFEXITED(status) ? WEXITSTATUS(status) : 128);
    return false;
}

// Up to 500 polls of 20 ms. Past that the opener is left running and success is assumed.
bool openWithDesktop(const QString& path, QString* error) {
    const std::optional<DesktopOpener> opener = startDesktopOpener(path, error);
    if (!opener)
        return false;
    // A slower opener is left to go on by itself.
    for (int waited = 0; waited < kOpenerWaitMs; waited += 20) {
        if (const std::optional<bool> ended = desktopOpenerEnded(*opener, error))
            return *ended;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace QuorvaneApp
