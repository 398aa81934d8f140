#pragma once
// One running instance of the program per base folder. The guard holds an
// exclusive lock on <base>/Quorvane.lock for its lifetime and writes its
// process id into the file. The lock belongs to the open file, so the
// system drops it when the process ends in any way: a lock file left by a
// crashed run never blocks the next start, and a second guard, in this
// process or another, is refused and told which process holds the lock.

#include <QString>

namespace QuorvaneApp {

class InstanceGuard {
public:
    // Tries to take the lock at once (never waits).
    explicit InstanceGuard(const QString& lockFile = defaultLockFile());
    ~InstanceGuard(); // releases the lock
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    bool acquired() const { return m_fd >= 0 && m_error.isEmpty(); }
    // When refused: the process id the holder wrote (0 when unknown).
    qint64 holderPid() const { return m_holderPid; }
    // When the lock file could not be made or locked, what failed and
    // where ("cannot make the lock file /x/Quorvane.lock: Read-only file
    // system"); "" otherwise.
    const QString& error() const { return m_error; }
    const QString& lockFile() const { return m_path; }

    static QString defaultLockFile();

private:
    QString m_path;
    int m_fd = -1;
    qint64 m_holderPid = 0;
    QString m_error;
};

} // namespace QuorvaneApp
