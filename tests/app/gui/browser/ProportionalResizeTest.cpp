// The proportional resize every window takes through the common styling:
// real windows shown on the offscreen platform, scaled once from the size
// their layout gave them, by the screen over 1024 x 768.

#include "BrowserFixture.h"

#include "ProportionalResize.h"
#include "common/WindowStyle.h"

#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace QuorvaneGui;

namespace QuorvaneTest {

namespace {

// A small dialog laid out like the program's own.
struct SampleDialog {
    SampleDialog() {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("Label"), &dialog));
        edit = new QLineEdit(&dialog);
        layout->addWidget(edit);
    }
    QDialog dialog;
    QLineEdit* edit;
};

QWidget* resizeControl(QWidget& window) {
    return window.findChild<QWidget*>(QStringLiteral("NX_Resize1"), Qt::FindDirectChildrenOnly);
}

// Takes the resize out of the styling again, whatever a test did.
class ProportionalResize : public ::testing::Test {
protected:
    void TearDown() override { setWindowStyleExtension({}); }
};

} // namespace

TEST_F(ProportionalResize, AWindowIsScaledOnceByTheScreenOverTheDesignSize) {
    installProportionalResize(QSize(1280, 1024)); // 1.25 and 1.3333
    SampleDialog sample;
    applyWindowStyle(&sample.dialog);
    sample.dialog.resize(400, 300);
    sample.dialog.move(200, 150);
    const QPoint centre = sample.dialog.geometry().center();
    EXPECT_EQ(sample.dialog.size(), QSize(400, 300)); // nothing before it is shown
    sample.dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sample.dialog));
    EXPECT_EQ(sample.dialog.size(), QSize(500, 400));
    // Where it was placed, it stays centred (give or take the window's
    // frame, unknown before it was shown).
    EXPECT_LE((sample.dialog.geometry().center() - centre).manhattanLength(), 8);
    // The children in its layout follow it.
    EXPECT_GT(sample.edit->width(), 400);

    QWidget* control = resizeControl(sample.dialog);
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->isVisible());
    EXPECT_EQ(control->font().family(), windowFont().family());

    // Shown again, it keeps the size the user sees.
    sample.dialog.hide();
    sample.dialog.resize(420, 330);
    sample.dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sample.dialog));
    EXPECT_EQ(sample.dialog.size(), QSize(420, 330));
    // Styling it again neither adds a control nor resizes it.
    applyWindowStyle(&sample.dialog);
    EXPECT_EQ(sample.dialog.size(), QSize(420, 330));
    EXPECT_EQ(sample.dialog.findChildren<QWidget*>(QStringLiteral("NX_Resize1")).size(), 1);
}

TEST_F(ProportionalResize, ADialogIsCentredOnItsOwnerForItsNewSize) {
    installProportionalResize(QSize(1280, 1024));
    QWidget owner;
    owner.setGeometry(40, 40, 600, 500);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    auto* dialog = new QDialog(&owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    applyWindowStyle(dialog);
    dialog->resize(200, 120);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->size(), QSize(250, 160));
    EXPECT_LE((dialog->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(),
              8);
}

TEST_F(ProportionalResize, TheWindowsOwnScreenGivesTheRatiosByDefault) {
    installProportionalResize();
    SampleDialog sample;
    applyWindowStyle(&sample.dialog);
    sample.dialog.resize(512, 384);
    sample.dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sample.dialog));
    const QScreen* screen = sample.dialog.screen();
    ASSERT_NE(screen, nullptr);
    const QSize expected = QSize(qRound(512.0 * screen->size().width() / 1024),
                                 qRound(384.0 * screen->size().height() / 768))
                               .boundedTo(screen->availableSize())
                               .expandedTo(sample.dialog.minimumSizeHint());
    EXPECT_EQ(sample.dialog.size(), expected)
        << "screen " << screen->size().width() << "x" << screen->size().height();
}

TEST_F(ProportionalResize, AScreenOfTheDesignSizeChangesNothing) {
    installProportionalResize(kDesignScreenSize);
    SampleDialog sample;
    applyWindowStyle(&sample.dialog);
    sample.dialog.resize(400, 300);
    sample.dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sample.dialog));
    EXPECT_EQ(sample.dialog.size(), QSize(400, 300));
}

TEST_F(ProportionalResize, AWindowAlreadyShownIsScaledAtOnce) {
    installProportionalResize(QSize(1280, 1024));
    SampleDialog sample;
    sample.dialog.resize(400, 300);
    sample.dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sample.dialog));
    applyWindowStyle(&sample.dialog);
    EXPECT_EQ(sample.dialog.size(), QSize(500, 400));
}

TEST_F(ProportionalResize, AMaximisedWindowStaysMaximised) {
    installProportionalResize(QSize(1280, 1024));
    SampleDialog sample;
    applyWindowStyle(&sample.dialog);
    sample.dialog.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sample.dialog));
    EXPECT_TRUE(sample.dialog.isMaximized());
    EXPECT_NE(resizeControl(sample.dialog), nullptr);
}

TEST_F(ProportionalResize, WithoutTheResizeTheStylingLeavesTheSizeAlone) {
    SampleDialog sample;
    applyWindowStyle(&sample.dialog);
    sample.dialog.resize(400, 300);
    sample.dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sample.dialog));
    EXPECT_EQ(sample.dialog.size(), QSize(400, 300));
    EXPECT_EQ(resizeControl(sample.dialog), nullptr);
}

// The real main window: it grows with the screen, its parts in layouts
// follow, and its status bar keeps its height.
class MainWindowResizeTest : public BrowserTest {
protected:
    void TearDown() override {
        BrowserTest::TearDown();
        setWindowStyleExtension({});
    }
};

TEST_P(MainWindowResizeTest, TheMainWindowIsScaledAndItsPartsFollow) {
    installProportionalResize(QSize(1280, 1024));
    addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    MainWindow& w = window();
    w.resize(800, 600);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.size(), QSize(1000, 800));
    const int statusHeight = w.statusBar()->height();
    EXPECT_GT(w.tabs()->width(), 600);
    EXPECT_GT(w.tabs()->height(), 600);
    auto* dock = w.findChild<QDockWidget*>(QStringLiteral("MediaBarDock"));
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isVisible());
    // The media bar fills the height between the menus and the status bar.
    EXPECT_GE(dock->geometry().top(), w.menuBar()->geometry().bottom());
    EXPECT_LE(dock->geometry().bottom(), w.statusBar()->geometry().top());
    EXPECT_GT(dock->height(), 600);
    EXPECT_LT(statusHeight, 60);
}

QUORVANE_ENGINE_TEST_SUITE(MainWindowResizeTest);

} // namespace QuorvaneTest
