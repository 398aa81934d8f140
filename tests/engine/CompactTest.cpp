// Compaction: the catalogue is never without a complete file.
#include "SdkTestSupport.h"

#include "engine/BatchScope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <atomic>
#include <cctype>
#include <chrono>
#include <thread>

#include <sys/stat.h>

using namespace QuorvaneSDK;

namespace {

// What a catalogue takes on the disk: its file and its write-ahead log.
qint64 catalogueBytes(const QString& path) {
    return QFileInfo(path).size() + QFileInfo(path + "-wal").size();
}

// Runs each test on every engine the suite macro below sets up; checks on files apply to SQLite
// only.
class CompactTest : public QuorvaneTest::EngineTest {
protected:
    // 500 rows are written in one batch, then half deleted: 250 remain and the freed space gives
    // compaction something to reclaim; each name holds an apostrophe, doubled inside the SQL
    // literal.
    void fill() {
        ASSERT_EQ(
            db().execute_Sql("CREATE TABLE Items (ID INTEGER, Name VARCHAR(100))", "t").Number, 0);
        BatchScope batch(db());
        for (int i = 0; i < 500; ++i)
            db().execute_Sql(QStringLiteral("INSERT INTO Items VALUES (%1, 'item %1 l''x')").arg(i),
                             "t");
        ASSERT_TRUE(batch.commit());
        ASSERT_EQ(db().execute_Sql("DELETE FROM Items WHERE ID >= 250", "t").Number, 0);
    }
    // Rows as "ID|Name" in ID order, so two snapshots compare row by row.
    QStringList content() {
        QStringList rows;
        auto rs = db().get_Recordset("SELECT ID, Name FROM Items ORDER BY ID", "t");
        for (; rs && !rs->Eof(); rs->MoveNext())
            rows << rs->text("ID") + "|" + rs->text("Name");
        return rows;
    }
};

TEST_P(CompactTest, ContentIsIdenticalAfterwards) {
    fill();
    const QStringList before = content();
    ASSERT_EQ(before.size(), 250);
    EXPECT_TRUE(db().CompactRepairDatabase());
    EXPECT_EQ(content(), before);
    // For SQLite the test expects a .bak copy, no leftover .compacting file and a catalogue no
    // larger than its backup.
    if (!isPostgres()) {
        const QString path = engineDatabase().sqlitePath();
        EXPECT_TRUE(QFileInfo::exists(path + ".bak"));
        EXPECT_FALSE(QFileInfo::exists(path + ".compacting"));
        EXPECT_LE(catalogueBytes(path), QFileInfo(path + ".bak").size());
        // a second compaction replaces the old backup
        EXPECT_TRUE(db().CompactRepairDatabase());
        EXPECT_EQ(content(), before);
    }
}

TEST_P(CompactTest, RefusedWhileABatchIsOpen) {
    fill();
    // An open batch must make compaction refuse, and the batch must still commit afterwards.
    BatchScope batch(db());
    EXPECT_FALSE(db().CompactRepairDatabase());
    EXPECT_TRUE(batch.commit());
}

QUORVANE_ENGINE_TEST_SUITE(CompactTest);

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// 8192 bytes of 'x' are no SQLite file: compaction must fail, leave the bytes as they were, create
// no backup files and report exactly one error.
TEST(CompactSqlite, DamagedFileIsLeftInPlace) {
    const QString path = QuorvaneTest::makeTempFolder() + "/Dati.sqlite";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    Database db;
    db.set_HostPath(path);
    QuorvaneTest::MessageRecorder recorder;
    EXPECT_FALSE(db.CompactRepairDatabase());
    EXPECT_EQ(readAll(path), QByteArray(8192, 'x'));
    EXPECT_FALSE(QFileInfo::exists(path + ".bak"));
    EXPECT_FALSE(QFileInfo::exists(path + ".compacting"));
    ASSERT_EQ(recorder.errors.size(), 1);
    EXPECT_EQ(recorder.errors.first().routine, "Database.CompactRepairDatabase_Access");
}

TEST(CompactSqlite, FailingCopyLeavesTheOriginal) {
    const QString folder = QuorvaneTest::makeTempFolder();
    const QString path = folder + "/Dati.sqlite";
    ASSERT_TRUE(Database::createCatalogueFile(path));
    Database db;
    db.set_HostPath(path);
    ASSERT_EQ(db.execute_Sql("CREATE TABLE t (a INTEGER)", "t").Number, 0);
    ASSERT_EQ(db.execute_Sql("INSERT INTO t VALUES (7)", "t").Number, 0);
    // Closed so the bytes read next are the whole catalogue, with nothing left in a log.
    db.closeConnection();
    const QByteArray original = readAll(path);
    // something in the way of the backup copy
    ASSERT_TRUE(QDir().mkpath(path + ".bak.new/blocked"));
    EXPECT_FALSE(db.CompactRepairDatabase());
    EXPECT_EQ(readAll(path), original);
    EXPECT_FALSE(QFileInfo::exists(path + ".bak"));
    // Afterwards the same Database still reads the unchanged catalogue.
    auto rs = db.get_Recordset("SELECT a FROM t", "t");
    ASSERT_TRUE(rs.has_value());
    EXPECT_EQ(rs->toLong("a"), 7);
}

TEST(CompactSqlite, MissingFileIsReported) {
    const QString path = QuorvaneTest::makeTempFolder() + "/None.sqlite";
    Database db;
    db.set_HostPath(path);
    QuorvaneTest::MessageRecorder recorder;
    EXPECT_FALSE(db.CompactRepairDatabase());
    ASSERT_EQ(recorder.errors.size(), 1);
    EXPECT_EQ(recorder.errors.first().routine, "Database.CompactRepairDatabase");
    EXPECT_EQ(recorder.errors.first().additionalInformation, "Database path non trovato!");
    // Reporting the missing file must not create it.
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A connection of its own to an SQLite file, as another program has one.
class RawConnection {
public:
    // Each instance registers a uniquely named QSqlDatabase connection, so several can be open at
    // once, also in other threads; busyMs is how long SQLite waits on a lock before giving up as
    // busy.
    explicit RawConnection(const QString& path, int busyMs = 10000)
        : m_name("qv-raw-" + QUuid::createUuid().toString(QUuid::Id128)) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QString("QSQLITE_BUSY_TIMEOUT=%1").arg(busyMs));
        m_open = db.open();
    }
    ~RawConnection() {
        // The handle from database() is a temporary destroyed before removeDatabase, so no copy of
        // the connection is alive when it is removed.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    bool exec(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql);
    }
    // The first column of the first row as a number; -1 when the query fails.
    qint64 number(const QString& sql) { return text(sql).isNull() ? -1 : text(sql).toLongLong(); }
    // A null string when the query fails or returns no row, which number turns into -1.
    QString text(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql) && q.next() ? q.value(0).toString() : QString();
    }

