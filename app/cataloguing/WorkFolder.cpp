/*
 * Makes a unique scan-XXXXXX folder under the app's Uncompress folder, with an "entries" subfolder
 * for extraction. While the object lives it holds an exclusive flock on the folder's ".lock" file.
 * isAbandoned probes that lock from another run, and empty() clears only the entries subfolder.
 */
#include "WorkFolder.h"

#include "foundation/Helpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace QuorvaneCataloguing {

namespace {

QString lockFileOf(const QString& root) {
    return root + QStringLiteral("/.lock");
}

int openLockFile(const QString& root, int flags) {
    // O_CLOEXEC keeps the lock out of child processes; O_NOFOLLOW refuses a .lock that is a
    // symbolic link.
    return ::open(QFile::encodeName(lockFileOf(root)).constData(), flags | O_CLOEXEC | O_NOFOLLOW,
                  0600);
}

} // namespace

WorkFolder::WorkFolder() {
    const QString parent = QuorvaneSDK::get_AppFolder(QuorvaneSDK::AppFolder::Uncompress);
    QDir().mkpath(parent);
    QTemporaryDir dir(QDir(parent).filePath(namePrefix() + QStringLiteral("XXXXXX")));
    if (!dir.isValid())
        return;
    // Otherwise the folder would be deleted when dir leaves scope.
    dir.setAutoRemove(false);
    m_root = dir.path();
    m_lockFd = openLockFile(m_root, O_RDWR | O_CREAT);
    // The lock lasts while m_lockFd stays open; a folder whose lock could not be taken is still
    // used.
    if (m_lockFd >= 0 && flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
    const QString entries = m_root + QStringLiteral("/entries");
    if (QDir().mkpath(entries))
        m_path = entries;
}

WorkFolder::~WorkFolder() {
    if (!m_root.isEmpty())
        QDir(m_root).removeRecursively();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool WorkFolder::isAbandoned(const QString& root) {
    const int fd = openLockFile(root, O_RDONLY);
    if (fd < 0) {
        const QDateTime changed = QFileInfo(root).lastModified();
        // With no lock file, the folder counts as abandoned only when last modified over 86400
        // seconds ago.
        return changed.isValid() && changed.secsTo(QDateTime::currentDateTime()) > 24 * 3600;
    }
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

void WorkFolder::empty() const {
    if (m_path.isEmpty())
        return;
    QDir dir(m_path);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link to a folder is removed as a link, so its target is never emptied.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace QuorvaneCataloguing
