// Names for screen readers and keyboard rules that the common styling gives
// every window.

#include "common/KeyboardAccess.h"
#include "common/WindowStyle.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace QuorvaneGui;

namespace {

// Show alone does not give the window keyboard focus. The wait returns false on timeout, so
// callers ASSERT on it before sending keys.
bool showAndActivate(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

TEST(KeyboardAccess, ATextBoxIsNamedByTheLabelBeforeItWhichBecomesItsBuddy) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    // The expected name drops the mnemonic ampersand and the trailing colon.
    auto* label = new QLabel(QStringLiteral("Search for files or folders &named:"));
    auto* edit = new QLineEdit;
    layout->addWidget(label);
    layout->addWidget(edit);
    // The styling runs after the widgets exist, and names are checked only once the dialog is
    // shown.
    applyWindowStyle(&dialog);
    dialog.show();
    EXPECT_EQ(accessibleNameOf(edit).toStdString(), "Search for files or folders named");
    // Making the edit the label's buddy lets the label's mnemonic move focus into the box.
    EXPECT_EQ(label->buddy(), edit);
}

TEST(KeyboardAccess, AFormFieldIsNamedByItsRowLabelAndAnExplicitBuddyWins) {
    QDialog dialog;
    auto* form = new QFormLayout(&dialog);
    auto* maxRows = new QLineEdit;
    form->addRow(QStringLiteral("Max records"), maxRows);
    auto* title = new QLineEdit;
    auto* caption = new QLabel(QStringLiteral("<b>Title</b>"));
    // This explicit buddy crosses rows: title's own row label is "Something else", yet the name
    // expected is "Title". An explicit buddy therefore wins, and the rich-text tags are stripped.
    caption->setBuddy(title);
    form->addRow(new QLabel(QStringLiteral("Something else")), title);
    form->addRow(caption);
    applyWindowStyle(&dialog);
    dialog.show();
    EXPECT_EQ(accessibleNameOf(maxRows).toStdString(), "Max records");
    EXPECT_EQ(accessibleNameOf(title).toStdString(), "Title");
}

TEST(KeyboardAccess, TheFirstControlOfAFormRowWithSeveralIsNamedByTheRowLabel) {
    QDialog dialog;
    auto* form = new QFormLayout(&dialog);
    auto* group = new QLineEdit;
    auto* picker = new QToolButton;
    picker->setToolTip(QStringLiteral("Pick a group"));
    auto* row = new QHBoxLayout;
    row->addWidget(group);
    row->addWidget(picker);
    // The row holds two controls. Only the first, group, takes the row label, and the picker falls
    // back to its tooltip.
    form->addRow(QStringLiteral("Group"), row);
    applyWindowStyle(&dialog);
    dialog.show();
    EXPECT_EQ(accessibleNameOf(group).toStdString(), "Group");
    EXPECT_EQ(accessibleNameOf(picker).toStdString(), "Pick a group");
}

TEST(KeyboardAccess, APictureBeforeABoxLeavesItToTheRowLabelEvenWhileTheBoxIsEmpty) {
    // Drive info's "Type": the type's icon, then the list of types, which
    // is filled once the medium is read.
    QDialog dialog;
    auto* form = new QFormLayout(&dialog);
    auto* picture = new QLabel;
    // Giving the label a pixmap means it carries no text, so it cannot name the combo box after
    // it.
    picture->setPixmap(QPixmap(16, 16));
    auto* types = new QComboBox;
    auto* row = new QHBoxLayout;
    row->addWidget(picture);
    // The combo box is still empty when the dialog is shown, so no current item can name it.
    row->addWidget(types, 1);
    form->addRow(QStringLiteral("Type"), row);
    applyWindowStyle(&dialog);
    dialog.show();
    EXPECT_EQ(accessibleNameOf(types).toStdString(), "Type");
    // Filled, the box may be read by its current item; the row's label
    // stays its name and its buddy.
    types->addItem(QStringLiteral("CD"));
    // Read with accessibleName() directly: the row label's name is set on the box, so adding an
    // item does not replace it.
    EXPECT_EQ(types->accessibleName().toStdString(), "Type");
    // labelForField finds the label QFormLayout built from the string. Its buddy must be the combo
    // box, not the picture before it.
    auto* label = qobject_cast<QLabel*>(form->labelForField(row));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), types);
}

