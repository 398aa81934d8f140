// The main window's deletes run as one job on the catalogue worker, on both
// engines: the window's thread runs no statement for them (a watch on its
// connection counts any), the progress box's button stops them, and the
// view is read again with what is left.

#include "BrowserFixture.h"

#include "CatalogueWorker.h"
#include "catalogue/Main.h"
#include "common/RecordTableModel.h"
#include "engine/BatchScope.h"
#include "engine/UseWatch.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <atomic>

using namespace QuorvaneGui;
using namespace QuorvaneSDK;

namespace QuorvaneTest {

namespace {

class DeleteJobTest : public BrowserTest {
protected:
    // `count` files in /big/ of the medium.
    void addBigFolder(qint32 mediaId, int count) {
        BatchScope batch(db());
        addFolderRow(mediaId, QStringLiteral("/big/"));
        for (int i = 0; i < count; ++i)
            addFile(mediaId, QStringLiteral("/big/"), QStringLiteral("f%1.dat").arg(i));
        batch.commit();
    }
    void openBig(qint32 mediaId) {
        const Media m = main().get_Media(QString(), QString(), mediaId, false);
        ASSERT_TRUE(window().select_Folder(m, QLatin1Char('/') + m.Label + "/big/"));
        waitForJobs();
    }
    // From now until a delete job ends, statements of the window's
    // connection on the window's thread are counted.
    void watchWindowThread() {
        BrowserTest::watchWindowThread([this] { ++windowStatements; });
        QObject::connect(&window(), &MainWindow::deleteFinished, &window(),
                         [this] { stopWatchingWindowThread(); });
    }

    int windowStatements = 0;
};

TEST_P(DeleteJobTest, DeleteAllRunsOnTheWorkerWithoutAStatementOnTheWindowsThread) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    addBigFolder(id, 1200);
    openBig(id);
    ASSERT_EQ(window().fileModel()->rowCount(), 1200);
    QSignalSpy finished(&window(), &MainWindow::deleteFinished);
    asker.yesNo = {true};
    watchWindowThread();
    window().deleteAllFiles();
    waitForJobs();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first(), (QList<QVariant>{qint64(1200), qint64(1200), false, QString()}));
    EXPECT_EQ(windowStatements, 0);
    EXPECT_EQ(fileCount(id), 3); // the sample's files elsewhere stay
    EXPECT_EQ(window().fileModel()->rowCount(), 0);
}

TEST_P(DeleteJobTest, DeletingAMediumRunsOnTheWorkerOnceAnswered) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    const qint32 other = addSampleMedium(QStringLiteral("Other"), QStringLiteral("G"));
    addBigFolder(id, 700);
    window().PopulateFirstLevelDirsFiles(id);
    waitForJobs();
    // The question names the medium (read before); from the answer on, the
    // window's thread waits for the job's result only.
    asker.yesNo = {true};
    asker.whileAsked = [this](const QString&) { watchWindowThread(); };
    window().deleteMedium(id);
    waitForJobs();
    EXPECT_EQ(windowStatements, 0);
    EXPECT_EQ(main().get_Media(QString(), QString(), id, false).id, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Files WHERE IDMedia = %1").arg(id)), 0);
    EXPECT_EQ(fileCount(other), 3);
    EXPECT_EQ(window().currentMedium().id, 0);
    EXPECT_EQ(window().fileModel()->rowCount(), 0);
}

TEST_P(DeleteJobTest, TheProgressBoxStopsTheDeleteAndKeepsTheFiles) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    addBigFolder(id, 50);
    openBig(id);
    // The worker is busy with another job: the delete waits in its queue.
    std::atomic<bool> release{false};
    window().worker().post(
        QString(),
        [&release](QuorvaneApp::JobContext&) {
            while (!release)
                QThread::msleep(2);
        },
        nullptr, [](const QuorvaneApp::JobResult<bool>&) {});
    QSignalSpy finished(&window(), &MainWindow::deleteFinished);
    asker.yesNo = {true};
    window().deleteAllFiles();
    auto* box = window().findChild<QProgressDialog*>(QStringLiteral("DeleteProgress"));
    ASSERT_NE(box, nullptr);
    QPushButton* stop = box->findChild<QPushButton*>();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text(), QStringLiteral("Stop"));
    stop->click();
    release = true;
    waitForJobs();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.first().at(2).toBool());
    EXPECT_EQ(fileCount(id), 53);
    EXPECT_EQ(window().fileModel()->rowCount(), 50);
    EXPECT_EQ(window().findChild<QProgressDialog*>(QStringLiteral("DeleteProgress")), nullptr);
    ASSERT_FALSE(presenter.popUps.isEmpty());
    EXPECT_EQ(presenter.popUps.last().text, QStringLiteral("Stopped before anything was deleted"));
}

QUORVANE_ENGINE_TEST_SUITE(DeleteJobTest);

} // namespace

} // namespace QuorvaneTest
