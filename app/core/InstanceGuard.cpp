#include "InstanceGuard.h"

#include "foundation/BaseFolder.h"

#include <QByteArray>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace QuorvaneApp {

namespace {

// A lock of the open file description, not of the process: a second guard
// in the same process is refused too, and closing the descriptor (or the
// process ending) releases it.
bool lockWhole(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

qint64 readPid(int fd) {
    char buffer[32] = {};
    const ssize_t n = pread(fd, buffer, sizeof buffer - 1, 0);
    if (n <= 0)
        return 0;
    bool ok = false;
    const qint64 pid = QByteArray(buffer, int(n)).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

void writePid(int fd) {
    const QByteArray text = QByteArray::number(qint64(getpid())) + '\n';
    if (ftruncate(fd, 0) != 0)
        return;
    if (pwrite(fd, text.constData(), size_t(text.size()), 0) == text.size())
        fsync(fd);
}

} // namespace

QString InstanceGuard::defaultLockFile() {
    return QuorvaneSDK::baseFolder() + QStringLiteral("/Quorvane.lock");
}

InstanceGuard::InstanceGuard(const QString& lockFile) : m_path(lockFile) {
    const QByteArray raw = QFile::encodeName(lockFile);
    m_fd = ::open(raw.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_error = QStringLiteral("cannot make the lock file %1: %2")
                      .arg(lockFile, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (lockWhole(m_fd)) {
        writePid(m_fd);
        return;
    }
    const int lockError = errno;
    if (lockError == EAGAIN || lockError == EACCES) {
        // The holder writes its id right after taking the lock.
        for (int attempt = 0; attempt < 20 && m_holderPid == 0; ++attempt) {
            m_holderPid = readPid(m_fd);
            if (m_holderPid == 0)
                QThread::msleep(10);
        }
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    // A file system without locks (some network shares) or any other
    // failure: no other instance is known to run, so it is not said that one does.
    m_error = QStringLiteral("cannot lock the file %1: %2")
                  .arg(lockFile, QString::fromLocal8Bit(std::strerror(lockError)));
    ::close(m_fd);
    m_fd = -1;
}

InstanceGuard::~InstanceGuard() {
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace QuorvaneApp
