#pragma once
// Walking windows with the keyboard only. The windows walked are listed in
// KeyboardWindows.cpp, one line each; every walk of this folder covers
// every window of that list.

#include "BrowserFixture.h"

#include <QList>
#include <QStringList>
#include <functional>

class QWidget;

namespace QuorvaneTest {

// What Escape does in a window.
enum class EscapeKey {
    Closes,
    // The main window, the control panel (only closing it writes the
    // settings), and the scanning window while its run goes on (Escape
    // asks the stop question there, tested with a real run elsewhere).
    KeepsItOpen,
};

struct KeyboardWindow {
    const char* name;
    // Opens the window from the main window (already shown, with a medium
    // open); returns the window, which the walk shows and activates.
    std::function<QWidget*(QuorvaneGui::MainWindow& main)> open;
    EscapeKey escape = EscapeKey::Closes;
    // Mnemonic letters the window's own texts give to two controls: the
    // key moves the focus between them, Space then presses the one focused.
    QStringList sharedMnemonics = {};
};

// The windows every walk covers.
const QList<KeyboardWindow>& keyboardWindows();

// Shows and activates the window and gives the focus to its first control.
bool activate(QWidget* window);

// The controls that take the focus, in order, as Tab (or Shift+Tab) moves
// it once round the window; the walk stops when the focus comes back to
// where it started or leaves the window.
QList<QWidget*> tabCycle(QWidget* window, bool backwards = false);

// The visible controls of the window the user works with (buttons, boxes,
// lists, tab bars, link labels); `enabledOnly` leaves out disabled ones.
QList<QWidget*> interactiveControls(QWidget* window, bool enabledOnly);

// "QLineEdit txtFileName" and so on, for messages.
QString describe(const QWidget* widget);

// Runs `action` and returns the object name of the pop-up menu it opened
// (empty when none opened), closing the menu. Works for menus shown with
// popup() and for menus that run their own loop with exec().
QString popupOpenedBy(const std::function<void()>& action, QStringList* entries = nullptr);

// Presses Tab until `control` has the focus; false when the cycle does not reach it.
bool tabTo(QWidget* window, QWidget* control);

// A catalogue of two media in two groups and the main window over it,
// shown, with the first medium open.
class KeyboardTest : public BrowserTest {
protected:
    void SetUp() override;
    void TearDown() override;

    qint32 holiday = 0;
    qint32 manuals = 0;
    qint32 archive = 0; // photos.zip in the root of Holiday, one entry
};

} // namespace QuorvaneTest
