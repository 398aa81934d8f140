// Deletes as worker jobs, on both engines: many files in committed steps
// with what hangs on them, progress after each step, a stop between two
// steps that keeps exactly the rows not reached, a whole medium, and a
// failing step reported as the outcome's error.

#include "CatalogueFixture.h"

#include "CatalogueDeletes.h"

#include "engine/BatchScope.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <optional>

using namespace QuorvaneApp;
using namespace QuorvaneSDK;

namespace {

class CatalogueDeletesTest : public QuorvaneTest::CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // Stops here when the base fixture skipped the test or failed fatally, so no worker is
        // built for a catalogue that was never set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The worker gets the connection parameters of the test's own database, so its jobs reach
        // the same catalogue the fixture fills.
        worker = std::make_unique<CatalogueWorker>(QuorvaneSDK::ConnectionParameters::of(db()));
        // With an interval of zero, each step's progress call is expected to reach the spy; the
        // first test counts those calls one by one.
        worker->setProgressInterval(0);
    }
    void TearDown() override {
        // Ends the worker, with its thread and connection, before the base fixture tears down the
        // catalogue it uses.
        worker.reset();
        CatalogueTest::TearDown();
    }

    // `count` files in /f/ of a new medium, every third an archive with two entries.
    QList<qint32> addFiles(const QString& label, int count) {
        // Files are added in one batch with a single commit. For count 10, indexes 0, 3, 6 and 9
        // become archives, giving 4 archives and 8 entry rows. For count 2, only index 0 does,
        // giving 2 entry rows.
        const qint32 medium = addMedia(label);
        BatchScope batch(db());
        QList<qint32> keys;
        for (int i = 0; i < count; ++i) {
            keys << addFile(medium, QStringLiteral("/f/"), QStringLiteral("file%1.zip").arg(i));
            if (i % 3 == 0) {
                addEntry(keys.last(), QStringLiteral("a.txt"));
                addEntry(keys.last(), QStringLiteral("b.txt"));
            }
        }
        batch.commit();
        return keys;
    }
    qint64 rows(const QString& table) {
        // The table text is appended as it stands, so it may carry a WHERE clause, as the medium
        // test passes.
        return scalar(QStringLiteral("SELECT Count(*) FROM ") + table);
    }

    // Runs the job and waits for its outcome.
    template <typename Work>
    JobResult<DeleteOutcome> run(Work work) {
        // The optional tells "no outcome delivered yet" apart from a default outcome.
        std::optional<JobResult<DeleteOutcome>> result;
        // An empty kind means the job replaces nothing, and a null receiver ties the callback to
        // no object. The callback writes into `result` on this thread while `wait` pumps events.
        worker->post(QString(), work, nullptr,
                     [&](const JobResult<DeleteOutcome>& r) { result = r; });
        wait([&] { return result.has_value(); });
        // A failed ASSERT inside `wait` only leaves `wait`, so a timeout reaches here and returns
        // a default-constructed result.
        return result.value_or(JobResult<DeleteOutcome>{});
    }
    static void wait(const std::function<bool()>& condition) {
        QElapsedTimer timer;
        timer.start();
        // Pumps events for up to 30 s, in slices of 10 ms, so the worker's queued callbacks can
        // run on the test thread.
        while (!condition() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(condition());
    }

    std::unique_ptr<CatalogueWorker> worker;
};

// Ten files deleted in steps of 3 give progress after 0, 3, 6, 9 and 10 files. The 8 entries of
// the four archives go with them, and the second medium's 2 files and 2 entries stay.
TEST_P(CatalogueDeletesTest, DeletesTheFilesInStepsWithWhatHangsOnThem) {
    const QList<qint32> keys = addFiles(QStringLiteral("One"), 10);
    const QList<qint32> kept = addFiles(QStringLiteral("Two"), 2);
    QSignalSpy progress(worker.get(), &CatalogueWorker::progress);
    const JobResult<DeleteOutcome> r =
        run([keys](JobContext& job) { return deleteFiles(job, keys, 3); });
    ASSERT_FALSE(r.failed()) << r.error.toStdString();
    EXPECT_TRUE(r.value.complete()) << r.value.error.toStdString();
    EXPECT_EQ(r.value.asked, 10);
    EXPECT_EQ(r.value.deleted, 10);
    EXPECT_EQ(rows(QStringLiteral("Files")), 2);
    EXPECT_EQ(rows(QStringLiteral("FilesContained")), 2); // the other medium's archive
    QList<qint64> told;
    for (const QList<QVariant>& p : progress)
        told << p.at(2).toLongLong();
    // In the progress signal, argument 2 is the number done and argument 3 is the total.
    EXPECT_EQ(told, (QList<qint64>{0, 3, 6, 9, 10}));
    EXPECT_EQ(progress.last().at(3).toLongLong(), 10);
    (void)kept;
}

