// The scan job without a front end: the run's settings, the checks before
// anything is written, numeric progress, and a run on a worker thread with
// a connection of its own, stopped from another thread.

#include "AppCoreFixture.h"

#include "CatalogueSession.h"
#include "ScanJob.h"

#include "StoredRows.h"
#include "catalogue/Main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <future>
#include <thread>

using namespace QuorvaneApp;
using namespace QuorvaneSDK;
using QuorvaneTest::AppCoreTest;

namespace {

// A tree of `folders` folders below the root, each with `filesEach` files
// of `size` bytes.
struct Tree {
    QString root;
    int files = 0;
    // Starts at one because the scan counts the root among its folders, so makeTree(3, 4, 1000)
    // expects four folders.
    int folders = 1; // the root
    // A sum of whole byte counts this small stays exact in a double, which lets the tests compare
    // it with EXPECT_EQ.
    double bytes = 0;
};

// Example: makeTree(3, 4, 1000) makes folder0 to folder2, each holding file0.txt to file3.txt,
// giving 12 files, 4 folders with the root and 12000 bytes.
Tree makeTree(int folders, int filesEach, int size) {
    Tree t;
    t.root = QuorvaneTest::makeTempFolder(QStringLiteral("qv-scan-job"));
    // Every file gets the same `size` copies of 'q', so the byte total is simply files times size.
    const QByteArray content(size, 'q');
    for (int f = 0; f < folders; ++f) {
        const QString folder = t.root + QStringLiteral("/folder%1").arg(f);
        // The folder must exist before putFile writes into it.
        QDir().mkpath(folder);
        ++t.folders;
        for (int i = 0; i < filesEach; ++i) {
            putFile(folder + QStringLiteral("/file%1.txt").arg(i), content);
            ++t.files;
            t.bytes += size;
        }
    }
    return t;
}

// Names only: no content is read.
ScanRequest plainRequest(const QString& path) {
    ScanRequest r;
    r.path = path;
    r.label = QStringLiteral("Job");
    r.readMp3Tags = false;
    // Every file of a Tree sits in a subfolder, so the counts the tests expect depend on
    // subfolders being walked.
    r.settings.ScanSubFolders = true;
    return r;
}

// Keeps only the latest progress report, the number of reports and every problem text, so a test
// can check the final totals after run returns.
class RecordingListener : public ScanJob::Listener {
public:
    void progress(const ScanProgressInfo& info) override {
        last = info;
        ++calls;
    }
    void problem(const QString& text) override { problems.append(text); }
    ScanProgressInfo last;
    int calls = 0;
    QStringList problems;
};

// Holds the run at its first progress report until released.
class HoldingListener : public ScanJob::Listener {
public:
    void progress(const ScanProgressInfo&) override {
        // The post-increment makes only the first call block; later calls pass straight through,
        // and set_value is never called twice on the same promise.
        if (m_calls++ == 0) {
            m_reached.set_value();
            // Blocks the scanning thread until release() is called, so a test must release before
            // joining the worker or the join waits forever.
            m_release.get_future().wait();
        }
    }
    // A promise hands out its future only once, so each test calls this a single time, before
    // starting the worker.
    std::future<void> reached() { return m_reached.get_future(); }
    void release() { m_release.set_value(); }

private:
    int m_calls = 0;
    std::promise<void> m_reached;
    std::promise<void> m_release;
};

// Holds the run at its `at`-th progress report (deep in its open batch)
// until released.
class HoldingAtListener : public ScanJob::Listener {
public:
    explicit HoldingAtListener(int at) : m_at(at) {}
    void progress(const ScanProgressInfo&) override {
        // The pre-increment counts calls from one, so HoldingAtListener(500) blocks on the 500th
        // report.
        if (++m_calls == m_at) {
            m_reached.set_value();
            m_release.get_future().wait();
        }
    }
    std::future<void> reached() { return m_reached.get_future(); }
    void release() { m_release.set_value(); }

private:
    int m_at;
    int m_calls = 0;
    std::promise<void> m_reached;
    std::promise<void> m_release;
};

class ScanJobTest : public AppCoreTest {
protected:
    // Opening a session here creates or upgrades the catalogue once, so each test starts on a
    // catalogue that is ready, and a failure stops the test with the SDK's message.
    void SetUp() override {
        AppCoreTest::SetUp();
        if (IsSkipped())
            return;
        CatalogueSession upgrade;
        ASSERT_TRUE(upgrade.open(engineSettings())) << upgrade.failure().message().toStdString();
    }
    // The medium as a new session on this thread reads it.
    Media storedMedium(qint32 id) {
        // A separate session reads through its own connection, so it shows only what the job's
        // connection has made visible to others.
        CatalogueSession session;
        EXPECT_TRUE(session.open(engineSettings(), SessionOptions{false, false}));
        return session.main().get_Media(QString(), QString(), id, true);
    }
};

} // namespace

