/*
 * Helpers shared by the keyboard tests, which all read the focus from QApplication::focusWidget.
 * activate brings a window to the front and makes sure a widget in it holds the focus. tabTo and
 * tabCycle move the focus only with real Tab or Shift+Tab presses, capped at 400 steps.
 * popupOpenedBy runs an action that may open a menu, then reports the menu's name and entries and
 * closes it. KeyboardTest::SetUp adds two media, an archive file with one entry, and loads the
 * first medium's folders; TearDown closes every other visible top-level window before the base
 * teardown.
 */
#include "KeyboardWalk.h"

#include "common/KeyboardAccess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace QuorvaneTest {

// Returns false if the window does not become active within qWaitForWindowActive's timeout.
bool activate(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        return false;
    // If the focus is missing or in another window, one Tab puts it on a stop inside this window.
    if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != window)
        QTest::keyClick(window, Qt::Key_Tab);
    QApplication::processEvents();
    return true;
}

QList<QWidget*> tabCycle(QWidget* window, bool backwards) {
    QList<QWidget*> seen;
    QWidget* first = nullptr;
    for (int step = 0; step < 400; ++step) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* now = QApplication::focusWidget();
        // Stops when the focus leaves the window, disappears, or returns to the first stop. With
        // stops A, B, C, the presses give A, B, C, then A again, so the result is [A, B, C].
        if (!now || now->window() != window || now == first)
            break;
        if (!first)
            first = now;
        seen << now;
    }
    return seen;
}

QList<QWidget*> interactiveControls(QWidget* window, bool enabledOnly) {
    QList<QWidget*> controls;
    // Keeps visible widgets of this window itself, not of child windows, that isInteractiveControl
    // accepts; disabled ones are kept only when enabledOnly is false.
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->isVisible() && (!enabledOnly || w->isEnabled()) &&
            QuorvaneGui::isInteractiveControl(w))
            controls << w;
    return controls;
}

// Builds a one-line label for failure messages: class name, object name, a button's text if there
// is one, and the parent's object name.
QString describe(const QWidget* widget) {
    if (!widget)
        return QStringLiteral("(none)");
    QString text =
        QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        text += QStringLiteral(" \"") + button->text() + u'"';
    if (widget->parentWidget())
        text += QStringLiteral(" in ") + widget->parentWidget()->objectName();
    return text;
}

QString popupOpenedBy(const std::function<void()>& action, QStringList* entries) {
    QString name;
    bool looked = false;
    auto look = [&] {
        // looked makes sure only the first popup seen is recorded and closed, whether the timer or
        // the final call sees it.
        if (looked)
            return;
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        looked = true;
        name = popup->objectName().isEmpty() ? QStringLiteral("(menu)") : popup->objectName();
        // entries may be null, in which case only the name is returned; separators are left out of
        // the entries.
        if (auto* menu = qobject_cast<QMenu*>(popup); menu && entries)
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    *entries << a->text();
        // Closing the popup ends a menu's own loop, so action can return.
        popup->close();
    };
    // A menu that runs its own loop is looked at from inside that loop.
    QTimer timer;
    // Polling every 20 ms catches a menu whose loop blocks inside action. The call to look after
    // action catches a popup that opened without blocking. An empty name means no popup appeared.
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, look);
    timer.start();
    action();
    QApplication::processEvents();
    look();
    timer.stop();
    return name;
}

bool tabTo(QWidget* window, QWidget* control) {
    for (int step = 0; step < 400; ++step) {
        // Checked before each Tab, so a control that already has the focus gets no key press at
        // all.
        if (QApplication::focusWidget() == control)
            return true;
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window, Qt::Key_Tab);
    }
    return QApplication::focusWidget() == control;
}

void KeyboardTest::SetUp() {
    BrowserTest::SetUp();
    // Stops here if the base setup skipped or failed, since the window and catalogue may not be
    // usable.
    if (IsSkipped() || HasFatalFailure())
        return;
    holiday = addSampleMedium(QStringLiteral("Holiday"), QStringLiteral("Pictures"));
    manuals = addSampleMedium(QStringLiteral("Manuals"), QStringLiteral("Documents"));
    // The archive, photos.zip, goes into the root folder of Holiday; beach.jpg is the one entry
    // inside it.
    archive = addFile(holiday, QStringLiteral("/"), QStringLiteral("photos.zip"), 900);
    addEntry(archive, QStringLiteral("beach.jpg"), QStringLiteral("pictures/"), 400);
    // Reports are looked at, not shown in a modal preview.
    window().setReportViewer([](const QuorvaneGui::ReportFiles&) {});
    // A fixed size, so the layout is the same in every run.
    window().resize(1100, 700);
    ASSERT_TRUE(activate(&window()));
    // The first-level folders and files of Holiday are loaded, and its jobs are waited for, so
    // each test starts with that medium shown.
    window().PopulateFirstLevelDirsFiles(holiday);
    waitForJobs();
}

void KeyboardTest::TearDown() {
    // Closes every visible window other than the main one, so a dialog left open by one test does
    // not take keys in the next.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &window() && top->isVisible())
            top->close();
    // Lets the closes run before the base teardown.
    QApplication::processEvents();
    BrowserTest::TearDown();
}

} // namespace QuorvaneTest
