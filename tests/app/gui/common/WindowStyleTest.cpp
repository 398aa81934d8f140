/*
 * Checks what applyWindowStyle gives a window: the blue background, the font, black tab captions,
 * and text boxes that select their whole text when clicked into. The selection must also work for
 * boxes added after styling, but not for windows that were never styled. A parameterised fixture
 * runs the colour checks on a light and a dark desktop palette, with the program either following
 * desktop colours or keeping its own blue. In each case every text must stay legible, and a later
 * switch must reach windows already open. The fixture puts the global palette and the follow
 * setting back after every case.
 */
#include "common/WindowStyle.h"

#include "TextContrast.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace QuorvaneGui;

TEST(WindowStyle, GivesTheBackgroundFontAndBlackTabTexts) {
    QDialog dialog;
    auto* tabs = new QTabWidget(&dialog);
    tabs->addTab(new QWidget, QStringLiteral("Files"));
    applyWindowStyle(&dialog);
    // (138, 168, 228) is the fixed background colour when desktop colours are not followed, and
    // the dialog is also expected to fill its background with it.
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(138, 168, 228));
    EXPECT_TRUE(dialog.autoFillBackground());
    EXPECT_EQ(tabs->tabBar()->palette().color(QPalette::WindowText), QColor(Qt::black));
    // Verdana is expected only where it is installed; elsewhere the system's general font must be
    // used instead.
    if (QFontDatabase::hasFamily(QStringLiteral("Verdana")))
        EXPECT_EQ(dialog.font().family(), QStringLiteral("Verdana"));
    else
        EXPECT_EQ(dialog.font().family(),
                  QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
}

TEST(WindowStyle, ATextBoxSelectsItsWholeTextOnFocus) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* first = new QLineEdit(QStringLiteral("first"), &dialog);
    layout->addWidget(first);
    applyWindowStyle(&dialog);
    // A text box added after the styling behaves the same.
    auto* label = new QLineEdit(QStringLiteral("Holidays 2009"), &dialog);
    layout->addWidget(label);
    dialog.show();
    // Window activation does not come on every platform, so visibility alone is also accepted.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog) || dialog.isVisible());
    // Focus is put on the other box first, so the click really moves focus into the box under
    // test.
    first->setFocus(Qt::OtherFocusReason);
    // A click, which on its own would only place the cursor.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, label->height() / 2));
    EXPECT_TRUE(label->hasFocus());
    // The selection is awaited for up to 2 seconds rather than checked at once, because it may
    // come only after the click's own handling.
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->selectedText() == label->text(); }, 2000));
}

TEST(WindowStyle, AWindowWithoutTheStylingIsLeftAlone) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLineEdit(QStringLiteral("other"), &dialog));
    auto* edit = new QLineEdit(QStringLiteral("text"), &dialog);
    layout->addWidget(edit);
    dialog.show();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    // The short wait gives any delayed selection time to appear, so an empty selection afterwards
    // means none was made.
    QTest::qWait(50);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_TRUE(edit->selectedText().isEmpty());
}

namespace {

// The desktop's palette and the colour choice of one case, put back after.
class WindowColours : public ::testing::TestWithParam<std::tuple<bool, bool>> {
protected:
    void SetUp() override {
        // The application palette is saved before any change so TearDown can restore it. Only the
        // dark-desktop cases replace it with the dark palette.
        before = QApplication::palette();
        darkDesktop = std::get<0>(GetParam());
        follow = std::get<1>(GetParam());
        if (darkDesktop)
            QApplication::setPalette(QuorvaneTest::darkDesktopPalette());
    }
    void TearDown() override {
        // The follow setting and the application palette are both global, so they are reset here;
        // otherwise the next case would start from this one's state.
        setFollowDesktopColours(false);
        QApplication::setPalette(before);
    }

    // A dialog with the usual kinds of control, styled.
    static void fill(QDialog& dialog) {
        // Holds a plain label, a label with a link, an edit, a non-editable combo box, a check
        // box, a button, a table with alternating rows and a tab page. Each of these meets its own
        // branch of textColours.
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("A label"), &dialog));
        layout->addWidget(new QLabel(QStringLiteral("<a href=\"x\">a link</a>"), &dialog));
        layout->addWidget(new QLineEdit(QStringLiteral("text"), &dialog));
        auto* combo = new QComboBox(&dialog);
        combo->addItem(QStringLiteral("Quorvane blue"));
        layout->addWidget(combo);
        layout->addWidget(new QCheckBox(QStringLiteral("A choice"), &dialog));
        layout->addWidget(new QPushButton(QStringLiteral("OK"), &dialog));
        auto* table = new QTableWidget(2, 2, &dialog);
        table->setAlternatingRowColors(true);
        layout->addWidget(table);
        auto* tabs = new QTabWidget(&dialog);
        tabs->addTab(new QLabel(QStringLiteral("On a page")), QStringLiteral("Files"));
        layout->addWidget(tabs);
    }

    QPalette before;
    bool darkDesktop = false;
    bool follow = false;
};

TEST_P(WindowColours, EveryTextIsLegibleAndTheBackgroundIsTheChoices) {
    setFollowDesktopColours(follow);
    QDialog dialog;
    fill(dialog);
    applyWindowStyle(&dialog);
    dialog.show();
    // The result is compared as a std::string so a failure prints the list of illegible colour
    // pairs.
    EXPECT_EQ(QuorvaneTest::illegibleTexts(&dialog).toStdString(), "");
    // When following the desktop, the window and base colours must come from the application
    // palette; otherwise they are the program's blue and white.
    const QColor expected =
        follow ? QApplication::palette().color(QPalette::Window) : QColor(138, 168, 228);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), expected);
    EXPECT_EQ(dialog.findChild<QLineEdit*>()->palette().color(QPalette::Base),
              follow ? QApplication::palette().color(QPalette::Base) : QColor(Qt::white));
}

TEST_P(WindowColours, AChangeReachesTheWindowsOpenNow) {
    // The dialog is styled under the opposite choice and then switched, so these checks see only
    // what the switch itself changed on an open window.
    setFollowDesktopColours(!follow);
    QDialog dialog;
    fill(dialog);
    applyWindowStyle(&dialog);
    dialog.show();
    setFollowDesktopColours(follow);
    EXPECT_EQ(QuorvaneTest::illegibleTexts(&dialog).toStdString(), "");
    EXPECT_EQ(followsDesktopColours(), follow);
    EXPECT_EQ(dialog.palette().color(QPalette::Window),
              follow ? QApplication::palette().color(QPalette::Window) : QColor(138, 168, 228));
    EXPECT_EQ(dialog.findChild<QLabel*>()->palette().color(QPalette::WindowText),
              follow ? QApplication::palette().color(QPalette::WindowText) : QColor(Qt::black));
}

INSTANTIATE_TEST_SUITE_P(DesktopAndChoice, WindowColours,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<bool, bool>>& info) {
                             // Turns each pair of flags into a readable case name; for example,
                             // (true, false) becomes DarkDesktopQuorvaneBlue.
                             return std::string(std::get<0>(info.param) ? "DarkDesktop"
                                                                        : "LightDesktop") +
                                    (std::get<1>(info.param) ? "FollowDesktop" : "QuorvaneBlue");
                         });

} // namespace
