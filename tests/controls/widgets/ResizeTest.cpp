// The proportional resize applied to real windows: the window and its
// hand-placed children scaled, children in layouts following their window,
// hidden tab pages, status bars, menus, grids, fonts, the messages and the
// debug reports.

#include "NX_Resize_.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace NX_Resize;

namespace {

// A window of 1000 x 700 designed for 1024 x 768, its controls placed by hand.
class ResizeTest : public ::testing::Test {
protected:
    // The design is 1024 x 768 and the screen 1280 x 1024, giving ratios of 1.25 across and 1.3333
    // down for most tests.
    void SetUp() override {
        window.resize(1000, 700);
        ok = new QPushButton("OK", &window);
        ok->setObjectName("okButton");
        ok->setGeometry(100, 300, 100, 30);
        QFont f = ok->font();
        f.setPointSizeF(10);
        ok->setFont(f);
        label = new QLabel("Name", &window);
        label->setObjectName("nameLabel");
        label->setGeometry(100, 100, 200, 20);

        tabs = new QTabWidget(&window);
        tabs->setObjectName("tabs");
        tabs->setGeometry(10, 10, 400, 200);
        auto* one = new QWidget;
        onPage = new QLineEdit("text", one);
        onPage->setObjectName("onPage");
        onPage->setGeometry(40, 20, 80, 20);
        auto* two = new QWidget;
        parked = new QLineEdit(two);
        parked->setObjectName("parked");
        // A control at a negative Left, where a hidden page places it.
        parked->setGeometry(-500, 20, 80, 20); // a page parked far to the left
        tabs->addTab(one, "One");
        tabs->addTab(two, "Two");

        status = new QStatusBar(&window);
        status->setObjectName("status");
        status->setGeometry(0, 670, 1000, 30);
        menu = new QMenuBar(&window);
        menu->setObjectName("menu");
        menu->setGeometry(0, 0, 1000, 20);

        // The resizer is a child of the window it scales; setScreenSize sets the screen used for
        // the ratios.
        resizer = new NX_Resize_(&window);
        resizer->setScreenSize(QSize(1280, 1024));
        // Message boxes are recorded as title|text instead of being shown.
        resizer->setMessageBoxHandler(
            [this](const QString& title, const QString& text) { boxes << title + "|" + text; });
        // The label has no font of its own, so it follows the window's, recorded here.
        windowFontSize = window.font().pointSizeF();
    }

    // Design 1024 x 768 without the message box; the other options keep their defaults.
    ResizeOptions design1024() const {
        ResizeOptions o;
        o.DesignWidthSize = 1024;
        o.DesignHeightSize = 768;
        o.MinimalResolutionMessage = false;
        return o;
    }

