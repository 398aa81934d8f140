#include "TestEnvironment.h"
#include "common/GuiPresenter.h"
#include "common/NoticeStack.h"
#include "common/PopUpNotice.h"

#include "UserAction.h"
#include "foundation/ErrorReport.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace QuorvaneGui;
using QuorvaneSDK::MessageType;

namespace {

struct HostWindow {
    QMainWindow window;
    HostWindow() {
        window.setObjectName(QStringLiteral("Main"));
        window.resize(800, 600);
        window.show();
    }
};

// Installs a presenter for one test and answers its questions with `answer`,
// counting them.
struct InstalledPresenter {
    GuiPresenter presenter;
    int questions = 0;
    bool answer = false;
    explicit InstalledPresenter(QWidget* window) {
        presenter.setMainWindow(window);
        presenter.setAsker([this](QWidget*, const QString&, const QString&) {
            ++questions;
            return answer;
        });
        QuorvaneSDK::installPresenter(&presenter);
    }
    ~InstalledPresenter() { QuorvaneSDK::installPresenter(nullptr); }
};

QuorvaneSDK::ErrorReportData anError(const QString& description) {
    QuorvaneSDK::ErrorReportData d;
    d.className = QStringLiteral("QuorvaneSDK");
    d.routine = QStringLiteral("QuorvaneSDK.get_File");
    d.number = 3021;
    d.source = QStringLiteral("Database");
    d.description = description;
    return d;
}

} // namespace

TEST(PopUpNotice, ClosesItselfAfterItsTime) {
    HostWindow host;
    NoticeStack stack;
    stack.setHost(&host.window);
    QPointer<PopUpNotice> notice =
        stack.show(QStringLiteral("Catalogue saved"), 150, MessageType::Normal);
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(notice->hasFocus());
    EXPECT_EQ(notice->findChild<QLabel*>("PopUpNoticeText")->text(), "Catalogue saved");
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice.isNull(); }, 3000));
    EXPECT_TRUE(stack.notices().isEmpty());
}

TEST(PopUpNotice, SeveralAreStackedInTheWindowsCorner) {
    HostWindow host;
    NoticeStack stack;
    stack.setHost(&host.window);
    PopUpNotice* first = stack.show(QStringLiteral("first"), 60000, MessageType::Normal);
    PopUpNotice* second = stack.show(QStringLiteral("second"), 60000, MessageType::Warning);
    QPointer<PopUpNotice> third = stack.show(QStringLiteral("third"), 100, MessageType::Error);
    ASSERT_EQ(stack.notices().size(), 3);
    const QRect inside = host.window.rect();
    for (PopUpNotice* n : stack.notices()) {
        EXPECT_TRUE(inside.contains(n->geometry())) << n->text().toStdString();
        EXPECT_EQ(n->parentWidget(), &host.window);
    }
    // The newest sits in the corner, the older ones above it, apart.
    EXPECT_GT(third->y(), second->y());
    EXPECT_GE(third->y(), second->geometry().bottom());
    EXPECT_GE(second->y(), first->geometry().bottom());
    EXPECT_GT(third->x() + third->width(), inside.width() - 40);

    // When one goes the others close up into the corner.
    const int secondBefore = second->y();
    EXPECT_TRUE(QTest::qWaitFor([&] { return third.isNull(); }, 3000));
    EXPECT_GT(second->y(), secondBefore);
    EXPECT_EQ(stack.notices().size(), 2);
}

TEST(PopUpNotice, TheSameNoticeIsNotStackedTwice) {
    HostWindow host;
    NoticeStack stack;
    stack.setHost(&host.window);
    PopUpNotice* a = stack.show(QStringLiteral("same"), 60000, MessageType::Normal);
    PopUpNotice* b = stack.show(QStringLiteral("same"), 60000, MessageType::Normal);
    PopUpNotice* c = stack.show(QStringLiteral("same"), 60000, MessageType::Warning);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(stack.notices().size(), 2);
}

