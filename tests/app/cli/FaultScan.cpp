/*
 * Builds a tree large enough to keep a scan busy, provides the full-analysis and append argument
 * lists, and watches a running CLI scan from outside. SetUp runs the base setup first and then
 * writes the tree with m_bulkFiles bulk files into a temp folder. committedRows counts Files rows
 * over a separate connection; freezeAfterFirstCommit polls it until rows appear, then stops the
 * process with SIGSTOP and reports what was committed. mediumNamed and rowsOutside let tests
 * compare a partial medium with a clean scan of the same tree.
 */
#include "FaultScan.h"

#include "ScanTree.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorvaneTest {

// File i goes to folder d(i % 10) and holds 1 + i % 64 bytes: with 3000 files each folder gets
// 300, and f13 lands in d3 with 14 bytes. Files that cannot be opened are skipped.
void writeLongTree(const QString& root, int files) {
    writeScanTree(root);
    const QByteArray bulk = QFile::encodeName(root) + "/bulk";
    ::mkdir(bulk.constData(), 0755);
    constexpr int kFolders = 10;
    // One fixed time, so that every scan of the tree reads the same dates.
    const struct timespec times[2] = {{1300000000, 0}, {1300000000, 0}};
    const QByteArray content(64, 'q');
    for (int folder = 0; folder < kFolders; ++folder) {
        const QByteArray dir = bulk + "/d" + QByteArray::number(folder);
        ::mkdir(dir.constData(), 0755);
        for (int i = folder; i < files; i += kFolders) {
            const QByteArray path = dir + "/f" + QByteArray::number(i) + ".dat";
            const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            if (fd < 0)
                continue;
            const ssize_t ignored = ::write(fd, content.constData(), size_t(1 + i % 64));
            (void)ignored;
            ::futimens(fd, times);
            ::close(fd);
        }
    }
}

void FaultScanTest::SetUp() {
    // The base setup runs first. A derived constructor can raise m_bulkFiles before this point to
    // write a longer tree.
    CliTest::SetUp();
    m_root = makeTempFolder(QStringLiteral("qv-fault-tree"));
    writeLongTree(m_root, m_bulkFiles);
}

QStringList FaultScanTest::scanArgs(const QString& label) const {
    return {"scan", m_root, "--label", label, "--archives", "--words", "--text-previews"};
}

// The update appends to the given medium with the same analyses as scanArgs, so it can finish a
// scan that stopped part-way.
QStringList FaultScanTest::appendArgs(qint32 media) const {
    return {"scan",     m_root,       "--update", QString::number(media),
            "--append", "--archives", "--words",  "--text-previews"};
}

qint64 FaultScanTest::committedRows() {
    // PostgreSQL readers see the last committed state without waiting for a writer, so the
    // fixture's own query is used there.
    if (GetParam() == Engine::PostgreSQL)
        return scalar(QStringLiteral("SELECT count(*) FROM Files"));
    // A reader of its own that gives up at once while a writer commits.
    const QString name = QUuid::createUuid().toString();
    // If the SQLite connection cannot open or query within its 100 ms busy timeout, -1 is returned
    // instead of waiting for the writer. The unique connection name and the inner block let
    // removeDatabase drop it cleanly.
    qint64 n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_home + QStringLiteral("/Database/Dati.sqlite"));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=100;QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT count(*) FROM Files")) && q.next())
                n = q.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return n;
}

qint64 FaultScanTest::freezeAfterFirstCommit(CliProcess& run) {
    // Polls until the run has exited or another connection sees committed rows.
    waitUntil([&] { return !run.running() || committedRows() > 0; }, 30000, 5);
    // The loop tries at most 100 times: stop, read the count, and if SQLite cannot be read, resume
    // for 5 ms so the commit can finish. It gives -1 if the run ends or every attempt fails.
    for (int attempt = 0; attempt < 100 && run.running(); ++attempt) {
        run.sendSignal(SIGSTOP);
        // Frozen in the middle of an SQLite commit, it blocks readers: let
        // it finish the commit and catch it again.
        const qint64 n = committedRows();
        if (n >= 0)
            return n;
        run.sendSignal(SIGCONT);
        QThread::msleep(5);
    }
    return -1;
}

qint32 FaultScanTest::mediumNamed(const QString& label) {
    // The label is put straight into the SQL text.
    return qint32(
        scalar(QStringLiteral("SELECT IDMedia FROM Media WHERE MediaName = '%1'").arg(label)));
}

// Gives the entries of rows that do not appear in clean, in their original order; an entry
// repeated in rows is repeated in the result.
QStringList FaultScanTest::rowsOutside(const QStringList& rows, const QStringList& clean) {
    const QSet<QString> expected(clean.cbegin(), clean.cend());
    QStringList extra;
    for (const QString& row : rows)
        if (!expected.contains(row))
            extra << row;
    return extra;
}

} // namespace QuorvaneTest
