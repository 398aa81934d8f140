// The worker thread of the windows, on both engines: jobs in the order
// posted on a connection of the worker's own, a queued or running job of a
// kind replaced by a newer one, results and progress on the caller's
// thread, failures as values, stops, and an end with jobs still queued.

#include "CatalogueFixture.h"

#include "CatalogueWorker.h"
#include "UserAction.h"

#include "catalogue/CatalogueError.h"
#include "catalogue/Main.h"
#include "engine/Database.h"
#include "engine/UseWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <mutex>

using namespace QuorvaneApp;
using namespace QuorvaneSDK;

namespace {

// Pumps events until the condition holds or `ms` passes. It returns false on timeout instead of
// asserting, so callers wrap it in ASSERT_TRUE.
bool waitUntil(const std::function<bool()>& condition, int ms = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The short sleep keeps the loop from spinning when no events are pending.
        QThread::msleep(1);
    }
    return true;
}

// Holds a job on the worker until released (or the job is asked to stop).
struct Gate {
    // Set by the job as soon as it starts holding, so the test knows the worker is occupied.
    // `open` is set by the test to release it.
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};

    // Returns whether the job was stopped while it waited.
    bool hold(const JobContext& job) {
        entered = true;
        QElapsedTimer timer;
        timer.start();
        // Waits for the test to open the gate, for a stop request, or for 20 s. The return value
        // is true only for a stop, so a held job that was released delivers false.
        while (!open && !job.stopRequested() && timer.elapsed() < 20000)
            QThread::msleep(2);
        return job.stopRequested();
    }
};

// Writes through the Main it is given. Called with job.main(), the insert goes over the worker's
// connection.
void addFileFrom(Main& main, qint32 mediaId, const QString& name) {
    FileQuorvane f = QuorvaneTest::CatalogueTest::makeFile(mediaId, QStringLiteral("/docs/"), name);
    main.set_Files(f);
}

class CatalogueWorkerTest : public QuorvaneTest::CatalogueTest {
protected:
    // Each worker is built from the test database's parameters and opens its own connection to
    // that catalogue.
    std::unique_ptr<CatalogueWorker> makeWorker() {
        return std::make_unique<CatalogueWorker>(QuorvaneSDK::ConnectionParameters::of(db()));
    }
    // Posts a job that holds the worker until the gate opens.
    quint64 postHold(CatalogueWorker& worker, Gate& gate, const QString& kind = QString()) {
        // The job captures the gate by reference, so the gate must outlive the job. Every result
        // of a held job lands in `held`, which lets tests show that a callback never ran.
        return worker.post(
            kind, [&gate](JobContext& job) { return gate.hold(job); }, nullptr,
            [this](const JobResult<bool>& r) { held << r; });
    }

    QList<JobResult<bool>> held;
};

TEST_P(CatalogueWorkerTest, RunsJobsInOrderOnItsOwnThreadAndConnection) {
    std::mutex mutex;
    QList<QThread*> jobThreads;
    QList<Database*> jobDatabases;
    QList<QThread*> statementThreads;
    QList<int> order;
    QList<qint32> counted;
    QList<QThread*> callbackThreads;
    Media medium;
    medium.id = addMedia(QStringLiteral("Backup"));
    addFile(medium.id, QStringLiteral("/docs/"), QStringLiteral("a.txt"));
    addFile(medium.id, QStringLiteral("/docs/"), QStringLiteral("b.txt"));
    auto worker = makeWorker();
    for (int i = 0; i < 5; ++i) {
        worker->post(
            QString(),
            [&, i](JobContext& job) {
                // Only the first job installs the watch; it records the thread of every statement
                // run on the worker's database from then on.
                if (i == 0)
                    QuorvaneSDK::setUseWatch(job.database(), [&] {
                        std::lock_guard lock(mutex);
                        statementThreads << QThread::currentThread();
                    });
                {
                    std::lock_guard lock(mutex);
                    jobThreads << QThread::currentThread();
                    jobDatabases << &job.database();
                }
                if (i == 2) // seen by the jobs after it, not by those before
                    addFileFrom(job.main(), medium.id, QStringLiteral("c.txt"));
                // Job 2 counts after its own insert, so the counts are 2, 2, 3, 3, 3: jobs 0 and 1
                // see a and b, and jobs 2 to 4 also see c.
                return static_cast<qint32>(
                    job.main().get_FolderFiles(medium, QStringLiteral("/docs/")).size());
            },
            nullptr,
            [&, i](const JobResult<qint32>& r) {
                EXPECT_FALSE(r.failed()) << r.error.toStdString();
                order << i;
                counted << r.value;
                callbackThreads << QThread::currentThread();
            });
    }
    ASSERT_TRUE(waitUntil([&] { return order.size() == 5; }));
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(counted, (QList<qint32>{2, 2, 3, 3, 3}));
    // Callbacks are delivered on the test thread that pumps events.
    for (QThread* t : callbackThreads)
        EXPECT_EQ(t, QThread::currentThread());
    ASSERT_EQ(jobThreads.size(), 5);
    EXPECT_NE(jobThreads.first(), QThread::currentThread());
    // All five jobs ran on one thread, and that thread is not the test's.
    EXPECT_EQ(jobThreads.count(jobThreads.first()), 5);
    EXPECT_EQ(jobDatabases.count(jobDatabases.first()), 5);
    // The worker's Database object is not the fixture's: it has a connection of its own.
    EXPECT_NE(jobDatabases.first(), &db());
    ASSERT_FALSE(statementThreads.isEmpty());
    // Every statement the watch saw ran on the worker's thread.
    EXPECT_EQ(statementThreads.count(jobThreads.first()), statementThreads.size());
    EXPECT_FALSE(worker->isBusy());
    worker.reset(); // before the watch's lists go
}

