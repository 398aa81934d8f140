// Every window of keyboardWindows() walked by keyboard only: Tab and
// Shift+Tab reach each control, each control has a name a screen reader
// reads, no two controls share a mnemonic, Escape leaves a dialog, and the
// grids' context menus open from the keyboard.

#include "KeyboardWalk.h"

#include "common/KeyboardAccess.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolButton>

namespace QuorvaneTest {
namespace {

using QuorvaneGui::accessibleNameOf;

// Arrow keys move within a group of exclusive option buttons: reaching one
// of them with Tab reaches the group.
bool reachedOrGroupReached(QWidget* control, const QSet<QWidget*>& reached) {
    // A control that Tab stops on itself counts as reached without looking at any group.
    if (reached.contains(control))
        return true;
    auto* button = qobject_cast<QAbstractButton*>(control);
    // Only a button in an exclusive group can be reached through another button of that group. A
    // button with no group, or in a group that is not exclusive, must be a Tab stop itself.
    if (!button || !button->group() || !button->group()->exclusive())
        return false;
    for (QAbstractButton* other : button->group()->buttons())
        if (reached.contains(other))
            return true;
    return false;
}

// The mnemonic letter of a text ("&Find" -> "f"), empty when it has none.
QString mnemonicOf(const QString& text) {
    // The loop stops one character before the end, so a trailing '&' has no letter after it and
    // gives no mnemonic: "Save &" returns an empty string.
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'&') {
            // "&&" stands for a literal ampersand, so both characters are stepped over. "Tom &&
            // &Jerry" therefore yields "j", not "&".
            if (text[i + 1] == u'&') {
                ++i;
                continue;
            }
            // Lower-cased so that "&Find" and "&find" count as the same key in the checks for
            // shared letters.
            return text.mid(i + 1, 1).toLower();
        }
    return QString();
}

class KeyboardWalkTest : public KeyboardTest {
protected:
    // Null when the entry opens nothing or the window cannot be activated; each test turns that
    // into a fatal failure for the entry.
    QWidget* open(const KeyboardWindow& entry) {
        QWidget* w = entry.open(window());
        // The main window keeps its size. Every other window grows to at least 700x500 so its
        // layout is not squeezed: a 400x600 size hint becomes 700x600.
        if (w && w != &window())
            w->resize(w->sizeHint().expandedTo(QSize(700, 500)));
        return w && activate(w) ? w : nullptr;
    }
    // The main window is shared by every entry and stays open; only windows opened over it are
    // closed. Processing events lets closes and focus changes settle before the next entry opens.
    void closeIfDialog(QWidget* w) {
        if (w != &window())
            w->close();
        QApplication::processEvents();
    }
};

TEST_P(KeyboardWalkTest, TabAndShiftTabReachEveryControlOfEveryWindow) {
    for (const KeyboardWindow& entry : keyboardWindows()) {
        SCOPED_TRACE(entry.name);
        QWidget* w = open(entry);
        ASSERT_NE(w, nullptr);
        const QList<QWidget*> forward = tabCycle(w);
        const QList<QWidget*> backward = tabCycle(w, true);
        // The stops are compared as sets. Their order is checked in
        // TabFollowsTheReadingOrderOfEveryWindow.
        const QSet<QWidget*> reached(forward.begin(), forward.end());
        // Only enabled controls are listed, since disabled ones take no focus.
        const QList<QWidget*> controls = interactiveControls(w, true);
        // A window with no enabled control would pass the loop below without checking anything, so
        // at least one is required.
        EXPECT_GE(controls.size(), 1);
        for (QWidget* control : controls)
            EXPECT_TRUE(reachedOrGroupReached(control, reached))
                << "Tab never reaches " << describe(control).toStdString();
        // Shift+Tab walks the same stops.
        EXPECT_EQ(reached, QSet<QWidget*>(backward.begin(), backward.end()));
        closeIfDialog(w);
    }
}

// Whether `next` comes before `previous` when the window is read in rows
// top to bottom, each left to right, a column to the right of a control
// coming after it.
bool comesBefore(const QRect& next, const QRect& previous) {
    // Tops within 6 pixels count as one row. This absorbs the small vertical offsets between a
    // label, a box and a button laid out side by side.
    constexpr int sameRow = 6;
    if (qAbs(next.top() - previous.top()) <= sameRow)
        return next.left() < previous.left();
    // Across rows, `next` comes before only when it is higher and starts left of the previous
    // control's right edge. For example, next at x 500, y 10 after a control spanning x 0 to 300
    // at y 100 is in a column to its right, so the step counts as forward.
    return next.top() < previous.top() && next.left() < previous.right();
}

TEST_P(KeyboardWalkTest, TabFollowsTheReadingOrderOfEveryWindow) {
    for (const KeyboardWindow& entry : keyboardWindows()) {
        SCOPED_TRACE(entry.name);
        QWidget* w = open(entry);
        ASSERT_NE(w, nullptr);
        const QList<QWidget*> cycle = tabCycle(w);
        QStringList steps;
        int backwards = 0;
        for (qsizetype i = 0; i < cycle.size(); ++i) {
            QWidget* previous = cycle[i];
            // The modulo pairs the last stop with the first, so the wrap-around step is judged
            // too. That step is the one backward move allowed.
            QWidget* next = cycle[(i + 1) % cycle.size()];
            // Both rectangles are mapped into the window's coordinates so that controls in
            // different nested layouts can be compared.
            const QRect from(previous->mapTo(w, QPoint()), previous->size());
            const QRect to(next->mapTo(w, QPoint()), next->size());
            steps << describe(previous);
            if (comesBefore(to, from)) {
                ++backwards;
                steps << QStringLiteral("<back>");
            }
        }
        // Once round the window goes back to the start once.
        EXPECT_LE(backwards, 1) << steps.join(QStringLiteral(" | ")).toStdString();
        closeIfDialog(w);
    }
}

TEST_P(KeyboardWalkTest, EveryControlOfEveryWindowHasANameThatSaysWhatItIs) {
    for (const KeyboardWindow& entry : keyboardWindows()) {
        SCOPED_TRACE(entry.name);
        QWidget* w = open(entry);
        ASSERT_NE(w, nullptr);
        // Disabled controls are included here. The Tab cycle then adds any focusable widget that
        // interactiveControls leaves out; a control in both lists is simply checked twice.
        QList<QWidget*> controls = interactiveControls(w, false);
        controls += tabCycle(w);
        for (QWidget* control : controls)
            EXPECT_FALSE(accessibleNameOf(control).isEmpty())
                << describe(control).toStdString() << " has no accessible name";
        closeIfDialog(w);
    }
}

TEST_P(KeyboardWalkTest, NoTwoControlsOfAWindowShareAMnemonic) {
    for (const KeyboardWindow& entry : keyboardWindows()) {
        SCOPED_TRACE(entry.name);
        QWidget* w = open(entry);
        ASSERT_NE(w, nullptr);
        QMap<QString, QString> owners;
        // claim remembers the first text that uses each letter and fails on the second one.
        // Letters listed in the entry's sharedMnemonics are exempt.
        auto claim = [&](const QString& text) {
            const QString key = mnemonicOf(text);
            if (key.isEmpty() || entry.sharedMnemonics.contains(key))
                return;
            EXPECT_FALSE(owners.contains(key))
                << "Alt+" << key.toStdString() << ": \"" << owners.value(key).toStdString()
                << "\" and \"" << text.toStdString() << '"';
            owners.insert(key, text);
        };
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->window() == w)
                claim(b->text());
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->isVisible() && l->buddy())
                claim(l->text());
        if (QMenuBar* bar = w->findChild<QMenuBar*>())
            for (QAction* a : bar->actions())
                claim(a->text());
        closeIfDialog(w);
    }
}