private:
    QString m_name;
    bool m_open = false;
};

// A catalogue file with a table of rows, a part of them deleted so that
// compaction has pages to give back.
class CompactSqliteFile : public ::testing::Test {
protected:
    // 20000 rows with 80 hex digits of random data each, then every even ID deleted: 10000 odd
    // rows remain (ID 1 stays, ID 2 is gone) over pages compaction can shrink.
    void SetUp() override {
        path = QuorvaneTest::makeTempFolder() + "/Dati.sqlite";
        ASSERT_TRUE(Database::createCatalogueFile(path));
        db.set_HostPath(path);
        ASSERT_EQ(db.execute_Sql("CREATE TABLE Items (ID INTEGER, Name TEXT)", "t").Number, 0);
        ASSERT_EQ(db.execute_Sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                 "WHERE i < 20000) INSERT INTO Items SELECT i, 'item ' || i || "
                                 "hex(randomblob(40)) FROM n",
                                 "t")
                      .Number,
                  0);
        ASSERT_EQ(db.execute_Sql("DELETE FROM Items WHERE ID % 2 = 0", "t").Number, 0);
    }
    // Rows of Items with this ID in a file, read by a connection of its own.
    qint64 rowsIn(const QString& file, int id) {
        // A fresh connection for each count reads what is in the file, not what db has cached.
        RawConnection c(file);
        return c.number(QString("SELECT count(*) FROM Items WHERE ID = %1").arg(id));
    }

    QString path;
    Database db;
};