// A step of one file over 300 files gives the job many steps to be stopped between.
TEST_P(CatalogueDeletesTest, AStopBetweenTwoStepsKeepsTheRowsNotReached) {
    const QList<qint32> keys = addFiles(QStringLiteral("Big"), 300);
    std::optional<JobResult<DeleteOutcome>> result;
    const quint64 id = worker->post(
        QString(), [keys](JobContext& job) { return deleteFiles(job, keys, 1); }, nullptr,
        [&](const JobResult<DeleteOutcome>& r) { result = r; });
    // The spy only counts signals emitted after this point; five of them are enough before
    // stopping.
    QSignalSpy progress(worker.get(), &CatalogueWorker::progress);
    wait([&] { return progress.size() >= 5; });
    worker->stop(id);
    wait([&] { return result.has_value(); });
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->stopped);
    EXPECT_TRUE(result->value.error.isEmpty());
    EXPECT_GT(result->value.deleted, 0);
    EXPECT_LT(result->value.deleted, 300);
    EXPECT_FALSE(result->value.complete());
    // Every row that a committed step did not reach is still there: 300 files minus the ones
    // reported deleted.
    EXPECT_EQ(rows(QStringLiteral("Files")), 300 - result->value.deleted);
}

TEST_P(CatalogueDeletesTest, DeletesAWholeMediumAndLeavesTheOthers) {
    addFiles(QStringLiteral("Gone"), 7);
    addFiles(QStringLiteral("Stays"), 4);
    // Looks up the medium by label only. The assert guards against a lookup that found nothing.
    const qint32 gone = main().get_Media(QString(), QStringLiteral("Gone"), 0, false).id;
    ASSERT_GT(gone, 0);
    const JobResult<DeleteOutcome> r =
        run([gone](JobContext& job) { return deleteMedium(job, gone, 2); });
    ASSERT_FALSE(r.failed()) << r.error.toStdString();
    EXPECT_TRUE(r.value.mediumDeleted);
    EXPECT_TRUE(r.value.complete());
    // Only the "Stays" medium is left.
    EXPECT_EQ(rows(QStringLiteral("Media")), 1);
    EXPECT_EQ(rows(QStringLiteral("Files WHERE IDMedia = %1").arg(gone)), 0);
    EXPECT_EQ(rows(QStringLiteral("Files")), 4);
}

TEST_P(CatalogueDeletesTest, AFailingStepIsTheOutcomesError) {
    const QList<qint32> keys = addFiles(QStringLiteral("One"), 4);
    // With the Files table gone, deleting the listed keys fails inside the job's steps. The job
    // still finishes, and the error is carried in the outcome, with nothing deleted.
    dropTable(QStringLiteral("Files"));
    const JobResult<DeleteOutcome> files =
        run([keys](JobContext& job) { return deleteFiles(job, keys); });
    EXPECT_FALSE(files.failed());
    EXPECT_FALSE(files.value.error.isEmpty());
    EXPECT_EQ(files.value.deleted, 0);
    // The medium's keys cannot even be read: the job itself failed.
    const JobResult<DeleteOutcome> medium =
        run([](JobContext& job) { return deleteMedium(job, 1); });
    // For a medium, the key lookup fails before any step runs, so the job result itself is marked
    // failed, and its error names the failing query.
    EXPECT_TRUE(medium.failed());
    EXPECT_TRUE(medium.error.contains(QStringLiteral("fileKeysOfMedium")))
        << medium.error.toStdString();
}

QUORVANE_ENGINE_TEST_SUITE(CatalogueDeletesTest);

} // namespace