TEST(KeyboardAccess, TabLeavesAMultiLineBoxInsteadOfTypingIntoIt) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* notes = new QPlainTextEdit;
    auto* ok = new QPushButton(QStringLiteral("OK"));
    layout->addWidget(notes);
    layout->addWidget(ok);
    applyWindowStyle(&dialog);
    ASSERT_TRUE(showAndActivate(&dialog));
    notes->setFocus();
    // By default QPlainTextEdit takes Tab as text. The styling makes Tab move focus to OK instead,
    // and no tab character is typed.
    QTest::keyClick(notes, Qt::Key_Tab);
    EXPECT_TRUE(ok->hasFocus());
    EXPECT_TRUE(notes->toPlainText().isEmpty());
}

TEST(KeyboardAccess, AButtonKeepsItsLiveCaptionAndAnIconButtonTakesItsTooltip) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* ok = new QPushButton(QStringLiteral("&OK"));
    auto* icon = new QToolButton;
    icon->setToolTip(QStringLiteral("Zoom in"));
    auto* named = new QLineEdit;
    // An explicit name is kept even though the label "Not this" comes before the box.
    named->setAccessibleName(QStringLiteral("Kept"));
    layout->addWidget(new QLabel(QStringLiteral("Not this")));
    layout->addWidget(named);
    layout->addWidget(ok);
    layout->addWidget(icon);
    applyWindowStyle(&dialog);
    dialog.show();
    EXPECT_EQ(accessibleNameOf(ok).toStdString(), "OK");
    // Not frozen: a caption that changes is read as it is then.
    EXPECT_TRUE(ok->accessibleName().isEmpty());
    ok->setText(QStringLiteral("C&ancel"));
    EXPECT_EQ(accessibleNameOf(ok).toStdString(), "Cancel");
    EXPECT_EQ(accessibleNameOf(icon).toStdString(), "Zoom in");
    EXPECT_EQ(accessibleNameOf(named).toStdString(), "Kept");
}

TEST(KeyboardAccess, AControlAddedAfterTheStylingIsNamedWhenShownAndToolBarsTakeTab) {
    QMainWindow window;
    // The styling is applied before the central widget and tool bar exist. The control added later
    // is still named once shown.
    applyWindowStyle(&window);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    window.setCentralWidget(central);
    QToolBar* bar = window.addToolBar(QStringLiteral("Pages"));
    QAction* next = bar->addAction(QStringLiteral("Next page"));
    layout->addWidget(new QLabel(QStringLiteral("From:")));
    auto* from = new QLineEdit;
    layout->addWidget(from);
    ASSERT_TRUE(showAndActivate(&window));
    EXPECT_EQ(accessibleNameOf(from).toStdString(), "From");
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(next));
    ASSERT_NE(button, nullptr);
    // The styling must leave tool bar buttons reachable with Tab.
    EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
}

TEST(KeyboardAccess, InteractiveControlsAreTheOnesUsersWorkWith) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* caption = new QLabel(QStringLiteral("Size"));
    auto* link = new QLabel(QStringLiteral("<a href=\"x\">Support</a>"));
    link->setTextInteractionFlags(Qt::LinksAccessibleByKeyboard);
    auto* list = new QListWidget;
    layout->addWidget(caption);
    layout->addWidget(link);
    layout->addWidget(list);
    // A plain caption label is not interactive, but a label with keyboard-reachable links is.
    EXPECT_FALSE(isInteractiveControl(caption));
    EXPECT_TRUE(isInteractiveControl(link));
    EXPECT_TRUE(isInteractiveControl(list));
    // The list counts as interactive but its inner viewport does not, and null gives false.
    EXPECT_FALSE(isInteractiveControl(list->viewport()));
    EXPECT_FALSE(isInteractiveControl(nullptr));
}

