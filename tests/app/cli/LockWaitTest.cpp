// Another program holds a write lock on the catalogue while a scan runs
// (SQLite: a BEGIN IMMEDIATE transaction; PostgreSQL: LOCK TABLE Files in
// another session). The scan waits a bounded time, then ends with one line
// saying so; released within the wait, the scan completes.

#include "CliFixture.h"
#include "ScanTree.h"

#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

namespace QuorvaneTest {
namespace {

// A connection of the test's own that takes the lock and holds it until
// released (or destroyed).
class LockHolder {
public:
    LockHolder() : m_name(QUuid::createUuid().toString()) {}
    ~LockHolder() {
        release();
        QSqlDatabase::removeDatabase(m_name);
    }

    bool takeSqlite(const QString& file) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        return db.open() && run({"BEGIN IMMEDIATE", "DELETE FROM t3 WHERE t3_3 = 'none'"});
    }
    bool takeServer(const QString& database) {
        QSqlDatabase db = addPgConnection(m_name, database);
        return db.open() && run({"BEGIN", "LOCK TABLE Files IN ACCESS EXCLUSIVE MODE"});
    }
    void release() {
        if (QSqlDatabase::contains(m_name)) {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen()) {
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                db.close();
            }
        }
    }
    QString error;

private:
    bool run(const QStringList& statements) {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        for (const QString& s : statements)
            if (!q.exec(s)) {
                error = q.lastError().text();
                return false;
            }
        return true;
    }
    QString m_name;
};

class LockWait : public CliTest {
protected:
    LockWait() { m_seed = false; }
    void SetUp() override {
        CliTest::SetUp();
        m_root = makeTempFolder(QStringLiteral("qv-lock-tree"));
        writeScanTree(m_root);
    }
    void takeLock() {
        const bool taken = GetParam() == Engine::SQLite
                               ? m_lock.takeSqlite(m_home + "/Database/Dati.sqlite")
                               : m_lock.takeServer(m_pgDatabase);
        ASSERT_TRUE(taken) << m_lock.error.toStdString();
    }

    QString m_root;
    LockHolder m_lock;
};

TEST_P(LockWait, HeldLockEndsTheScanAfterABoundedWait) {
    takeLock();
    QElapsedTimer timer;
    timer.start();
    const CliResult r = cli({"scan", m_root, "--label", "Locked"});
    const qint64 waited = timer.elapsed();
    m_lock.release();
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_GE(waited, 4500);
    EXPECT_LT(waited, 20000);
    ASSERT_EQ(r.errLines().size(), 1) << r.err.toStdString();
    const QString line = r.errLines().first();
    if (GetParam() == Engine::SQLite) {
        // The medium's own row is the first write: nothing was stored.
        EXPECT_EQ(line, "quorvane-cli: the medium could not be stored: another program kept the "
                        "catalogue locked (database is locked)");
        EXPECT_EQ(scalar("SELECT count(*) FROM Media"), 0);
    } else {
        // The medium was stored before the first file row met the lock.
        EXPECT_TRUE(line.startsWith("quorvane-cli: the scan of " + m_root +
                                    " stopped: another program kept the catalogue locked ("))
            << line.toStdString();
        EXPECT_TRUE(line.contains("lock timeout")) << line.toStdString();
        EXPECT_EQ(scalar("SELECT count(*) FROM Media"), 1);
        EXPECT_EQ(scalar("SELECT count(*) FROM Files"), 0);
    }
    EXPECT_EQ(cli({"db", "check"}).exitCode, 0);
}

TEST_P(LockWait, LockReleasedWithinTheWaitLetsTheScanFinish) {
    takeLock();
    CliProcess run(m_home, {"scan", m_root, "--label", "Waited", "--json"});
    ASSERT_TRUE(run.started());
    QThread::msleep(1500);
    EXPECT_TRUE(run.running()) << "the scan did not wait for the lock";
    m_lock.release();
    const CliResult r = run.finish(30000);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.json().object().value("Files").toInt(), 6);
    EXPECT_EQ(scalar("SELECT count(*) FROM Files WHERE FileName <> '##nullfile##'"), 6);
}

INSTANTIATE_TEST_SUITE_P(Engines, LockWait, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace QuorvaneTest
