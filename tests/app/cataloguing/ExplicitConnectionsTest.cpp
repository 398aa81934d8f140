// A scan on a worker thread with a connection of its own, while the main
// thread's Main reads and writes through its own and short-lived Database
// objects (a connection check, a newer current one) come and go on the main
// thread: every statement must land in the catalogue of the object that ran
// it.
#include "ScanFixture.h"

#include "engine/Database.h"
#include "engine/SchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <memory>

using namespace QuorvaneSDK;
using namespace QuorvaneCataloguing;
using QuorvaneTest::Engine;

namespace {

constexpr int kFolders = 4; // the start folder and three below it
constexpr int kFilesPerFolder = 10;
constexpr int kTimeoutMs = 120000;

qint64 count(Database& on, const QString& sql) {
    std::optional<Recordset> rs = on.get_Recordset(sql, QStringLiteral("test.count"));
    return rs && rs->RecordCount() > 0 ? rs->value(0).toLongLong() : -1;
}

// Row counts of one catalogue, read through its own connection.
struct Rows {
    qint64 media = -1, files = -1, mainFiles = -1, scanFiles = -1, wordLinks = -1, previews = -1;
    QString mediaNames;

    static Rows of(Database& on) {
        Rows r;
        r.media = count(on, QStringLiteral("SELECT Count(*) FROM Media"));
        r.files = count(on, QStringLiteral("SELECT Count(*) FROM Files"));
        r.mainFiles = count(on, QStringLiteral("SELECT Count(*) FROM Files WHERE FileName "
                                               "LIKE 'main-%'"));
        r.scanFiles = count(on, QStringLiteral("SELECT Count(*) FROM Files WHERE FileName "
                                               "LIKE 'scan-%'"));
        r.wordLinks = count(on, QStringLiteral("SELECT Count(*) FROM WordsFileIndex"));
        r.previews = count(on, QStringLiteral("SELECT Count(*) FROM PreviewFile"));
        std::optional<Recordset> rs =
            on.get_Recordset(QStringLiteral("SELECT MediaName FROM Media ORDER BY MediaName"),
                             QStringLiteral("test.names"));
        QStringList names;
        for (; rs && !rs->Eof(); rs->MoveNext())
            names.append(rs->text(QStringLiteral("MediaName")));
        r.mediaNames = names.join(QLatin1Char(','));
        return r;
    }
};

class ExplicitConnectionsTest : public QuorvaneTest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(SchemaUpgrade(db()).run().ok());
        // The worker's catalogue: another one of the same engine, made here
        // without a Database object; the worker connects to it itself.
        if (isPostgres()) {
            QString error;
            m_workerPg = QuorvaneTest::createScratchPgDatabase(QStringLiteral("qv_test"), &error);
            ASSERT_FALSE(m_workerPg.isEmpty()) << error.toStdString();
        } else {
            m_workerFile = QuorvaneTest::makeTempFolder(QStringLiteral("qv-worker")) +
                           QStringLiteral("/Worker.sqlite");
            ASSERT_TRUE(Database::createCatalogueFile(m_workerFile));
        }
        // The catalogue of the short-lived objects of the main thread.
        m_tempFile = QuorvaneTest::makeTempFolder(QStringLiteral("qv-temp")) +
                     QStringLiteral("/Temp.sqlite");
        ASSERT_TRUE(Database::createCatalogueFile(m_tempFile));
        Database temp;
        pointAtTemp(temp);
        ASSERT_TRUE(SchemaUpgrade(temp).run().ok());
        temp.closeConnection();

        m_root = QuorvaneTest::makeTempFolder(QStringLiteral("qv-conn-tree"));
        for (int folder = 0; folder < kFolders; ++folder) {
            const QString dir =
                folder == 0 ? m_root : m_root + QStringLiteral("/sub%1").arg(folder);
            QDir().mkpath(dir);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                QFile f(dir + QStringLiteral("/scan-%1-%2.txt").arg(folder).arg(i));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(QByteArray("harbour lantern meadow ") + QByteArray::number(i));
            }
        }
    }

    void TearDown() override {
        if (!m_workerPg.isEmpty())
            QuorvaneTest::dropPgDatabase(m_workerPg);
        EngineTest::TearDown();
    }

    void pointAtTemp(Database& temp) const {
        temp.set_DBPredefinito(SqlSyntax::Access2000);
        temp.set_HostPath(m_tempFile);
    }

    void pointAtWorkerCatalogue(Database& own) const {
        if (m_workerPg.isEmpty()) {
            own.set_DBPredefinito(SqlSyntax::Access2000);
            own.set_HostPath(m_workerFile);
        } else {
            QuorvaneTest::useTestServer(own, m_workerPg);
        }
    }

    // The worker: its own Database and Main, one scan with the word index
    // and text previews, the rows read back through its own connection before it ends.
    void scanOnWorker(QSemaphore& mayWrite, std::atomic<int>& progress, Rows& rows,
                      bool& currentWasOwn, qint32& filesScanned) {
        Database own;
        pointAtWorkerCatalogue(own);
        if (!SchemaUpgrade(own).run().ok())
            return;
        Main main(own);
        QuorvaneTest::RecordingHost host;
        host.onProgress = [&](const ScanProgress&) {
            // The first row waits until the main thread made a newer object.
            if (progress.fetch_add(1) == 0)
                mayWrite.tryAcquire(1, kTimeoutMs);
        };
        ScanEngine engine(main, host);
        QuorvaneSDK::SetUp settings;
        settings.ScanSubFolders = true;
        settings.CreateWordIndex = true;
        settings.CreateWordMaxWords = 100;
        settings.ImportPreviewText = true;
        settings.ImportPreviewMaxSize = 4;
        engine.setSettings(settings);
        engine.setVolumeInfoSource([this](const QString&) {
            NX_DiskFileInfo::MediaInfo info;
            info.UnityType = QStringLiteral("Fixed");
            info.UnitySerialNumber = QStringLiteral("WORKER-1");
            info.UnityLabel = QStringLiteral("WORKER");
            info.UnityPartitionType = QStringLiteral("ext4");
            info.UnitySize = 1000000;
            info.DriveLetter = m_root;
            return info;
        });
        engine.setInfo(QStringLiteral("worker-scan"), QStringLiteral("Group"), QString(), m_root);
        engine.AddFiles();
        filesScanned = engine.filesScanned();
        currentWasOwn = &Database::current() == &own;
        rows = Rows::of(own);
        own.closeConnection();
    }

    // A file of the main thread's medium, read back at once.
    void writeMainFile(Main& main, qint32 mediaId, int n) {
        FileQuorvane f;
        f.Media.id = mediaId;
        f.FolderName = QStringLiteral("/main/");
        f.Name = QStringLiteral("main-%1").arg(n);
        f.Extension = QStringLiteral("bin");
        f.Size = n;
        main.set_Files(f);
        const qint32 id = main.get_LastIDFile();
        ASSERT_GT(id, 0);
        EXPECT_EQ(main.get_File(id).Name, f.Name);
    }

    QString m_workerFile, m_workerPg, m_tempFile, m_root;
};

