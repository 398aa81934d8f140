#include "MountWatch.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace QuorvaneApp {

MountWatch::MountWatch(const QString& path) : m_path(path) {
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
}

MountWatch::~MountWatch() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool MountWatch::changed() {
    if (m_fd < 0)
        return true;
    pollfd p{m_fd, POLLPRI, 0};
    int n;
    do
        n = ::poll(&p, 1, 0);
    while (n < 0 && errno == EINTR);
    // The kernel reports each change once: remember it until the table is read.
    if (n > 0 && (p.revents & (POLLPRI | POLLERR)))
        m_pending = true;
    return m_pending;
}

QByteArray MountWatch::readTable() {
    m_pending = false;
    QByteArray table;
    if (m_fd < 0) {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The table is made afresh on each read from the start.
    if (::lseek(m_fd, 0, SEEK_SET) < 0)
        return table;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        table.append(buffer, got);
    }
    return table;
}

} // namespace QuorvaneApp
