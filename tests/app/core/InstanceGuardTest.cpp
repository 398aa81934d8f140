// The one-instance guard: a second guard is refused and told the holder's
// process id, and a lock left by a process that died does not block.

#include "TestEnvironment.h"

#include "FreshHome.h"

#include "InstanceGuard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using QuorvaneApp::InstanceGuard;

namespace {

// A child process that takes the guard, says so through a pipe and then
// waits until it is killed.
class GuardHolder {
public:
    explicit GuardHolder(const QString& lockFile) {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            InstanceGuard guard(lockFile);
            const char answer = guard.acquired() ? 'y' : 'n';
            if (write(ready[1], &answer, 1) != 1)
                _exit(2);
            for (;;)
                pause();
        }
        ::close(ready[1]);
        char answer = 0;
        if (m_pid > 0 && read(ready[0], &answer, 1) == 1)
            m_acquired = answer == 'y';
        ::close(ready[0]);
    }
    ~GuardHolder() { kill(); }

    pid_t pid() const { return m_pid; }
    bool acquired() const { return m_acquired; }
    // Ends the child as a crash would: no clean-up of its own runs.
    void kill() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_acquired = false;
};

QByteArray lockFileText(const QString& path) {
    return fileBytes(path).trimmed();
}

} // namespace

TEST(InstanceGuardTest, TheFirstGuardHoldsTheLockAndWritesItsProcessId) {
    FreshHome home;
    InstanceGuard guard;
    ASSERT_TRUE(guard.acquired()) << guard.error().toStdString();
    EXPECT_EQ(guard.lockFile(), home.file(QStringLiteral("Quorvane.lock")));
    EXPECT_EQ(lockFileText(guard.lockFile()), QByteArray::number(qint64(getpid())));
    EXPECT_EQ(fileMode(guard.lockFile()), 0600);
}

TEST(InstanceGuardTest, ASecondGuardInTheSameProcessIsRefusedWithTheHoldersId) {
    FreshHome home;
    InstanceGuard first;
    ASSERT_TRUE(first.acquired());
    InstanceGuard second;
    EXPECT_FALSE(second.acquired());
    EXPECT_TRUE(second.error().isEmpty());
    EXPECT_EQ(second.holderPid(), qint64(getpid()));
}

TEST(InstanceGuardTest, AGuardHeldByAnotherProcessIsRefusedWithThatProcessId) {
    FreshHome home;
    GuardHolder holder(InstanceGuard::defaultLockFile());
    ASSERT_GT(holder.pid(), 0);
    ASSERT_TRUE(holder.acquired());
    InstanceGuard guard;
    EXPECT_FALSE(guard.acquired());
    EXPECT_EQ(guard.holderPid(), qint64(holder.pid()));
}

TEST(InstanceGuardTest, TheLockOfAProcessThatDiedDoesNotBlock) {
    FreshHome home;
    GuardHolder holder(InstanceGuard::defaultLockFile());
    ASSERT_TRUE(holder.acquired());
    const qint64 dead = holder.pid();
    holder.kill();
    // The file still names the dead process.
    ASSERT_EQ(lockFileText(InstanceGuard::defaultLockFile()), QByteArray::number(dead));
    InstanceGuard guard;
    EXPECT_TRUE(guard.acquired());
    EXPECT_EQ(lockFileText(guard.lockFile()), QByteArray::number(qint64(getpid())));
}

TEST(InstanceGuardTest, AReleasedGuardLetsTheNextOneIn) {
    FreshHome home;
    {
        InstanceGuard first;
        ASSERT_TRUE(first.acquired());
    }
    InstanceGuard again;
    EXPECT_TRUE(again.acquired());
}

TEST(InstanceGuardTest, ALockFileThatCannotBeOpenedIsAnErrorNotAnotherInstance) {
    FreshHome home;
    const QString lockFile = home.file(QStringLiteral("no/such/folder/Quorvane.lock"));
    InstanceGuard guard(lockFile);
    EXPECT_FALSE(guard.acquired());
    // What failed and where.
    EXPECT_TRUE(guard.error().startsWith(QStringLiteral("cannot make the lock file ") + lockFile))
        << guard.error().toStdString();
    EXPECT_EQ(guard.holderPid(), 0);
}