TEST_P(ExplicitConnectionsTest, EveryStatementLandsInItsOwnCatalogue) {
    Main main(db());
    EXPECT_EQ(&main.database(), &db());
    Media mine;
    mine.Label = QStringLiteral("main-side");
    mine.SerialNumber = QStringLiteral("MAIN-1");
    mine.EAN13 = main.get_EAN13(Item::Media);
    ASSERT_TRUE(main.set_Media(mine));
    const qint32 mediaId = main.get_Media(mine.SerialNumber, QString(), 0, false).id;
    ASSERT_GT(mediaId, 0);

    QSemaphore mayWrite;
    std::atomic<int> progress{0};
    std::atomic<bool> done{false};
    Rows workerRows;
    bool workerCurrentWasOwn = false;
    qint32 filesScanned = 0;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        scanOnWorker(mayWrite, progress, workerRows, workerCurrentWasOwn, filesScanned);
        done = true;
    }));
    worker->start();
    // Whatever fails below, the worker is let go on and waited for.
    const auto joinWorker = qScopeGuard([&] {
        mayWrite.release();
        worker->wait(kTimeoutMs);
    });

    int written = 0;
    {
        // Newer than db() on this thread: current here while it lives, but
        // neither the worker nor an explicit Main follows it.
        Database temp;
        pointAtTemp(temp);
        EXPECT_EQ(&Database::current(), &temp);
        Main legacy; // binds to the thread's current database: temp
        EXPECT_EQ(&legacy.database(), &temp);
        Media other;
        other.Label = QStringLiteral("temp-side");
        other.SerialNumber = QStringLiteral("TEMP-1");
        other.EAN13 = legacy.get_EAN13(Item::Media);
        EXPECT_TRUE(legacy.set_Media(other));
        mayWrite.release();
        // Keep temp alive while the worker writes half of its files.
        while (!done && progress < kFolders * kFilesPerFolder / 2) {
            writeMainFile(main, mediaId, written++);
            if (HasFatalFailure())
                break;
        }
        {
            // A connection check that fails, made and dropped meanwhile.
            Database check;
            check.set_DBPredefinito(SqlSyntax::Access2000);
            check.set_HostPath(m_tempFile + QStringLiteral(".missing"));
            EXPECT_FALSE(check.test_Connection());
        }
        EXPECT_EQ(&Database::current(), &temp);
        temp.closeConnection();
    }
    EXPECT_EQ(&Database::current(), &db());
    while (!done && !HasFatalFailure()) {
        writeMainFile(main, mediaId, written++);
        EXPECT_EQ(main.get_Medias(false).size(), 1);
    }
    ASSERT_TRUE(worker->wait(kTimeoutMs));
    ASSERT_FALSE(HasFatalFailure());

    const int scanFiles = kFolders * kFilesPerFolder;
    EXPECT_EQ(filesScanned, scanFiles);
    EXPECT_TRUE(workerCurrentWasOwn);
    // The worker's catalogue: its medium, its files and folder rows, its words.
    EXPECT_EQ(workerRows.mediaNames, "worker-scan");
    EXPECT_EQ(workerRows.files, scanFiles + kFolders);
    EXPECT_EQ(workerRows.scanFiles, scanFiles);
    EXPECT_EQ(workerRows.mainFiles, 0);
    EXPECT_EQ(workerRows.wordLinks, scanFiles * 3); // three words in each file
    EXPECT_EQ(workerRows.previews, scanFiles);
    // The main thread's catalogue: exactly what its Main wrote.
    const Rows mainRows = Rows::of(db());
    EXPECT_EQ(mainRows.mediaNames, "main-side");
    EXPECT_EQ(mainRows.files, written);
    EXPECT_EQ(mainRows.mainFiles, written);
    EXPECT_EQ(mainRows.scanFiles, 0);
    EXPECT_EQ(mainRows.wordLinks, 0);
    EXPECT_EQ(mainRows.previews, 0);
    // The short-lived catalogue: only the medium its own Main stored.
    Database temp;
    pointAtTemp(temp);
    const Rows tempRows = Rows::of(temp);
    EXPECT_EQ(tempRows.mediaNames, "temp-side");
    EXPECT_EQ(tempRows.files, 0);
    EXPECT_EQ(tempRows.wordLinks, 0);
    EXPECT_EQ(tempRows.previews, 0);
    temp.closeConnection();
}

QUORVANE_ENGINE_TEST_SUITE(ExplicitConnectionsTest);

// A Main made without a Database keeps the one that was current then.
TEST(ExplicitConnections, MainKeepsTheDatabaseCurrentAtItsCreation) {
    Database first;
    Main main;
    Database newer;
    EXPECT_EQ(&Database::current(), &newer);
    EXPECT_EQ(&main.database(), &first);
    Main onNewer;
    EXPECT_EQ(&onNewer.database(), &newer);
    Main given(first);
    EXPECT_EQ(&given.database(), &first);
}

} // namespace