// Another program's writer and the compaction at the same time: the
// writer's row is in the compacted catalogue, or its commit failed; a
// commit that reports success is never lost.
struct WriterCase {
    const char* what;
    // Negative means at once, and the main thread then waits for the transaction before
    // compacting.
    int startAfterMs; // when the writer begins, counted from the compaction's start
    int holdMs;       // how long it keeps its transaction open before COMMIT
    // What CompactRepairDatabase must return in this case.
    bool compactionSucceeds;
};

// Lets googletest print a case by its description instead of its bytes.
void PrintTo(const WriterCase& c, std::ostream* os) {
    *os << c.what;
}

class CompactWithWriter : public CompactSqliteFile,
                          public ::testing::WithParamInterface<WriterCase> {};

TEST_P(CompactWithWriter, CommittedRowIsInTheCatalogue) {
    const WriterCase& c = GetParam();
    // holding tells the main thread the writer holds its transaction or has given up; begun and
    // committed record how far the writer got.
    std::atomic<bool> holding{false};
    std::atomic<bool> begun{false};
    std::atomic<bool> committed{false};
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, c.startAfterMs)));
        RawConnection other(path);
        if (other.isOpen() && other.exec("BEGIN IMMEDIATE") &&
            other.exec("INSERT INTO Items VALUES (-1, 'written meanwhile')")) {
            begun = true;
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(c.holdMs));
            // committed is true only when COMMIT reports success, the outcome whose row must never
            // be lost.
            committed = other.exec("COMMIT");
        }
        // Also set when the writer couldn't begin, so the wait below ends instead of timing out.
        holding = true;
    });
    if (c.startAfterMs < 0) { // the writer is in its transaction before compaction starts
        ASSERT_TRUE(QuorvaneTest::waitUntil([&] { return holding.load(); }));
    }
    QuorvaneTest::MessageRecorder recorder;
    const bool compacted = db.CompactRepairDatabase();
    // Joined before any check, so committed no longer changes.
    writer.join();

    EXPECT_EQ(compacted, c.compactionSucceeds);
    if (committed) {
        EXPECT_EQ(rowsIn(path, -1), 1) << "a commit that reported success was lost";
    } else {
        EXPECT_EQ(rowsIn(path, -1), 0);
    }
    if (c.startAfterMs < 0) {
        EXPECT_TRUE(begun && committed) << "the writer that came first goes through";
    }
    // A failed compaction, as with a writer holding its transaction for 6500 ms, must report one
    // busy error and leave no backup.
    if (!compacted) {
        ASSERT_EQ(recorder.errors.size(), 1);
        EXPECT_TRUE(recorder.errors.first().error.Description.contains("busy"))
            << recorder.errors.first().error.Description.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path + ".bak")) << "nothing was changed";
    }
    // ID 1 kept and ID 2 deleted in SetUp: the original content must survive in either outcome.
    EXPECT_EQ(rowsIn(path, 1), 1);
    EXPECT_EQ(rowsIn(path, 2), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompactWithWriter,
    ::testing::Values(WriterCase{"writer first, done within the lock wait", -1, 700, true},
                      WriterCase{"writer during compaction", 30, 0, true},
                      WriterCase{"writer that keeps its transaction past the lock wait", -1, 6500,
                                 false}),
    [](const auto& info) {
        // Test names take letters, digits and underscores only, so "writer during compaction"
        // becomes writer_during_compaction.
        const std::string what = info.param.what;
        std::string name;
        for (char ch : what)
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST_F(CompactSqliteFile, ConnectionKeptOpenWritesIntoTheCatalogueAfterwards) {
    Database kept; // another user of the same catalogue, open across the compaction
    kept.set_HostPath(path);
    ASSERT_EQ(kept.execute_Sql("INSERT INTO Items VALUES (-2, 'before')", "t").Number, 0);
    RawConnection raw(path); // and another program's connection
    ASSERT_TRUE(raw.isOpen());
    ASSERT_EQ(raw.number("SELECT count(*) FROM Items WHERE ID = -2"), 1);
    // Measured while both other connections are open, the log included.
    const qint64 sizeBefore = catalogueBytes(path);

    ASSERT_TRUE(db.CompactRepairDatabase());
    EXPECT_LT(catalogueBytes(path), sizeBefore);
    // Both connections opened before compaction must write into the compacted file, not into the
    // file it replaced.
    ASSERT_EQ(kept.execute_Sql("INSERT INTO Items VALUES (-3, 'after')", "t").Number, 0);
    ASSERT_TRUE(raw.exec("INSERT INTO Items VALUES (-4, 'after')"));

    for (int id : {-2, -3, -4})
        EXPECT_EQ(rowsIn(path, id), 1) << id;
    // Row -2 predates compaction, so only it belongs in the backup; -3 and -4 must land in the
    // catalogue alone.
    EXPECT_EQ(rowsIn(path + ".bak", -2), 1) << "the backup is the catalogue before compaction";
    EXPECT_EQ(rowsIn(path + ".bak", -3), 0) << "a write went into the backup";
    EXPECT_EQ(rowsIn(path + ".bak", -4), 0) << "a write went into the backup";
    EXPECT_FALSE(QFileInfo::exists(path + ".bak.new"));
    kept.closeConnection();
}

TEST_F(CompactSqliteFile, CatalogueInWalModeIsCompactedAndStaysInIt) {
    // db's connection is closed so the raw connection alone switches the file to WAL and writes a
    // row.
    db.closeConnection();
    {
        RawConnection other(path);
        ASSERT_EQ(other.text("PRAGMA journal_mode = WAL"), "wal");
        ASSERT_TRUE(other.exec("INSERT INTO Items VALUES (-5, 'in the log')"));
    }
    ASSERT_TRUE(db.CompactRepairDatabase());
    EXPECT_EQ(rowsIn(path, -5), 1);
    EXPECT_EQ(rowsIn(path + ".bak", -5), 1) << "the backup holds what was in the log";
    RawConnection after(path);
    // A fresh connection reads the journal mode the file keeps after compaction.
    EXPECT_EQ(after.text("PRAGMA journal_mode"), "wal");
}

// Another connection keeps the catalogue open, with rows still in the
// write-ahead log: the backup holds them and has the catalogue's mode, and
// the connection writes on afterwards.
TEST_F(CompactSqliteFile, CatalogueOpenElsewhereIsBackedUpWithItsLog) {
    Database kept;
    kept.set_HostPath(path);
    // With automatic checkpoints off on kept's connection, the row inserted next stays in the -wal
    // file, which the size check confirms.
    ASSERT_EQ(kept.execute_Sql("PRAGMA wal_autocheckpoint = 0", "t").Number, 0);
    ASSERT_EQ(kept.execute_Sql("INSERT INTO Items VALUES (-6, 'in the log')", "t").Number, 0);
    ASSERT_GT(QFileInfo(path + "-wal").size(), 0);
    // Unusual mode bits, so the test can tell the backup took over the catalogue's permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const qint64 sizeBefore = catalogueBytes(path);

    ASSERT_TRUE(db.CompactRepairDatabase());
    EXPECT_EQ(rowsIn(path + ".bak", -6), 1) << "the backup lacks what was in the log";
    EXPECT_EQ(rowsIn(path + ".bak", 1), 1);
    struct stat backup {};
    ASSERT_EQ(::stat(QFile::encodeName(path + ".bak").constData(), &backup), 0);
    EXPECT_EQ(backup.st_mode & 0777, 0640u);
    EXPECT_LT(catalogueBytes(path), sizeBefore);
    // kept writes after compaction, then closes, so the counts below read rows from before and
    // after it in the file itself.
    ASSERT_EQ(kept.execute_Sql("INSERT INTO Items VALUES (-7, 'after')", "t").Number, 0);
    kept.closeConnection();
    for (int id : {-6, -7, 1})
        EXPECT_EQ(rowsIn(path, id), 1) << id;
    EXPECT_EQ(rowsIn(path, 2), 0);
}

} // namespace