// Fixture: a three-row list that asks for a custom context menu. Every request's position is
// recorded, so tests can count menu openings and check where they were aimed.
class KeyboardMenus : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&dialog);
        list = new QListWidget;
        list->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        layout->addWidget(list);
        QObject::connect(list, &QWidget::customContextMenuRequested,
                         [this](const QPoint& pos) { requests << pos; });
        // Sized so all three rows are visible, which gives row 2 a real rect.
        dialog.resize(300, 300);
    }

    QDialog dialog;
    QListWidget* list = nullptr;
    QList<QPoint> requests;
};

TEST_F(KeyboardMenus, TheMenuKeyAndShiftF10AskForTheMenuAtTheCurrentRow) {
    applyWindowStyle(&dialog);
    ASSERT_TRUE(showAndActivate(&dialog));
    list->setFocus();
    list->setCurrentRow(2);
    // For a scroll area the request position is in viewport coordinates, as is visualItemRect, so
    // the two compare directly.
    const QPoint rowCentre = list->visualItemRect(list->item(2)).center();
    QTest::keyClick(list, Qt::Key_Menu);
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    // Each key asks once, at the current row's centre rather than at the mouse pointer.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0], rowCentre);
    EXPECT_EQ(requests[1], rowCentre);
}

TEST_F(KeyboardMenus, ThePlatformsOwnMenuKeyEventDoesNotOpenASecondMenu) {
    applyWindowStyle(&dialog);
    ASSERT_TRUE(showAndActivate(&dialog));
    list->setFocus();
    // The styling has already made one request for this key press.
    QTest::keyClick(list, Qt::Key_Menu);
    // What a windowing system sends after the key, at the mouse pointer.
    const QPoint pointer(5, 5);
    QContextMenuEvent platform(QContextMenuEvent::Keyboard, pointer,
                               list->viewport()->mapToGlobal(pointer));
    // Marked spontaneous so it looks like an event from the windowing system; the styling tells
    // such events apart.
    QSpontaneKeyEvent::setSpontaneous(&platform);
    // notify(), as the event loop does: sendEvent() would clear the mark.
    qApp->notify(list->viewport(), &platform);
    // Still one: the platform's keyboard menu event after the key is swallowed.
    EXPECT_EQ(requests.size(), 1);
    // A right click still opens it.
    QContextMenuEvent click(QContextMenuEvent::Mouse, pointer,
                            list->viewport()->mapToGlobal(pointer));
    QSpontaneKeyEvent::setSpontaneous(&click);
    qApp->notify(list->viewport(), &click);
    // An event with the mouse reason is let through and makes the second request.
    EXPECT_EQ(requests.size(), 2);
}

TEST_F(KeyboardMenus, AWindowWithoutTheStylingIsLeftAlone) {
    ASSERT_TRUE(showAndActivate(&dialog));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    // Without applyWindowStyle, Shift+F10 makes no request, so the behaviour comes only from the
    // styling.
    EXPECT_TRUE(requests.isEmpty());
}

TEST(KeyboardAccess, F10OpensTheFirstMenuOfAStyledMainWindow) {
    QMainWindow window;
    QMenu* manager = window.menuBar()->addMenu(QStringLiteral("Manager"));
    manager->addAction(QStringLiteral("Find"));
    window.menuBar()->addMenu(QStringLiteral("Help"))->addAction(QStringLiteral("About"));
    window.setCentralWidget(new QLineEdit);
    applyWindowStyle(&window);
    ASSERT_TRUE(showAndActivate(&window));
    window.centralWidget()->setFocus();
    QTest::keyClick(window.centralWidget(), Qt::Key_F10);
    // The menu opens asynchronously, so the test waits up to 2000 ms for it.
    EXPECT_TRUE(QTest::qWaitFor([manager] { return manager->isVisible(); }, 2000));
    // The first menu, "Manager", is active rather than "Help".
    EXPECT_EQ(window.menuBar()->activeAction(), manager->menuAction());
    // Closed so the popup does not outlive the window.
    manager->close();
}

} // namespace