    QWidget window;
    QPushButton* ok;
    QLabel* label;
    QTabWidget* tabs;
    QLineEdit* onPage;
    QLineEdit* parked;
    QStatusBar* status;
    QMenuBar* menu;
    NX_Resize_* resizer;
    QStringList boxes;
    double windowFontSize = 0;
};

TEST_F(ResizeTest, ScalesTheWindowAndItsControlsByTheScreenRatios) {
    resizer->ResizeControls(1024, 768, false, false, QString(), 0, false);
    EXPECT_EQ(resizer->lastRatios().horizontal, 1.25f);
    // 1000 x 1.25 = 1250 and 700 x 1.3333 = 933.33, rounded to 933.
    EXPECT_EQ(window.size(), QSize(1250, 933));
    // Top 300 moves to 400, Width 100 becomes 125.
    EXPECT_EQ(ok->geometry(), QRect(125, 400, 125, 40));
    // Left 100 becomes 125, Top 100 x 1.3333 gives 133, Width 200 becomes 250 and Height 20 gives
    // 26.67, so 27.
    EXPECT_EQ(label->geometry(), QRect(125, 133, 250, 27));
    // Top 10 gives 13.3, so 13, and Height 200 gives 266.67, so 267.
    EXPECT_EQ(tabs->geometry(), QRect(12, 13, 500, 267)); // 12.5 to the even 12
    // A control on the visible page is scaled like a direct child: 40 to 50, 20 to 27, 80 to 100.
    EXPECT_EQ(onPage->geometry(), QRect(50, 27, 100, 27));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ResizeTest, AControlOnAHiddenPageKeepsItsLeftButIsScaled) {
    resizer->ResizeControls(design1024());
    // Left -500 is kept while Top 20, Width 80 and Height 20 are scaled to 27, 100 and 27.
    EXPECT_EQ(parked->geometry(), QRect(-500, 27, 100, 27));
}

TEST_F(ResizeTest, StatusBarsOnlyWhenAskedMenusNever) {
    resizer->ResizeControls(design1024());
    EXPECT_EQ(status->geometry(), QRect(0, 670, 1000, 30));
    EXPECT_EQ(menu->geometry(), QRect(0, 0, 1000, 20));

    ResizeOptions withStatus = design1024();
    withStatus.ResizeStatusBar = true;
    resizer->ResizeControls(withStatus);
    // Top 670 x 1.3333 gives 893, Width 1000 becomes 1250 and Height 30 becomes 40; the menu bar
    // stays as placed.
    EXPECT_EQ(status->geometry(), QRect(0, 893, 1250, 40));
    EXPECT_EQ(menu->geometry(), QRect(0, 0, 1000, 20));
}

TEST_F(ResizeTest, FontsScaleWithTheVerticalRatioOnce) {
    resizer->ResizeControls(design1024());
    // 10 x 1.3333 = 13.333, rounded to two decimals.
    EXPECT_DOUBLE_EQ(ok->font().pointSizeF(), 13.33);
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), roundTo2(windowFontSize * 1024 / 768));
}

TEST_F(ResizeTest, StatusBarsAndMenusKeepTheirFontSize) {
    const double statusSize = status->font().pointSizeF();
    resizer->ResizeControls(design1024());
    EXPECT_DOUBLE_EQ(status->font().pointSizeF(), statusSize);
    EXPECT_DOUBLE_EQ(menu->font().pointSizeF(), statusSize);
}

TEST_F(ResizeTest, TheControlsOfAnOwnedDialogAreLeftToIt) {
    // A Qt::Dialog child is a window of its own, so neither it nor its controls are scaled.
    auto* dialog = new QWidget(&window, Qt::Dialog);
    dialog->resize(300, 200);
    auto* inside = new QPushButton("x", dialog);
    inside->setGeometry(10, 10, 50, 20);
    resizer->ResizeControls(design1024());
    EXPECT_EQ(dialog->size(), QSize(300, 200));
    EXPECT_EQ(inside->geometry(), QRect(10, 10, 50, 20));
}

TEST_F(ResizeTest, FontsCanBeLeftAlone) {
    // With font scaling off, geometry is still scaled.
    resizer->set_ScaleFonts(false);
    resizer->ResizeControls(design1024());
    EXPECT_DOUBLE_EQ(ok->font().pointSizeF(), 10);
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), windowFontSize);
    EXPECT_EQ(ok->geometry(), QRect(125, 400, 125, 40));
}

TEST_F(ResizeTest, ARatioOfOneResizesNothing) {
    // The horizontal ratio is 1024 / 1024 = 1, so nothing is scaled.
    resizer->setScreenSize(QSize(1024, 600));
    QSignalSpy messages(resizer, &NX_Resize_::ResizeMessage);
    resizer->ResizeControls(design1024());
    EXPECT_EQ(window.size(), QSize(1000, 700));
    EXPECT_EQ(ok->geometry(), QRect(100, 300, 100, 30));
    EXPECT_DOUBLE_EQ(ok->font().pointSizeF(), 10);
    // The message depends on the screen being smaller, not on a resize taking place.
    EXPECT_EQ(messages.count(), 1); // 600 is below 768 all the same
}

