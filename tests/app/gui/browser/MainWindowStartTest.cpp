// The main window's first moments: the medium open at the last exit is
// opened again, a first start opens the first group and its first medium,
// and an empty catalogue shows a welcome where the file list stands.

#include "BrowserFixture.h"

#include "ExplorerBar.h"
#include "MediaBar.h"
#include "catalogue/Main.h"
#include "common/ReportGrid.h"
#include "foundation/Registry.h"

#include <QLabel>

using namespace QuorvaneGui;
using NX_ExplorerBar::ExplorerBarSection;

namespace QuorvaneTest {

class MainWindowStartTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        state.showMediumAtStart = true;
        // Nothing remembered from the windows of other tests.
        QuorvaneSDK::Registry().SaveSetting(QStringLiteral("Browser"), QStringLiteral("LastMedium"),
                                            QStringLiteral("0"));
    }
    static ExplorerBarSection* group(MainWindow& w, const QString& key) {
        return w.mediaBar()->bar()->sectionByKey(key);
    }
    QuorvaneSDK::Media medium(qint32 id) {
        return main().get_Media(QString(), QString(), id, false);
    }
};

TEST_P(MainWindowStartTest, AFirstStartOpensTheFirstGroupAndItsFirstMedium) {
    addMedia(QStringLiteral("Beta"), QString(), QStringLiteral("Work"));
    addMedia(QStringLiteral("Gamma"), QString(), QStringLiteral("Games"));
    const qint32 alpha = addMedia(QStringLiteral("Alpha"), QString(), QStringLiteral("Games"));
    waitForJobsOf(window());
    EXPECT_EQ(window().currentMedium().id, alpha);
    EXPECT_TRUE(group(window(), QStringLiteral("Games"))->isExpanded());
    EXPECT_FALSE(group(window(), QStringLiteral("Work"))->isExpanded());
    EXPECT_TRUE(window().welcome() == nullptr || window().welcome()->isHidden());
}

TEST_P(MainWindowStartTest, TheGroupChosenLastGivesTheMediumOfAFirstStart) {
    addMedia(QStringLiteral("Alpha"), QString(), QStringLiteral("Games"));
    const qint32 beta = addMedia(QStringLiteral("Beta"), QString(), QStringLiteral("Work"));
    state.settings.LastGroupSelected = QStringLiteral(" Work");
    waitForJobsOf(window());
    EXPECT_EQ(window().currentMedium().id, beta);
}

TEST_P(MainWindowStartTest, TheMediumOpenAtExitIsOpenedAtTheNextStart) {
    addMedia(QStringLiteral("Alpha"), QString(), QStringLiteral("Games"));
    const qint32 beta = addSampleMedium(QStringLiteral("Beta"), QStringLiteral("Work"));
    window().PopulateFirstLevelDirsFiles(beta);
    waitForJobs();
    window().exitSequence();
    MainWindow next(state);
    waitForJobsOf(next);
    EXPECT_EQ(next.currentMedium().id, beta);
    EXPECT_TRUE(group(next, QStringLiteral("Work"))->isExpanded());
    // Opened as a click opens it: its whole tree.
    EXPECT_GT(next.fileModel()->rowCount(), 0);

    // Deleted since: the next start opens the first medium instead.
    main().delete_Media(beta);
    MainWindow after(state);
    waitForJobsOf(after);
    EXPECT_EQ(after.currentMedium().Label, QStringLiteral("Alpha"));
}

TEST_P(MainWindowStartTest, WithoutMediaAWelcomeStandsWhereTheListIsUntilOneIsMade) {
    EXPECT_EQ(window().currentMedium().id, 0);
    QLabel* welcome = window().welcome();
    ASSERT_NE(welcome, nullptr);
    EXPECT_FALSE(welcome->isHidden());
    EXPECT_EQ(welcome->text(),
              QStringLiteral("No media yet: New (Ctrl+N) catalogues a disc, a drive or a folder"));
    EXPECT_TRUE(window().fileGrid()->isAncestorOf(welcome));

    // A scan's new medium joins the bar: the welcome goes.
    const qint32 id = addMedia(QStringLiteral("First"), QString(), QStringLiteral("Discs"));
    window().Bar_CreateSub(medium(id));
    EXPECT_TRUE(welcome->isHidden());
    // The last medium gone from the bar (as a delete takes it): it is back.
    window().Bar_RemoveSub(id);
    EXPECT_FALSE(welcome->isHidden());
}

QUORVANE_ENGINE_TEST_SUITE(MainWindowStartTest);

} // namespace QuorvaneTest