TEST_P(CatalogueWorkerTest, ValuesComeBackAndAJobWithoutValueGivesTrue) {
    Media medium;
    medium.id = addMedia(QStringLiteral("Music"));
    const qint32 first = addFile(medium.id, QStringLiteral("/"), QStringLiteral("a.mp3"));
    addFile(medium.id, QStringLiteral("/"), QStringLiteral("b.mp3"));
    auto worker = makeWorker();
    std::optional<JobResult<bool>> renamed;
    // This job's lambda returns nothing. Its callback still takes a JobResult<bool>, whose value
    // the test expects to be true.
    worker->post(
        QString(),
        [first](JobContext& job) {
            FileQuorvane f = job.main().get_File(first);
            f.Name = QStringLiteral("renamed.mp3");
            job.main().rename_Files(f);
        },
        nullptr, [&](const JobResult<bool>& r) { renamed = r; });
    QStringList names;
    worker->post(
        QStringLiteral("list"),
        [medium](JobContext& job) {
            return job.main().get_FolderFiles(medium, QStringLiteral("/"));
        },
        nullptr,
        [&](const JobResult<QList<FileQuorvane>>& r) {
            for (const FileQuorvane& f : r.value)
                names << f.Name;
        });
    // Not busy is taken to mean that both callbacks have been delivered.
    ASSERT_TRUE(waitUntil([&] { return !worker->isBusy(); }));
    ASSERT_TRUE(renamed);
    EXPECT_TRUE(renamed->value);
    EXPECT_FALSE(renamed->failed());
    EXPECT_EQ(names, (QStringList{QStringLiteral("b.mp3"), QStringLiteral("renamed.mp3")}));
}

TEST_P(CatalogueWorkerTest, ANewerJobOfTheSameKindReplacesAQueuedOne) {
    auto worker = makeWorker();
    QSignalSpy dropped(worker.get(), &CatalogueWorker::jobDropped);
    Gate gate;
    // The held job keeps the worker occupied, so every later post stays queued.
    postHold(*worker, gate);
    ASSERT_TRUE(waitUntil([&] { return gate.entered.load(); }));
    QStringList delivered;
    auto post = [&](const QString& kind, const QString& tag) {
        return worker->post(
            kind, [tag](JobContext&) { return tag; }, nullptr,
            [&](const JobResult<QString>& r) { delivered << r.value; });
    };
    const quint64 first = post(QStringLiteral("list"), QStringLiteral("list 1"));
    post(QStringLiteral("count"), QStringLiteral("count"));
    post(QString(), QStringLiteral("write 1"));
    // This "list" post replaces the queued "list 1". Jobs with an empty kind never replace each
    // other, and "count" is unaffected.
    post(QStringLiteral("list"), QStringLiteral("list 2"));
    post(QString(), QStringLiteral("write 2"));
    // jobDropped is emitted while post runs, and carries the dropped job's id and kind.
    ASSERT_EQ(dropped.size(), 1); // at once, while the worker is held
    EXPECT_EQ(dropped.first().at(0).toULongLong(), first);
    EXPECT_EQ(dropped.first().at(1).toString(), QStringLiteral("list"));
    gate.open = true;
    ASSERT_TRUE(waitUntil([&] { return !worker->isBusy(); }));
    // The newer "list" runs at its own place in the queue, after "write 1". The held job's result
    // goes to `held`, not to this list.
    EXPECT_EQ(delivered, (QStringList{QStringLiteral("count"), QStringLiteral("write 1"),
                                      QStringLiteral("list 2"), QStringLiteral("write 2")}));
}

