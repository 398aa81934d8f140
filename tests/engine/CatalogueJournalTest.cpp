// How an SQLite catalogue keeps its journal: a write-ahead log while it is
// open (readers never wait for a writer), and one complete file at rest,
// which can be copied alone and read where nothing can be written.
#include "FreshHome.h"
#include "SdkTestSupport.h"

#include "engine/Database.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>
#include <unistd.h>

using namespace QuorvaneSDK;

namespace {

// Byte 18 of an SQLite file's header: 1 rollback journal, 2 write-ahead log.
int journalByte(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Files shorter than 20 bytes, empty ones included, give -1, just like files that can't be
    // opened.
    const QByteArray header = f.read(20);
    return header.size() == 20 ? int(header[18]) : -1;
}

qint64 itemCount(Database& db) {
    const std::optional<Recordset> rs = db.get_Recordset("SELECT count(*) AS n FROM Items", "test");
    // -1 when the query fails, so a failure can't pass for an empty table.
    return rs ? rs->toLongLong("n") : -1;
}

class CatalogueJournal : public ::testing::Test {
protected:
    // Each test gets a fresh folder; creating the table opens first's connection, so the catalogue
    // is already open in every test body.
    void SetUp() override {
        folder = QuorvaneTest::makeTempFolder(QStringLiteral("qv-journal"));
        path = folder + QStringLiteral("/Dati.sqlite");
        ASSERT_TRUE(Database::createCatalogueFile(path));
        first.set_HostPath(path);
        ASSERT_EQ(first.execute_Sql("CREATE TABLE Items (ID INTEGER)", "test").Number, 0);
    }
    // Both are closed, also in tests that never opened second.
    void TearDown() override {
        first.closeConnection();
        second.closeConnection();
    }

    QString folder, path;
    Database first, second;
};

TEST_F(CatalogueJournal, AnOpenCatalogueKeepsAWriteAheadLog) {
    const std::optional<Recordset> rs = first.get_Recordset("PRAGMA journal_mode", "test");
    ASSERT_TRUE(rs && !rs->Eof());
    EXPECT_EQ(rs->text("journal_mode"), "wal");
    EXPECT_EQ(journalByte(path), 2);
}

TEST_F(CatalogueJournal, TheLastConnectionToCloseLeavesOneCompleteFile) {
    // second opens its own connection to the same file when it first reads.
    second.set_HostPath(path);
    ASSERT_EQ(itemCount(second), 0);
    ASSERT_EQ(first.execute_Sql("INSERT INTO Items VALUES (1)", "test").Number, 0);
    second.closeConnection();
    EXPECT_EQ(journalByte(path), 2) << "the log was taken from a connection still open";
    ASSERT_EQ(first.execute_Sql("INSERT INTO Items VALUES (2)", "test").Number, 0);
    // Only once the last connection closes must the header switch back to rollback mode and the
    // -wal file be gone.
    first.closeConnection();
    EXPECT_EQ(journalByte(path), 1);
    EXPECT_FALSE(QFile::exists(path + "-wal"));

    // The file alone, copied elsewhere, is the whole catalogue.
    const QString copy =
        QuorvaneTest::makeTempFolder(QStringLiteral("qv-journal-copy")) + "/C.sqlite";
    ASSERT_TRUE(QFile::copy(path, copy));
    Database copied;
    copied.set_HostPath(copy);
    EXPECT_EQ(itemCount(copied), 2);
    copied.closeConnection();
    // Opened again, the catalogue takes up its log again.
    EXPECT_EQ(itemCount(first), 2);
    EXPECT_EQ(journalByte(path), 2);
}

TEST_F(CatalogueJournal, ACatalogueOnAReadOnlyMountIsReadAndRefusesWrites) {
    // Mounting needs root, so the test is skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    ASSERT_EQ(first.execute_Sql("INSERT INTO Items VALUES (1)", "test").Number, 0);
    first.closeConnection();
    const QString mount = QuorvaneTest::makeTempFolder(QStringLiteral("qv-journal-ro"));
    const QByteArray from = QFile::encodeName(folder), to = QFile::encodeName(mount);
    // A bind mount can't be made read-only in one call on Linux; it is bound first and remounted
    // read-only next.
    if (::mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount here";
    const bool readOnly =
        ::mount(nullptr, to.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    {
        // The connection lives in its own scope so it is gone before the mount is detached.
        Database onMount;
        onMount.set_HostPath(mount + "/Dati.sqlite");
        if (readOnly) {
            EXPECT_EQ(itemCount(onMount), 1);
            QuorvaneTest::MessageRecorder recorder;
            const ErrorObject e = onMount.execute_Sql("INSERT INTO Items VALUES (2)", "test");
            EXPECT_TRUE(e.Description.contains("readonly")) << e.Description.toStdString();
        }
        onMount.closeConnection();
    }
    ::umount2(to.constData(), MNT_DETACH);
    // The skip comes only after unmounting, so a failed remount never leaves the bind mount
    // behind.
    if (!readOnly)
        GTEST_SKIP() << "cannot remount read-only here";
}

} // namespace