TEST_F(ResizeTest, ASmallerScreenRaisesTheMessageAndShowsItOnlyWhenAsked) {
    resizer->setScreenSize(QSize(800, 600));
    QSignalSpy messages(resizer, &NX_Resize_::ResizeMessage);
    // The signal is raised while the box stays hidden because design1024 turns
    // MinimalResolutionMessage off.
    resizer->ResizeControls(design1024());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(),
              "This software works better at this resolution: 1024x768");
    EXPECT_TRUE(boxes.isEmpty());

    // The two-argument call shows the box as well.
    resizer->ResizeControls(1024, 768); // MinimalResolutionMessage True by default
    EXPECT_EQ(messages.count(), 2);
    EXPECT_EQ(boxes, QStringList("Resize screen suggested|"
                                 "This software works better at this resolution: 1024x768"));

    ResizeOptions quiet = design1024();
    quiet.ShowLowerResolutionMessage = false;
    // ShowLowerResolutionMessage false suppresses the signal too, so the count stays at 2.
    resizer->ResizeControls(quiet);
    EXPECT_EQ(messages.count(), 2);
}

TEST_F(ResizeTest, ANarrowDesignIsTakenAsEightHundred) {
    resizer->setScreenSize(QSize(1000, 750));
    // 600 x 400 is narrow with a height below 480, so it is taken as 800 x 600: 1000 / 800 and 750
    // / 600 both give 1.25.
    resizer->ResizeControls(600, 400, false, false, QString(), 0, false);
    EXPECT_EQ(resizer->lastRatios().horizontal, 1.25f);
    EXPECT_DOUBLE_EQ(resizer->lastRatios().vertical, 1.25); // 750 / 600
}

TEST_F(ResizeTest, ATabHandleThatMatchesNothingResizesTheWindowOnly) {
    QStringList debug;
    QObject::connect(resizer, &NX_Resize_::DebugInfo, [&debug](const QString& m) { debug << m; });
    ResizeOptions o = design1024();
    // A handle that matches no tab container: only the window is scaled, and the debug report says
    // why.
    o.TabhWnd = 12345;
    o.ToDebug = true;
    resizer->ResizeControls(o);
    EXPECT_EQ(window.size(), QSize(1250, 933));
    EXPECT_EQ(ok->geometry(), QRect(100, 300, 100, 30));
    EXPECT_EQ(onPage->geometry(), QRect(40, 20, 80, 20));
    ASSERT_GE(debug.size(), 2);
    EXPECT_EQ(debug.at(debug.size() - 2),
              "Value TabhWnd doesn't match any SSTAB object into host form");
    EXPECT_EQ(debug.last(), "**End NX_Resize debug");
}

TEST_F(ResizeTest, ATabHandlePutsTheCurrentPageBackWhereTheScaledLayoutWantsIt) {
    // The resize records each control's design Left and scales it.
    resizer->ResizeControls(design1024()); // records Left 40 and scales it to 50
    onPage->move(3, onPage->y());          // the tab container moved it
    ResizeOptions o = design1024();
    o.TabhWnd = qint32(tabs->winId());
    // The current page's controls are placed from the recorded Left 40, not the moved Left 3,
    // which would give 4.
    resizer->ResizeControls(o);
    EXPECT_EQ(onPage->x(), 50); // 40 x 1.25
    EXPECT_EQ(onPage->width(), 100);
    EXPECT_EQ(parked->x(), -500);                        // not on the current page
    // A second call leaves controls outside the container at their first scaled geometry instead
    // of scaling them again.
    EXPECT_EQ(ok->geometry(), QRect(125, 400, 125, 40)); // outside the container
}

TEST_F(ResizeTest, DebugReportsTheStepsAndTheNamedControl) {
    QStringList debug;
    QObject::connect(resizer, &NX_Resize_::DebugInfo, [&debug](const QString& m) { debug << m; });
    ResizeOptions o = design1024();
    o.ToDebug = true;
    // Per-control lines are given only for the control with this object name; the general lines
    // still come.
    o.DebugOnlyObjectName = "okButton";
    resizer->ResizeControls(o);
    ASSERT_FALSE(debug.isEmpty());
    EXPECT_EQ(debug.first(), "**Start NX_Resize debug");
    EXPECT_EQ(debug.last(), "**End NX_Resize debug");
    for (const char* line :
         {"DesignTime size WidthxHeight =1024x768", "RunTime size WidthxHeight =1280x1024",
          "Size ratio WidthxHeight =1.25x1.33333333333333", "-->New control",
          "Control Name=okButton", "Control Type=QPushButton", "Control Caption=OK",
          "Control Visible=True", "DesignTime okButton.Width=100", "RunTime    okButton.Width=125",
          "DesignTime okButton.Top=300", "RunTime    okButton.Top=400",
          "DesignTime okButton.Font.Size=10", "RunTime    okButton.Font.Size=13.33"})
        EXPECT_TRUE(debug.contains(line)) << line;
    // One control report, for okButton alone.
    EXPECT_EQ(debug.count("-->New control"), 1);
    EXPECT_FALSE(debug.contains("Control Name=onPage"));
}