TEST_P(CatalogueWorkerTest, ANewerJobOfTheSameKindStopsTheRunningOneAndDropsItsResult) {
    auto worker = makeWorker();
    QSignalSpy dropped(worker.get(), &CatalogueWorker::jobDropped);
    Gate gate;
    // The running job is of kind "search", so a newer post of that kind asks it to stop.
    const quint64 running = postHold(*worker, gate, QStringLiteral("search"));
    ASSERT_TRUE(waitUntil([&] { return gate.entered.load(); }));
    bool newer = false;
    worker->post(
        QStringLiteral("search"), [](JobContext& job) { return job.stopRequested(); }, nullptr,
        [&](const JobResult<bool>& r) { newer = !r.value && !r.stopped; });
    ASSERT_TRUE(waitUntil([&] { return !worker->isBusy(); }));
    EXPECT_TRUE(newer);
    // The replaced job left `hold` through its stop request, but its result was dropped instead of
    // delivered.
    EXPECT_TRUE(held.isEmpty()); // the replaced job's callback never came
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped.first().at(0).toULongLong(), running);
}

TEST_P(CatalogueWorkerTest, FailuresArriveAsValuesAndTheWorkerGoesOn) {
    addMedia(QStringLiteral("Disk"));
    auto worker = makeWorker();
    QList<JobResult<qint32>> results;
    auto collect = [&](const JobResult<qint32>& r) { results << r; };
    // An exception thrown by a job becomes the result's error text, with a default value of 0. The
    // following jobs still run.
    worker->post(
        QString(), [](JobContext&) -> qint32 { throw std::runtime_error("disk on fire"); }, nullptr,
        collect);
    worker->post(
        QString(), [](JobContext& job) { return job.main().get_File(1).id; }, nullptr, collect);
    worker->post(
        QString(),
        [](JobContext& job) { return static_cast<qint32>(job.main().get_Medias(false).size()); },
        nullptr, collect);
    ASSERT_TRUE(waitUntil([&] { return results.size() == 3; }));
    EXPECT_EQ(results[0].error, QStringLiteral("disk on fire"));
    EXPECT_EQ(results[0].value, 0);
    EXPECT_TRUE(results[1].error.isEmpty()) << results[1].error.toStdString();
    EXPECT_TRUE(results[2].error.isEmpty()) << results[2].error.toStdString();
    // The one medium added by this test.
    EXPECT_EQ(results[2].value, 1);

    // A failing catalogue query, after the test's connection dropped its table.
    dropTable(QStringLiteral("Files"));
    results.clear();
    // The worker's own connection now meets the missing table, and the error names the catalogue
    // call that failed.
    worker->post(
        QString(), [](JobContext& job) { return job.main().get_File(1).id; }, nullptr, collect);
    ASSERT_TRUE(waitUntil([&] { return results.size() == 1; }));
    EXPECT_TRUE(results[0].failed());
    EXPECT_TRUE(results[0].error.contains(QStringLiteral("get_File")))
        << results[0].error.toStdString();
}

TEST_P(CatalogueWorkerTest, ACatalogueThatCannotBeOpenedFailsEachJobWithTheReason) {
    // On PostgreSQL the database name points at a database that does not exist. On SQLite the file
    // lies in a missing sub-folder of a new temp folder.
    QuorvaneSDK::ConnectionParameters broken = QuorvaneSDK::ConnectionParameters::of(db());
    if (isPostgres())
        broken.databaseName = QStringLiteral("qv_no_such_database");
    else
        broken.hostPath = QuorvaneTest::makeTempFolder(QStringLiteral("qv-worker")) +
                          QStringLiteral("/missing/Nothing.sqlite");
    CatalogueWorker worker(broken);
    QList<JobResult<bool>> results;
    std::atomic<int> ran{0};
    for (int i = 0; i < 2; ++i)
        worker.post(
            QString(), [&ran](JobContext&) { ++ran; }, nullptr,
            [&](const JobResult<bool>& r) { results << r; });
    ASSERT_TRUE(waitUntil([&] { return results.size() == 2; }));
    // Neither job body ran: each job failed at opening the catalogue, and not only the first one.
    EXPECT_EQ(ran.load(), 0);
    for (const JobResult<bool>& r : results) {
        EXPECT_FALSE(r.value);
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("cannot open "))) << r.error.toStdString();
    }
}