// Swallows the shortcut events a control gets, counting them, so that the
// walk presses mnemonics without running what they start.
class ShortcutCatcher : public QObject {
public:
    // Returning true consumes the shortcut event, so the button is not activated. Every other
    // event passes through untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut)
            return false;
        reached << watched;
        return true;
    }
    QList<QObject*> reached;
};

void pressAlt(QWidget* w, const QString& key) {
    // The letter is sent as an upper-case character together with Alt, so "f" becomes Alt+F.
    const char letter = key.at(0).toUpper().toLatin1();
    QWidget* focus = QApplication::focusWidget();
    // The key goes to the focused widget when there is one, as a real key press would, and to the
    // window otherwise.
    QTest::keyClick(focus ? focus : w, letter, Qt::AltModifier);
    QApplication::processEvents();
}

TEST_P(KeyboardWalkTest, EveryMnemonicReachesItsControl) {
    int pressed = 0;
    for (const KeyboardWindow& entry : keyboardWindows()) {
        SCOPED_TRACE(entry.name);
        QWidget* w = open(entry);
        ASSERT_NE(w, nullptr);
        // Buttons are grouped by letter. A letter with one button must deliver its shortcut event
        // to that button; a letter with several must move the focus among them.
        QMap<QString, QList<QAbstractButton*>> buttons;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->isEnabled() && b->window() == w &&
                !mnemonicOf(b->text()).isEmpty())
                buttons[mnemonicOf(b->text())] << b;
        ShortcutCatcher catcher;
        for (auto it = buttons.cbegin(); it != buttons.cend(); ++it) {
            SCOPED_TRACE("Alt+" + it.key().toStdString());
            if (it.value().size() == 1) {
                QAbstractButton* b = it.value().first();
                catcher.reached.clear();
                // The filter is installed only for this press, so the shortcut is caught at the
                // button without triggering it.
                b->installEventFilter(&catcher);
                pressAlt(w, it.key());
                b->removeEventFilter(&catcher);
                // The event must reach exactly this button, once; a shortcut that lands elsewhere
                // or arrives twice fails.
                EXPECT_EQ(catcher.reached, QList<QObject*>{b}) << describe(b).toStdString();
            } else {
                // A letter two controls share moves the focus to each in turn.
                QSet<QWidget*> focused;
                // One press per button sharing the letter should visit each of them: two buttons
                // sharing "p" need two presses.
                for (qsizetype i = 0; i < it.value().size(); ++i) {
                    pressAlt(w, it.key());
                    focused << QApplication::focusWidget();
                }
                for (QAbstractButton* b : it.value())
                    EXPECT_TRUE(focused.contains(b)) << describe(b).toStdString();
            }
            ++pressed;
        }
        // A label's letter moves the focus to the control it names.
        for (QLabel* label : w->findChildren<QLabel*>()) {
            QWidget* buddy = label->buddy();
            const QString key = mnemonicOf(label->text());
            // A letter already owned by a button is skipped, because pressing it would go to the
            // button's shortcut rather than to the label's buddy.
            if (!label->isVisible() || key.isEmpty() || !buddy || !buddy->isEnabled() ||
                buttons.contains(key))
                continue;
            SCOPED_TRACE("Alt+" + key.toStdString());
            pressAlt(w, key);
            EXPECT_EQ(QApplication::focusWidget(), buddy) << describe(buddy).toStdString();
            ++pressed;
        }
        closeIfDialog(w);
    }
    // The floor on the total makes the test fail if the walk finds too few mnemonics to press,
    // instead of passing without checking any.
    EXPECT_GE(pressed, 10);
}

