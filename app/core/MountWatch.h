#pragma once
// Tells whether the mount table changed. The kernel marks an open
// /proc/self/mountinfo on every mount and unmount (poll() reports POLLPRI
// and POLLERR, once per change), so asking costs one poll() and nothing is
// read or computed while the table stays as it was.
//
//     MountWatch watch;
//     if (watch.changed())
//         recompute(watch.readTable());

#include <QByteArray>
#include <QString>

namespace QuorvaneApp {

class MountWatch {
public:
    explicit MountWatch(const QString& path = QStringLiteral("/proc/self/mountinfo"));
    ~MountWatch();
    MountWatch(const MountWatch&) = delete;
    MountWatch& operator=(const MountWatch&) = delete;

    // False when the table cannot be watched: changed() is then always true.
    bool isValid() const { return m_fd >= 0; }
    // The descriptor to wait on (a QSocketNotifier of type Exception fires
    // on a change); -1 when not valid.
    int descriptor() const { return m_fd; }

    // Whether the table changed since the last readTable() (true before the
    // first one).
    bool changed();
    // The whole table as it is now.
    QByteArray readTable();
    // Someone else polled the descriptor and saw the change (a
    // QSocketNotifier takes the kernel's one report): changed() is true
    // until the next readTable().
    void markChanged() { m_pending = true; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_pending = true;
};

} // namespace QuorvaneApp