TEST_P(CatalogueWorkerTest, StopTakesAQueuedJobOutAndStopsTheRunningOneWithItsProgress) {
    auto worker = makeWorker();
    worker->setProgressInterval(0);
    QSignalSpy progress(worker.get(), &CatalogueWorker::progress);
    std::atomic<bool> started{false};
    std::optional<JobResult<int>> counted;
    // Counts up to 100000, one step per millisecond, and reports progress at each step until a
    // stop is requested. The steps done are its value.
    const quint64 running = worker->post(
        QString(),
        [&started](JobContext& job) {
            int steps = 0;
            started = true;
            while (!job.stopRequested() && steps < 100000) {
                job.progress(++steps, 100000, QStringLiteral("counting"));
                QThread::msleep(1);
            }
            return steps;
        },
        nullptr, [&](const JobResult<int>& r) { counted = r; });
    std::atomic<bool> queuedRan{false};
    std::optional<JobResult<bool>> queued;
    // Stays queued behind the counting job.
    const quint64 waiting = worker->post(
        QString(), [&queuedRan](JobContext&) { queuedRan = true; }, nullptr,
        [&](const JobResult<bool>& r) { queued = r; });
    ASSERT_TRUE(waitUntil([&] { return started && progress.size() >= 2; }));
    // Takes the queued job out without running it. Its callback still comes later, marked stopped,
    // with value false.
    worker->stop(waiting);
    EXPECT_FALSE(queued); // told later, not inside stop()
    // The running job sees stopRequested and ends its loop. Its result is delivered as stopped but
    // not failed, carrying the steps it reached.
    worker->stop(running);
    ASSERT_TRUE(waitUntil([&] { return !worker->isBusy(); }));
    ASSERT_TRUE(queued && counted);
    EXPECT_FALSE(queuedRan);
    EXPECT_TRUE(queued->stopped);
    EXPECT_FALSE(queued->value);
    EXPECT_TRUE(counted->stopped);
    EXPECT_FALSE(counted->failed());
    EXPECT_GT(counted->value, 0);
    EXPECT_LT(counted->value, 100000);
    // Progress arguments: 0 is the job id, 2 is the number done, 3 is the total and 4 is the text.
    const QList<QVariant> first = progress.first();
    EXPECT_EQ(first.at(0).toULongLong(), running);
    EXPECT_EQ(first.at(2).toLongLong(), 1);
    EXPECT_EQ(first.at(3).toLongLong(), 100000);
    EXPECT_EQ(first.at(4).toString(), QStringLiteral("counting"));
}

TEST_P(CatalogueWorkerTest, EndingWithJobsQueuedStopsTheRunningJobAndRunsNoOther) {
    auto worker = makeWorker();
    Gate gate;
    // One job is held and three are queued behind it.
    postHold(*worker, gate);
    std::atomic<int> ran{0};
    int callbacks = 0;
    for (int i = 0; i < 3; ++i)
        worker->post(
            QString(), [&ran](JobContext&) { ++ran; }, nullptr,
            [&](const JobResult<bool>&) { ++callbacks; });
    ASSERT_TRUE(waitUntil([&] { return gate.entered.load(); }));
    QElapsedTimer timer;
    timer.start();
    worker.reset();
    // The gate's own timeout is 20 s, so ending in under 5 s means destroying the worker asked the
    // held job to stop.
    EXPECT_LT(timer.elapsed(), 5000); // the held job saw the stop
    // Delivers any callbacks still queued for this thread, so the zero counts below mean none was
    // sent.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(held.isEmpty());
}

TEST_P(CatalogueWorkerTest, NoCallbackForAReceiverThatWentAway) {
    auto worker = makeWorker();
    QSignalSpy finished(worker.get(), &CatalogueWorker::jobFinished);
    Gate gate;
    postHold(*worker, gate);
    auto receiver = std::make_unique<QObject>();
    bool called = false;
    worker->post(
        QString(), [](JobContext&) { return 1; }, receiver.get(),
        [&](const JobResult<int>&) { called = true; });
    // The receiver is gone before the job can run, so its callback must not be called.
    receiver.reset();
    gate.open = true;
    ASSERT_TRUE(waitUntil([&] { return !worker->isBusy(); }));
    EXPECT_FALSE(called);
    // jobFinished is still emitted for both jobs, the held one and the one whose receiver went
    // away.
    EXPECT_EQ(finished.size(), 2);
}

