// Notices, error reports and questions that come from worker threads reach
// the widgets on the GUI thread only.
#include "common/GuiPresenter.h"
#include "common/PopUpNotice.h"
#include "foundation/ErrorReport.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace QuorvaneGui;
using QuorvaneSDK::MessageType;

namespace {

// Shows a main window and installs the presenter as the global one. The presenter's question box
// is replaced with a stub that answers yes, counts its calls and records which thread it ran on.
// The counter is atomic because worker threads read it. The destructor uninstalls the presenter,
// so nothing later reaches one that has been destroyed.
struct Fixture {
    QMainWindow window;
    GuiPresenter presenter;
    std::atomic<int> questions{0};
    QThread* askedOn = nullptr;
    Fixture() {
        window.resize(800, 600);
        window.show();
        presenter.setMainWindow(&window);
        // With the stub in place, no test blocks on a real modal box.
        presenter.setAsker([this](QWidget*, const QString&, const QString&) {
            askedOn = QThread::currentThread();
            ++questions;
            return true;
        });
        QuorvaneSDK::installPresenter(&presenter);
    }
    ~Fixture() { QuorvaneSDK::installPresenter(nullptr); }
};

// Runs `work` on a plain std::thread while the GUI thread keeps its loop
// going, as the program does while a search runs.
template <typename Work>
void runOnWorker(Work work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    // qWaitFor processes events while it waits, so calls the worker queues to the GUI thread can
    // run; a plain join here could leave a worker waiting for an answer forever. The join comes
    // before the assert so the std::thread is never destroyed while still joinable when the assert
    // returns early.
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 5000);
    worker.join();
    ASSERT_TRUE(finished);
}

} // namespace

TEST(GuiPresenterThreads, NoticeFromAWorkerIsShownOnTheGuiThread) {
    Fixture f;
    QThread* gui = QThread::currentThread();
    runOnWorker([] {
        qint16 secs = 10;
        MessageType kind = MessageType::Normal;
        QuorvaneSDK::ShowPopUpMessage(QStringLiteral("found 3 files"), secs, kind);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.presenter.notices().notices().isEmpty(); }, 2000));
    PopUpNotice* n = f.presenter.notices().notices().first();
    EXPECT_EQ(n->text(), QStringLiteral("found 3 files"));
    // The notice must belong to the GUI thread and be parented to the main window, even though the
    // worker asked for it.
    EXPECT_EQ(n->thread(), gui);
    EXPECT_EQ(n->parentWidget(), &f.window);
}

TEST(GuiPresenterThreads, ErrorNoticeFromAQThreadCopiesAndShowsOnTheGuiThread) {
    Fixture f;
    QThread* gui = QThread::currentThread();
    QThread* worker = QThread::create([] {
        qint16 secs = 10;
        MessageType kind = MessageType::Error;
        QuorvaneSDK::ShowPopUpMessage(QStringLiteral("disk unreadable"), secs, kind);
    });
    worker->start();
    // Polling isFinished through qWaitFor keeps the event loop running. wait then makes sure the
    // thread has fully ended before it is deleted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker->isFinished(); }, 5000));
    worker->wait();
    delete worker;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.presenter.notices().notices().isEmpty(); }, 2000));
    EXPECT_EQ(f.presenter.notices().notices().first()->thread(), gui);
    // An error notice is also expected to put its text on the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("disk unreadable"));
}

TEST(GuiPresenterThreads, ErrorReportFromAWorkerAsksOnTheGuiThreadAndGetsTheAnswer) {
    Fixture f;
    QThread* gui = QThread::currentThread();
    bool answered = false;
    runOnWorker([&] {
        QuorvaneSDK::ErrorReportData d;
        d.className = QStringLiteral("QuorvaneSDK");
        d.routine = QStringLiteral("QuorvaneSDK.find_Files");
        d.number = 5;
        d.source = QStringLiteral("Search");
        d.description = QStringLiteral("worker failed");
        QuorvaneSDK::ShowErrorReport(d, QStringLiteral("QuorvaneSDK"));
        // The counter is read on the worker right after the report returns, so it equals 1 only if
        // the report waited for the answer before returning.
        answered = f.questions.load() == 1;
    });
    EXPECT_TRUE(answered); // the worker waited for the answer
    EXPECT_EQ(f.askedOn, gui);
}

TEST(GuiPresenterThreads, QuestionOnTheGuiThreadDoesNotWaitOnItself) {
    Fixture f;
    // Asked from the GUI thread itself, the stub must run right there on that thread rather than
    // through a queued call the thread would wait on.
    EXPECT_TRUE(f.presenter.askYesNo(QStringLiteral("Title"), QStringLiteral("Go on?")));
    EXPECT_EQ(f.askedOn, QThread::currentThread());
}

TEST(GuiPresenterThreads, AWorkerAskedToStopGivesUpItsQuestionInsteadOfDeadlocking) {
    Fixture f;
    std::atomic<int> answer{-1};
    QThread* worker = QThread::create([&] {
        answer = f.presenter.askYesNo(QStringLiteral("Title"), QStringLiteral("Go on?")) ? 1 : 0;
    });
    worker->start();
    // The GUI thread does not run its loop: it ends the worker and waits, as a
    // window closing does.
    QThread::msleep(100);
    worker->requestInterruption();
    EXPECT_TRUE(worker->wait(5000));
    delete worker;
    EXPECT_EQ(answer.load(), 0);
    // The question left queued is not asked once the loop runs again.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.questions.load(), 0);
}