TEST(PopUpNotice, FollowsTheWindowWhenItIsResized) {
    HostWindow host;
    NoticeStack stack;
    stack.setHost(&host.window);
    PopUpNotice* n = stack.show(QStringLiteral("corner"), 60000, MessageType::Normal);
    host.window.resize(1000, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(n->geometry().right(), host.window.width() - 1 - 12);
    EXPECT_EQ(n->geometry().bottom(), host.window.height() - 1 - 12);
}

TEST(PopUpNotice, EachWindowHasOneStackThatOthersFind) {
    HostWindow first, second;
    EXPECT_EQ(NoticeStack::of(&first.window), nullptr);
    {
        NoticeStack stack;
        stack.setHost(&first.window);
        EXPECT_EQ(NoticeStack::of(&first.window), &stack);
        stack.setHost(&second.window);
        EXPECT_EQ(NoticeStack::of(&first.window), nullptr);
        EXPECT_EQ(NoticeStack::of(&second.window), &stack);
    }
    EXPECT_EQ(NoticeStack::of(&second.window), nullptr);
    // A host that goes leaves no stack to a window made at its address.
    NoticeStack stack;
    auto* gone = new QWidget;
    stack.setHost(gone);
    delete gone;
    EXPECT_EQ(NoticeStack::of(gone), nullptr);
    EXPECT_EQ(NoticeStack::of(nullptr), nullptr);
}

TEST(GuiPresenter, SdkNoticesShowInTheMainWindowsCorner) {
    HostWindow host;
    InstalledPresenter p(&host.window);
    qint16 secs = 10;
    MessageType kind = MessageType::Warning;
    QuorvaneSDK::ShowPopUpMessage(QStringLiteral("Please select at least one drive!"), secs, kind);
    ASSERT_EQ(p.presenter.notices().notices().size(), 1);
    PopUpNotice* n = p.presenter.notices().notices().first();
    EXPECT_EQ(n->text(), QStringLiteral("Please select at least one drive!"));
    EXPECT_EQ(n->kind(), MessageType::Warning);
    EXPECT_EQ(n->displayMs(), 30000); // a warning of 10 seconds stays 30
    EXPECT_EQ(n->parentWidget(), &host.window);
}

TEST(GuiPresenter, AnErrorNoticeShowsTheSupportTextAndCopiesTheMessage) {
    HostWindow host;
    InstalledPresenter p(&host.window);
    qint16 secs = 10;
    MessageType kind = MessageType::Error;
    QuorvaneSDK::ShowPopUpMessage(QStringLiteral("disk full"), secs, kind);
    ASSERT_EQ(p.presenter.notices().notices().size(), 1);
    PopUpNotice* n = p.presenter.notices().notices().first();
    EXPECT_TRUE(n->text().startsWith(QStringLiteral("Please paste the error to ")));
    EXPECT_EQ(n->kind(), MessageType::Error);
    EXPECT_TRUE(n->findChild<QLabel*>("PopUpNoticeText")->font().bold());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("disk full"));
}

// One action of the user: its jobs (a Scope each, as the worker makes
// while a job runs and while its result is delivered) fail one after the
// other; the user is told once.
TEST(GuiPresenter, OneErrorNoticePerActionHoweverManyOfItsJobsFail) {
    HostWindow host;
    InstalledPresenter p(&host.window);
    const quint64 refresh = QuorvaneApp::UserAction::current();
    QCoreApplication::processEvents(); // the event that posted the jobs is over
    {
        const QuorvaneApp::UserAction::Scope job(refresh);
        QuorvaneSDK::ShowErrorReport(anError(QStringLiteral("Server closed the connection.")),
                                     QStringLiteral("QuorvaneSDK"));
    }
    {
        const QuorvaneApp::UserAction::Scope job(refresh);
        QuorvaneSDK::ShowErrorReport(anError(QStringLiteral("No connection to the server.")),
                                     QStringLiteral("QuorvaneSDK"));
        // The job's callback says what could not be done: not told again.
        qint16 secs = 10;
        MessageType warning = MessageType::Warning;
        QuorvaneSDK::ShowPopUpMessage(QStringLiteral("The caption could not be read"), secs,
                                      warning);
        // What is not a failure is still said.
        MessageType normal = MessageType::Normal;
        QuorvaneSDK::ShowPopUpMessage(QStringLiteral("3 files deleted"), secs, normal);
    }
    EXPECT_EQ(p.questions, 1);
    EXPECT_EQ(p.presenter.noticesSkipped(), 2);
    ASSERT_EQ(p.presenter.notices().notices().size(), 1);
    EXPECT_EQ(p.presenter.notices().notices().first()->text(), QStringLiteral("3 files deleted"));

    // The next action's failure is told, the same error as before too.
    const quint64 next = QuorvaneApp::UserAction::current();
    EXPECT_NE(next, refresh);
    const QuorvaneApp::UserAction::Scope job(next);
    QuorvaneSDK::ShowErrorReport(anError(QStringLiteral("Server closed the connection.")),
                                 QStringLiteral("QuorvaneSDK"));
    EXPECT_EQ(p.questions, 2);
}

// Outside jobs, what one event of the window's thread does is one action;
// the loop's next event is another. The box's own loop is not.
TEST(GuiPresenter, OneEventIsOneActionAndTheBoxDoesNotEndIt) {
    HostWindow host;
    InstalledPresenter p(&host.window);
    p.presenter.setAsker([&p](QWidget*, const QString&, const QString&) {
        ++p.questions;
        QEventLoop box; // the user reads the box
        QTimer::singleShot(20, &box, &QEventLoop::quit);
        box.exec();
        return false;
    });
    QCoreApplication::processEvents();
    QuorvaneSDK::ShowErrorReport(anError(QStringLiteral("Timeout.")), QStringLiteral("Quorvane"));
    QuorvaneSDK::ShowErrorReport(anError(QStringLiteral("Disk full.")), QStringLiteral("Quorvane"));
    EXPECT_EQ(p.questions, 1);
    QCoreApplication::processEvents();
    QuorvaneSDK::ShowErrorReport(anError(QStringLiteral("Timeout.")), QStringLiteral("Quorvane"));
    EXPECT_EQ(p.questions, 2);
    // A warning of the window's own (no job) is always shown.
    qint16 secs = 10;
    MessageType warning = MessageType::Warning;
    QuorvaneSDK::ShowPopUpMessage(QStringLiteral("Please select at least one drive!"), secs,
                                  warning);
    EXPECT_EQ(p.presenter.notices().notices().size(), 1);
}