TEST_P(ScanJobTest, CataloguesATreeAndCountsWhatItDid) {
    const Tree tree = makeTree(3, 4, 1000);
    ScanJob job(plainRequest(tree.root));
    RecordingListener listener;
    job.setListener(&listener);
    // With an interval of zero the test expects at least one report per file, so twelve or more
    // here.
    job.setProgressInterval(0);
    CatalogueSession session;
    ASSERT_TRUE(session.open(engineSettings()));
    const ScanOutcome o = job.run(session);
    EXPECT_EQ(o.result, ScanOutcome::Result::Done);
    EXPECT_TRUE(o.started);
    EXPECT_FALSE(o.stopped);
    ASSERT_GT(o.media.id, 0);
    EXPECT_EQ(o.media.Label, QStringLiteral("Job"));
    EXPECT_EQ(o.counts.files, tree.files);
    EXPECT_EQ(o.counts.folders, tree.folders);
    // Here 12 files of 1000 bytes each, so 12000.
    EXPECT_EQ(o.counts.bytes, tree.bytes);
    EXPECT_EQ(o.errors, 0);
    EXPECT_GE(listener.calls, tree.files);
    EXPECT_EQ(listener.last.files, tree.files);
    EXPECT_EQ(listener.last.bytes, tree.bytes);
    EXPECT_EQ(listener.last.folders, tree.folders);
    // The statistics count the folder rows too.
    EXPECT_EQ(storedMedium(o.media.id).Statistics.NumberOfFiles, tree.files + tree.folders);
}

TEST_P(ScanJobTest, AJobStoppedFromAnotherThreadKeepsWhatItWrote) {
    // 200 files of 10 bytes in 4 folders, so the worker is still writing when the first report
    // holds it.
    const Tree tree = makeTree(4, 50, 10);
    ScanJob job(plainRequest(tree.root));
    HoldingListener listener;
    job.setListener(&listener);
    job.setProgressInterval(0);
    std::future<void> reached = listener.reached();
    ScanOutcome outcome;
    // The worker opens its own Database and Main.
    std::thread worker([&] { outcome = job.run(engineSettings()); });
    // Waits at most a minute for the first report, so a run that never reports fails the test
    // instead of hanging it.
    const bool held = reached.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // Stop is requested while the worker is held, so the run sees it as soon as it is released;
    // release also comes first even when the wait timed out, so the join can finish.
    job.stop();
    listener.release();
    worker.join();
    // Checked only after join, because an ASSERT returns early and destroying a joinable
    // std::thread calls std::terminate.
    ASSERT_TRUE(held);
    EXPECT_EQ(outcome.result, ScanOutcome::Result::Stopped);
    EXPECT_TRUE(outcome.stopped);
    ASSERT_GT(outcome.media.id, 0);
    EXPECT_GE(outcome.counts.files, 1);
    // At least one file but fewer than all 200, so the stop took effect part way and the rows
    // already written were kept.
    EXPECT_LT(outcome.counts.files, tree.files);
    const Media stored = storedMedium(outcome.media.id);
    EXPECT_EQ(stored.id, outcome.media.id);
    EXPECT_GE(stored.Statistics.NumberOfFiles, 1);
    // The stored count includes folder rows, so its upper bound is 200 files plus 5 folders.
    EXPECT_LT(stored.Statistics.NumberOfFiles, tree.files + tree.folders);
}

// The main window reads another medium while a scan on its own connection
// is in the middle of writing: the rows come at once, not after the
// scan's transaction.
TEST_P(ScanJobTest, AnotherConnectionReadsAMediumWhileAScanWrites) {
    // 60 files, catalogued first and read back as the reference rows.
    const Tree first = makeTree(2, 30, 10);
    CatalogueSession session;
    ASSERT_TRUE(session.open(engineSettings()));
    const ScanOutcome done = ScanJob(plainRequest(first.root)).run(session);
    ASSERT_EQ(done.result, ScanOutcome::Result::Done);
    const QStringList rows =
        QuorvaneTest::storedMediumRows(session.main().database(), done.media.id);
    ASSERT_FALSE(rows.isEmpty());

    // 800 files, so the 500th report falls well inside the second scan's writes.
    const Tree second = makeTree(4, 200, 10);
    ScanRequest request = plainRequest(second.root);
    request.label = QStringLiteral("Second");
    ScanJob job(request);
    HoldingAtListener listener(500);
    job.setListener(&listener);
    job.setProgressInterval(0);
    std::future<void> reached = listener.reached();
    ScanOutcome outcome;
    std::thread worker([&] { outcome = job.run(engineSettings()); });
    const bool held = reached.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    QElapsedTimer reading;
    reading.start();
    // Reads only when the worker is actually held; otherwise an empty list fails the comparison
    // below instead of blocking.
    const QStringList readMeanwhile =
        held ? QuorvaneTest::storedMediumRows(session.main().database(), done.media.id)
             : QStringList();
    // Under a second means the read did not wait for the scan's open transaction to end.
    const qint64 readMs = reading.elapsed();
    // Released before join, for the same reason as in the stopped-job test.
    listener.release();
    worker.join();
    ASSERT_TRUE(held);
    EXPECT_EQ(readMeanwhile, rows);
    EXPECT_LT(readMs, 1000) << "the read waited for the scan's transaction";
    EXPECT_EQ(outcome.result, ScanOutcome::Result::Done);
    EXPECT_EQ(outcome.counts.files, second.files);
}