// Texts stay whole: every caption is as wide as its text needs (labels that
// elide or wrap long values on purpose aside).
TEST_P(KeyboardWalkTest, EveryCaptionOfEveryWindowHasRoomForItsText) {
    int checked = 0;
    for (const KeyboardWindow& entry : keyboardWindows()) {
        SCOPED_TRACE(entry.name);
        QWidget* w = open(entry);
        ASSERT_NE(w, nullptr);
        for (QWidget* c : w->findChildren<QWidget*>()) {
            // Skips hidden widgets, widgets of child windows, and widgets whose horizontal policy
            // is Ignored, which a layout may make narrower than their contents.
            if (!c->isVisible() || c->window() != w ||
                c->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
                continue;
            auto* label = qobject_cast<QLabel*>(c);
            auto* button = qobject_cast<QAbstractButton*>(c);
            // A tool button showing only its icon shows no text.
            if (auto* tool = qobject_cast<QToolButton*>(c);
                tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
                continue;
            // Leaves out widgets that are neither a label with non-empty, unwrapped text nor a
            // button with text.
            if ((!label || label->wordWrap() || label->text().isEmpty()) &&
                (!button || button->text().isEmpty()))
                continue;
            // A button needs its text and icon, not the style's wider minimum.
            int needed = c->minimumSizeHint().width();
            if (button) {
                QString text = button->text();
                // The pattern removes each '&' not followed by another one. "&Save" is measured as
                // "Save", and "Tom &&Jerry" as "Tom &Jerry".
                text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
                // For example, a text 60 pixels wide with a 16-pixel icon needs a button at least
                // 76 pixels wide.
                needed = button->fontMetrics().horizontalAdvance(text) +
                         (button->icon().isNull() ? 0 : button->iconSize().width());
            }
            EXPECT_GE(c->width(), needed)
                << describe(c).toStdString() << " " << c->width() << " < " << needed;
            ++checked;
        }
        closeIfDialog(w);
    }
    // The floor makes the test fail if the walk checks too few captions, rather than passing with
    // almost none.
    EXPECT_GE(checked, 100);
}

TEST_P(KeyboardWalkTest, EscapeLeavesEveryWindowThatEscapeCloses) {
    for (const KeyboardWindow& entry : keyboardWindows()) {
        SCOPED_TRACE(entry.name);
        // A QPointer, because a window with WA_DeleteOnClose is deleted by Escape; the pointer
        // then becomes null instead of dangling.
        QPointer<QWidget> w = open(entry);
        ASSERT_FALSE(w.isNull());
        // Escape is sent to the focused control, as a user's key press would be.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        // For a window that Escape closes, either deletion or merely being hidden passes.
        if (entry.escape == EscapeKey::Closes)
            EXPECT_TRUE(w.isNull() || !w->isVisible());
        else
            EXPECT_TRUE(w && w->isVisible());
        // A deleted window needs no closing.
        if (w)
            closeIfDialog(w);
    }
}

TEST_P(KeyboardWalkTest, TheContextMenuOfEveryGridOpensFromTheKeyboard) {
    int grids = 0;
    for (const KeyboardWindow& entry : keyboardWindows()) {
        SCOPED_TRACE(entry.name);
        QWidget* w = open(entry);
        ASSERT_NE(w, nullptr);
        for (QAbstractItemView* view : w->findChildren<QAbstractItemView*>()) {
            const auto policy = view->contextMenuPolicy();
            // Header views are item views too, but they are skipped. Only custom and actions
            // policies give a menu that the keyboard can open.
            if (!view->isVisible() || view->window() != w || qobject_cast<QHeaderView*>(view) ||
                (policy != Qt::CustomContextMenu && policy != Qt::ActionsContextMenu))
                continue;
            ++grids;
            SCOPED_TRACE(describe(view).toStdString());
            // Tabbing to the view gives it the focus the way a user would, before the key is
            // pressed.
            ASSERT_TRUE(tabTo(w, view));
            const QString byMenuKey =
                popupOpenedBy([view] { QTest::keyClick(view, Qt::Key_Menu); });
            EXPECT_FALSE(byMenuKey.isEmpty()) << "the Menu key opened nothing";
            // A closed menu hands the activation back a turn of the loop later.
            ASSERT_TRUE(activate(w));
            // The second key press needs the focus on the view again, so the window is reactivated
            // and tabbed back to it.
            ASSERT_TRUE(tabTo(w, view));
            const QString byShiftF10 =
                popupOpenedBy([view] { QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier); });
            // Both keys must open the same menu, compared by the menu's object name.
            EXPECT_EQ(byShiftF10, byMenuKey);
        }
        closeIfDialog(w);
    }
    // At least two grids with a keyboard context menu must be found across all windows.
    EXPECT_GE(grids, 2);
}

// One instance, on the SQLite engine; engineName names it.
INSTANTIATE_TEST_SUITE_P(SQLite, KeyboardWalkTest, ::testing::Values(Engine::SQLite), engineName);

} // namespace
} // namespace QuorvaneTest