// The jobs one event posts, and those their callbacks post, are one action
// of the user; it is the current action where they run and where their
// results are delivered. The next event's jobs are another action.
TEST_P(CatalogueWorkerTest, JobsCarryTheActionThatPostedThem) {
    auto worker = makeWorker();
    // Lets the loop take an event, so the posts below share the action of one event.
    QCoreApplication::processEvents();
    struct Seen {
        quint64 posting = 0, running = 0, delivered = 0;
        bool inJob = false;
    };
    std::mutex mutex;
    QList<Seen> seen;
    // Records the action current at posting. The job returns the action current on the worker and
    // whether it runs as a job. The callback records the action current at delivery, then runs
    // `then`, so a post made from inside a callback can be checked too.
    auto post = [&](auto&& then) {
        const quint64 posting = UserAction::current();
        worker->post(
            QString(),
            [](JobContext&) { return std::make_pair(UserAction::current(), UserAction::inJob()); },
            nullptr,
            [&, posting, then](const JobResult<std::pair<quint64, bool>>& r) {
                std::lock_guard lock(mutex);
                seen << Seen{posting, r.value.first, UserAction::current(), r.value.second};
                then();
            });
    };
    // One event: two jobs, the second's callback posts a third.
    post([] {});
    // The third job is posted from a callback, where the first action is current, so it belongs to
    // that action.
    post([&] { post([] {}); });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3 && !worker->isBusy(); }));
    // The next event.
    post([] {});
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 4 && !worker->isBusy(); }));

    const quint64 first = seen[0].posting;
    ASSERT_NE(first, 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].posting, first) << i;
        EXPECT_EQ(seen[i].running, first) << i;
        EXPECT_EQ(seen[i].delivered, first) << i;
        EXPECT_TRUE(seen[i].inJob) << i;
    }
    // The fourth job carries its own posting action, not the first one.
    EXPECT_NE(seen[3].running, first);
    EXPECT_EQ(seen[3].running, seen[3].posting);
    // Outside its callbacks the thread is in an action of its own again.
    EXPECT_FALSE(UserAction::inJob());
}

// An event's action lasts while a box runs the loop for the user inside it.
TEST(UserActionTest, AHoldKeepsTheEventsActionUntilTheLoopTakesTheNextEvent) {
    QCoreApplication::processEvents();
    const quint64 event = UserAction::current();
    EXPECT_EQ(UserAction::current(), event);
    {
        // While the Hold lives, pumping events does not move to a new action. The Scope inside it
        // sets the action explicitly and marks the code as running in a job.
        const UserAction::Hold box;
        QCoreApplication::processEvents();
        EXPECT_EQ(UserAction::current(), event);
        const UserAction::Scope job(event + 1000);
        EXPECT_EQ(UserAction::current(), event + 1000);
        EXPECT_TRUE(UserAction::inJob());
    }
    // Ending the Scope restores the event's action. After the Hold ends, the next pumped event
    // brings a new action.
    EXPECT_EQ(UserAction::current(), event);
    QCoreApplication::processEvents();
    EXPECT_NE(UserAction::current(), event);
}

TEST_P(CatalogueWorkerTest, BusyTurnsOnWithTheFirstJobAndOffAfterTheLast) {
    auto worker = makeWorker();
    QSignalSpy busy(worker.get(), &CatalogueWorker::busyChanged);
    int delivered = 0;
    for (int i = 0; i < 3; ++i)
        worker->post(
            QString(), [](JobContext&) { return true; }, nullptr,
            [&](const JobResult<bool>&) { ++delivered; });
    // Busy turns on as soon as the first job is posted. All three posts count as pending right
    // away, whether or not the first has started.
    EXPECT_TRUE(worker->isBusy());
    EXPECT_EQ(worker->pendingJobs(), 3);
    ASSERT_TRUE(waitUntil([&] { return !worker->isBusy(); }));
    EXPECT_EQ(delivered, 3);
    // busyChanged fires exactly twice: true at the first post, and false after the last job's
    // callback.
    ASSERT_EQ(busy.size(), 2);
    EXPECT_TRUE(busy.at(0).at(0).toBool());
    EXPECT_FALSE(busy.at(1).at(0).toBool());
}

QUORVANE_ENGINE_TEST_SUITE(CatalogueWorkerTest);

} // namespace