TEST_P(ScanJobTest, AnUnreadableStartWritesNothing) {
    // This path is never created, so the start cannot be read.
    ScanJob job(plainRequest(home.file(QStringLiteral("no-such-folder"))));
    CatalogueSession session;
    ASSERT_TRUE(session.open(engineSettings()));
    const ScanOutcome o = job.run(session);
    EXPECT_EQ(o.result, ScanOutcome::Result::BadStart);
    EXPECT_TRUE(o.reason.startsWith(QStringLiteral("cannot read ")));
    // started stays false because the check fails before anything is written, and the catalogue
    // keeps no media.
    EXPECT_FALSE(o.started);
    EXPECT_TRUE(session.main().get_Medias(false).isEmpty());
}

TEST_P(ScanJobTest, AnUpdateOfAMediumThatDoesNotExistWritesNothing) {
    const Tree tree = makeTree(1, 1, 1);
    ScanRequest r = plainRequest(tree.root);
    // With the label cleared, only updateId says which medium to rescan, and ID 4242 was never
    // created in this fresh catalogue.
    r.label.clear();
    r.updateId = 4242;
    ScanJob job(r);
    CatalogueSession session;
    ASSERT_TRUE(session.open(engineSettings()));
    const ScanOutcome o = job.run(session);
    EXPECT_EQ(o.result, ScanOutcome::Result::UnknownMedium);
    EXPECT_EQ(o.reason, QStringLiteral("no medium with ID 4242"));
    EXPECT_TRUE(session.main().get_Medias(false).isEmpty());
}

TEST_P(ScanJobTest, AJobStoppedBeforeItBeganWritesNothing) {
    const Tree tree = makeTree(1, 2, 1);
    ScanJob job(plainRequest(tree.root));
    // A stop requested before run is honoured before anything is written, so no medium is created.
    job.stop();
    CatalogueSession session;
    ASSERT_TRUE(session.open(engineSettings()));
    const ScanOutcome o = job.run(session);
    EXPECT_EQ(o.result, ScanOutcome::Result::Stopped);
    EXPECT_FALSE(o.started);
    EXPECT_TRUE(session.main().get_Medias(false).isEmpty());
}

TEST_P(ScanJobTest, AWorkerThatCannotOpenTheCatalogueSaysWhy) {
    ScanJob job(plainRequest(makeTree(1, 1, 1).root));
    ScanOutcome o;
    // The worker opens its own connection from the settings it is given; broken settings fail at
    // Connect and come back as NoCatalogue.
    std::thread worker([&] { o = job.run(brokenSettings()); });
    worker.join();
    EXPECT_EQ(o.result, ScanOutcome::Result::NoCatalogue);
    EXPECT_EQ(o.failure.stage, Stage::Connect);
}

QUORVANE_ENGINE_TEST_SUITE(ScanJobTest);

TEST(ScanRunSettingsTest, OverridesReplaceOnlyTheFieldsTheyName) {
    QuorvaneSDK::SetUp base;
    base.ScanCompressedFiles = true;
    base.CreateWordIndex = true;
    base.ScanSubFolders = true;
    base.ScanCompressedFilesMaxSize = 123;
    ScanOverrides o;
    o.archives = false;
    o.onlyFolders = true;
    // Only archives and onlyFolders are set, so only ScanCompressedFiles and ScanOnlyFolders may
    // change.
    const QuorvaneSDK::SetUp s = runSettings(base, o);
    EXPECT_FALSE(s.ScanCompressedFiles);
    EXPECT_TRUE(s.ScanOnlyFolders);
    EXPECT_TRUE(s.CreateWordIndex);
    EXPECT_TRUE(s.ScanSubFolders);
    EXPECT_EQ(s.ScanCompressedFilesMaxSize, 123);
    // Empty overrides must return the base settings unchanged, field for field.
    EXPECT_EQ(runSettings(base, ScanOverrides{}), base);
}

TEST(ScanStartTest, AReadableFolderComesBackAbsolute) {
    const QString folder = QuorvaneTest::makeTempFolder(QStringLiteral("qv-start"));
    QString error;
    const std::optional<QString> start =
        ScanJob::readableStart(QDir::current().relativeFilePath(folder), &error);
    ASSERT_TRUE(start.has_value()) << error.toStdString();
    EXPECT_EQ(*start, QDir::cleanPath(folder));
}

TEST(ScanStartTest, TheDefaultLabelIsTheVolumesOrANumberedNoLabel) {
    const QString label =
        ScanJob::defaultLabel(QuorvaneTest::makeTempFolder(QStringLiteral("qv-label")));
    EXPECT_FALSE(label.trimmed().isEmpty());
    // A bracketed label must be exactly [NoLabel_ followed by one to four digits]; any other label
    // only has to be non-blank.
    if (label.startsWith(QLatin1Char('['))) {
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^\\[NoLabel_\\d{1,4}\\]$")).match(label).hasMatch());
    }
}