TEST_F(ResizeTest, DebugReportsEveryControlUnlessOneIsNamed) {
    QStringList debug;
    QObject::connect(resizer, &NX_Resize_::DebugInfo, [&debug](const QString& m) { debug << m; });
    ResizeOptions o = design1024();
    o.ToDebug = true;
    resizer->ResizeControls(o);
    EXPECT_TRUE(debug.contains("Control Name=onPage"));
    EXPECT_TRUE(debug.contains("Control Text=text"));
    // Without a name every control is reported except status bars and menus.
    EXPECT_FALSE(debug.contains("Control Name=status"));
    EXPECT_FALSE(debug.contains("Control Name=menu"));
}

TEST_F(ResizeTest, NoReportsWithoutDebug) {
    QSignalSpy debug(resizer, &NX_Resize_::DebugInfo);
    resizer->ResizeControls(design1024());
    EXPECT_EQ(debug.count(), 0);
}

// Only a table whose ControlType property is TDBGrid has its columns scaled, by the horizontal
// ratio, and only when ResizeTDBGrid is on.
TEST_F(ResizeTest, GridColumnsOfTheMarkedKindScaleWhenAsked) {
    auto* grid = new QTableWidget(3, 2, &window);
    grid->setProperty("ControlType", "TDBGrid");
    grid->setGeometry(0, 400, 300, 200);
    grid->horizontalHeader()->resizeSection(0, 100);
    grid->horizontalHeader()->resizeSection(1, 80);
    auto* plain = new QTableWidget(3, 1, &window);
    plain->setGeometry(400, 400, 300, 200);
    plain->horizontalHeader()->resizeSection(0, 100);

    ResizeOptions noGrids = design1024();
    noGrids.ResizeTDBGrid = false;
    resizer->ResizeControls(noGrids);
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(0), 100);

    resizer->ResizeControls(design1024());
    // 100 x 1.25 = 125 and 80 x 1.25 = 100.
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(0), 125);
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(1), 100);
    EXPECT_EQ(plain->horizontalHeader()->sectionSize(0), 100); // keeps its own layout
}

TEST(Resize, ChildrenInLayoutsFollowTheirWindow) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* name = new QLineEdit(&window);
    layout->addWidget(name);
    window.resize(800, 600);
    window.show();
    auto* resizer = new NX_Resize_(&window);
    resizer->setScreenSize(QSize(1280, 1024));
    resizer->ResizeControls(1024, 768, false, false, QString(), 0, false);
    // 800 x 1.25 = 1000 and 600 x 1.3333 = 800; the layout then spreads the line edit across the
    // new width.
    EXPECT_EQ(window.size(), QSize(1000, 800));
    const QMargins m = layout->contentsMargins();
    EXPECT_EQ(name->width(), 1000 - m.left() - m.right());
}

TEST(Resize, TheControlStaysSmallAndHidden) {
    QWidget window;
    auto* resizer = new NX_Resize_(&window);
    resizer->resize(300, 300);
    // The resizer holds 32 x 32 whatever size it is given.
    EXPECT_EQ(resizer->size(), QSize(32, 32));
    window.show();
    // It stays hidden even after its window is shown.
    EXPECT_FALSE(resizer->isVisible());
}

TEST(Resize, WithoutAWindowNothingHappens) {
    // A resizer with no parent has no window to scale; the test checks only that no message is
    // raised.
    NX_Resize_ alone;
    alone.setScreenSize(QSize(1280, 1024));
    QSignalSpy messages(&alone, &NX_Resize_::ResizeMessage);
    alone.ResizeControls(1024, 768);
    EXPECT_EQ(messages.count(), 0);
}

} // namespace
