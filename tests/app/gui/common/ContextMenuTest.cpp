// A context menu shown for one request goes once it closes, whether an
// entry was chosen (after the entry has run) or it was cancelled.

#include "common/ContextMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace QuorvaneGui;

namespace {

void runDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

TEST(ContextMenu, AChosenEntryRunsWithItsMenuAliveAndTheMenuGoesAfter) {
    QMainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPointer<QMenu> menu = new QMenu(&window);
    bool menuAliveWhileRunning = false;
    QAction* entry = menu->addAction(QStringLiteral("Entry"));
    QObject::connect(entry, &QAction::triggered, [&] {
        // What the entry does may run a loop of its own (a question box).
        QEventLoop box;
        QTimer::singleShot(20, &box, &QEventLoop::quit);
        box.exec();
        menuAliveWhileRunning = !menu.isNull();
    });
    popUpContextMenu(menu, window.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.data()));
    menu->setActiveAction(entry);
    // Chosen while the program's loop runs, as a user chooses it.
    QEventLoop program;
    QTimer::singleShot(0, &program, [&] {
        QTest::keyClick(menu.data(), Qt::Key_Return);
        program.quit();
    });
    program.exec();
    EXPECT_TRUE(menuAliveWhileRunning);
    runDeferredDeletes();
    EXPECT_TRUE(menu.isNull());
}

TEST(ContextMenu, ACancelledMenuGoes) {
    QMainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPointer<QMenu> menu = new QMenu(&window);
    menu->addAction(QStringLiteral("Entry"));
    popUpContextMenu(menu, window.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.data()));
    QTest::keyClick(menu.data(), Qt::Key_Escape);
    runDeferredDeletes();
    EXPECT_TRUE(menu.isNull());
}
