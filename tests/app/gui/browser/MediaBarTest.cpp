// The media bar: bars per group, items per medium, the members other
// windows call, and the rules of its pictures and texts.

#include "BrowserFixture.h"

#include "CatalogueWorker.h"
#include "ExplorerBar.h"
#include "FolderTree.h"
#include "FolderTreeModel.h"
#include "MediaBar.h"
#include "TestEnvironment.h"
#include "catalogue/Main.h"
#include "catalogue/MediumScanStore.h"
#include "common/MediaListModel.h"

#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace QuorvaneGui;
using NX_ExplorerBar::ExplorerBarSection;

namespace QuorvaneTest {

namespace {

// The items of a group bar as "text=tag".
QStringList itemsOf(const ExplorerBarSection* s) {
    // Items are read in index order, so comparing the result against a list also checks the order
    // of the items. The tag holds the medium's id as text, as the tests' "Label=id" expectations
    // show.
    QStringList items;
    for (int i = 0; i < s->itemCount(); ++i)
        items << s->item(i).text + QLatin1Char('=') + s->item(i).tag;
    return items;
}

// Keys are listed in display order with the task bar included, and duplicate keys are kept; a test
// further on relies on seeing "Main" twice.
QStringList sectionKeys(const NX_ExplorerBar::ExplorerBar* bar) {
    QStringList keys;
    for (int i = 0; i < bar->sectionCount(); ++i)
        keys << bar->section(i)->key();
    return keys;
}

} // namespace

class MediaBarTest : public BrowserTest {
protected:
    MediaBar& bar() { return *window().mediaBar(); }
    // Returns null when no section bears the key, and several tests assert exactly that after a
    // group is removed.
    ExplorerBarSection* group(const QString& key) { return bar().bar()->sectionByKey(key); }
};

// Two media share the group "Games" and one stands alone in "Work", so one group uses the plural
// count text and the other the singular one.
TEST_P(MediaBarTest, BuildsTheTaskBarAndOneBarPerGroupWithItsCountText) {
    const qint32 a = addMedia(QStringLiteral("Alpha"), QString(), QStringLiteral("Games"));
    const qint32 b = addMedia(QStringLiteral("Beta"), QString(), QStringLiteral("Games"));
    const qint32 c = addMedia(QStringLiteral("Gamma"), QString(), QStringLiteral("Work"));

    // The task bar "Main" stands first, and the group bars follow in the order of their names.
    EXPECT_EQ(sectionKeys(bar().bar()), (QStringList{"Main", "Games", "Work"}));
    ExplorerBarSection* tasks = group(QStringLiteral("Main"));
    EXPECT_EQ(tasks->title(), QStringLiteral("Manager"));
    EXPECT_TRUE(tasks->isSpecial());
    EXPECT_EQ(tasks->headerToolTip(), QStringLiteral("Store and handle all your media from here"));
    QStringList taskKeys;
    for (int i = 0; i < tasks->itemCount(); ++i)
        taskKeys << tasks->item(i).key;
    // Only the tasks whose windows exist, in the bar's order.
    EXPECT_EQ(taskKeys, (QStringList{"New", "Update", "Info", "Print", "Excel", "Statistics",
                                     "Delete", "Find", "Refresh", "Options", "Exit"}));
    // Task texts keep their '&' mnemonic marks, except the fifth item (key "Excel"), whose text is
    // "Export".
    EXPECT_EQ(tasks->item(0).text, QStringLiteral("&New"));
    EXPECT_EQ(tasks->item(3).text, QStringLiteral("&Print"));
    EXPECT_EQ(tasks->item(4).text, QStringLiteral("Export"));
    EXPECT_EQ(tasks->item(7).text, QStringLiteral("&Find"));

    ExplorerBarSection* games = group(QStringLiteral("Games"));
    // The title carries a leading space while the key holds the plain group name; the title with
    // that space is also what LastGroupSelected stores when a header is clicked. Group bars start
    // closed.
    EXPECT_EQ(games->title(), QStringLiteral(" Games"));
    EXPECT_EQ(games->tag(), QStringLiteral("ThisIsAGroup"));
    EXPECT_FALSE(games->isExpanded());
    EXPECT_EQ(itemsOf(games),
              (QStringList{QStringLiteral("Alpha=%1").arg(a), QStringLiteral("Beta=%1").arg(b)}));
    EXPECT_EQ(games->headerToolTip(), QStringLiteral("In this group there are 2 media archived"));
    EXPECT_EQ(group(QStringLiteral("Work"))->headerToolTip(),
              QStringLiteral("In this group there is just one media archived"));
    EXPECT_EQ(itemsOf(group(QStringLiteral("Work"))),
              QStringList{QStringLiteral("Gamma=%1").arg(c)});
}

// Both media have the same label and differ only by serial, SN1 against SN2. Their keys must still
// differ, while both items show the same text and each tag holds its own id.
TEST_P(MediaBarTest, TwoMediaOfOneLabelGetDistinctKeysAndBothShow) {
    const qint32 a = addMedia(QStringLiteral("Backup"), QStringLiteral("SN1"), QStringLiteral("G"));
    const qint32 b = addMedia(QStringLiteral("Backup"), QStringLiteral("SN2"), QStringLiteral("G"));
    ExplorerBarSection* g = group(QStringLiteral("G"));
    ASSERT_EQ(g->itemCount(), 2);
    EXPECT_NE(g->item(0).key, g->item(1).key);
    EXPECT_TRUE(g->item(0).key.startsWith(QLatin1String("Backup")));
    EXPECT_EQ(itemsOf(g), (QStringList{QStringLiteral("Backup=%1").arg(a),
                                       QStringLiteral("Backup=%1").arg(b)}));
}

TEST_P(MediaBarTest, AMediumWithAnItemIsNotAddedTwice) {
    const qint32 id = addMedia(QStringLiteral("Disc"), QString(), QStringLiteral("G"));
    const QuorvaneSDK::Media m = main().get_Media(QString(), QString(), id, true);
    // A second Bar_CreateSub for a medium that already has an item must not add another one, so
    // the group keeps one item.
    bar().Bar_CreateSub(m);
    bar().Bar_CreateSub(m);
    EXPECT_EQ(group(QStringLiteral("G"))->itemCount(), 1);
}

// The media here exist only in memory, with ids 77 and 78 that the catalogue never stored. "MUSIC"
// joins the bar made for "Music", and the first spelling stays as the key; Bar_CreateBarGroup
// hands back that same section for "music".
TEST_P(MediaBarTest, CreateSubMakesTheGroupBarIgnoringLetterCase) {
    window();
    QuorvaneSDK::Media m;
    m.id = 77;
    m.Label = QStringLiteral("New disc");
    m.Group = QStringLiteral("Music");
    bar().Bar_CreateSub(m);
    m.id = 78;
    m.Group = QStringLiteral("MUSIC");
    bar().Bar_CreateSub(m);
    EXPECT_EQ(sectionKeys(bar().bar()), (QStringList{"Main", "Music"}));
    EXPECT_EQ(group(QStringLiteral("Music"))->itemCount(), 2);
    EXPECT_EQ(bar().Bar_CreateBarGroup(QStringLiteral("music")), group(QStringLiteral("Music")));
}

TEST_P(MediaBarTest, TheLastMediumRemovedLeavesItsEmptyGroupUntilEmptyGroupsAreRemoved) {
    const qint32 a = addMedia(QStringLiteral("Only"), QString(), QStringLiteral("Lonely"));
    addMedia(QStringLiteral("Other"), QString(), QStringLiteral("Busy"));
    // Removing the only item of "Lonely" leaves the group bar in place with zero items. Only
    // Bar_RemoveBarGroupEmpty drops it, and it keeps "Busy", which has an item, and the task bar.
    bar().Bar_RemoveSub(a);
    ASSERT_NE(group(QStringLiteral("Lonely")), nullptr);
    EXPECT_EQ(group(QStringLiteral("Lonely"))->itemCount(), 0);
    bar().Bar_RemoveBarGroupEmpty();
    EXPECT_EQ(group(QStringLiteral("Lonely")), nullptr);
    EXPECT_NE(group(QStringLiteral("Busy")), nullptr);
    EXPECT_NE(group(QStringLiteral("Main")), nullptr);
}

TEST_P(MediaBarTest, RemovingAnUnknownMediumRemovesOneEmptyGroupAndNoTask) {
    window();
    bar().Bar_CreateBarGroup(QStringLiteral("E1"));
    bar().Bar_CreateBarGroup(QStringLiteral("E2"));
    const int tasks = group(QStringLiteral("Main"))->itemCount();
    // No medium has id 0. The call still removes the first empty group, E1, but leaves E2 and
    // every task item in place.
    bar().Bar_RemoveSub(0);
    EXPECT_EQ(sectionKeys(bar().bar()), (QStringList{"Main", "E2"}));
    EXPECT_EQ(group(QStringLiteral("Main"))->itemCount(), tasks);
}

// A group may bear the task bar's key: removing it empty leaves the tasks.
TEST_P(MediaBarTest, AnEmptyGroupNamedAsTheTaskBarGoesAloneWhenRemoved) {
    const qint32 id = addMedia(QStringLiteral("Disc"), QString(), QStringLiteral("Main"));
    addMedia(QStringLiteral("Other"), QString(), QStringLiteral("Work"));
    // A group called "Main" gives a second section with the task bar's key, so the key alone
    // cannot tell the two apart.
    ASSERT_EQ(sectionKeys(bar().bar()), (QStringList{"Main", "Main", "Work"}));
    // The item count is taken before the removal and compared afterwards with the surviving
    // special bar.
    const int tasks = group(QStringLiteral("Main"))->itemCount();
    bar().Bar_RemoveSub(id);
    bar().Bar_RemoveBarGroupEmpty();
    EXPECT_EQ(sectionKeys(bar().bar()), (QStringList{"Main", "Work"}));
    ExplorerBarSection* left = group(QStringLiteral("Main"));
    EXPECT_TRUE(left->isSpecial());
    EXPECT_EQ(left->itemCount(), tasks);
}

// Groups are one whatever their letter case: a medium of "music" is shown
// from the bar titled " Music" (a find result, the end of a scan).
TEST_P(MediaBarTest, SelectMediaFindsTheGroupBarIgnoringLetterCase) {
    addMedia(QStringLiteral("First"), QString(), QStringLiteral("Music"));
    // The second medium's group differs only in letter case, so it lands in the existing "Music"
    // bar rather than a new one. The keys check below confirms no second bar appeared.
    const qint32 id = addSampleMedium(QStringLiteral("Second"), QStringLiteral("music"));
    ASSERT_EQ(sectionKeys(bar().bar()), (QStringList{"Main", "Music"}));
    const QuorvaneSDK::Media m = main().get_Media(QString(), QString(), id, false);
    // select_Media must find the " Music" bar for the group "music". After the jobs finish, that
    // bar is expanded and the medium is current.
    ASSERT_TRUE(window().select_Media(m));
    waitForJobs();
    EXPECT_TRUE(group(QStringLiteral("Music"))->isExpanded());
    EXPECT_EQ(window().currentMedium().id, id);
    // The task bar is no group, whatever a group is called.
    QuorvaneSDK::Media manager = m;
    manager.Group = QStringLiteral("Manager");
    // "Manager" is the task bar's title, and a medium whose group has that name cannot be
    // selected, so the call returns false.
    EXPECT_FALSE(window().select_Media(manager));
}

TEST_P(MediaBarTest, ChangeLabelSubRenamesTheMediumsItems) {
    const qint32 id = addMedia(QStringLiteral("Old"), QString(), QStringLiteral("G"));
    window();
    QuorvaneSDK::Media m = main().get_Media(QString(), QString(), id, false);
    m.Label = QStringLiteral("New");
    // The label changes only in the catalogue here; the bar learns of it through
    // Bar_ChangeLabelSub. After the jobs the item's text is "New" while its tag still holds the
    // id.
    ASSERT_TRUE(main().set_Media(m));
    window().Bar_ChangeLabelSub(id);
    waitForJobs();
    EXPECT_EQ(itemsOf(group(QStringLiteral("G"))), QStringList{QStringLiteral("New=%1").arg(id)});
}

TEST_P(MediaBarTest, TheTooltipGivesTheCountsWithThousandsSeparators) {
    QuorvaneSDK::Media m;
    m.Statistics.NumberOfFiles = 1234;
    m.Statistics.NumberOfDirectories = 0;
    // The counts are formatted with the locale's group separator, so 1234 becomes "1", then the
    // separator, then "234". Zero directories format as empty text, which leaves two spaces before
    // "dir(s)".
    const QString tip = MediaBar::mediumToolTip(m);
    const QString separator = QLocale().groupSeparator();
    EXPECT_EQ(tip, QStringLiteral("click here to see the 1") + separator +
                       QStringLiteral("234 file(s) contained in  dir(s)"));
    // A non-empty separator proves the first expectation really tested a separated number.
    EXPECT_FALSE(separator.isEmpty());
    // thousands gives empty text for zero, not "0".
    EXPECT_EQ(MediaBar::thousands(0), QString());
}

// The counts of an item's tooltip are read when it is asked for, and again
// after the medium's files changed.
TEST_P(MediaBarTest, TheTooltipCountsTheFilesLeftAfterADelete) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    QToolButton* item = group(QStringLiteral("G"))->itemButton(0);
    // The counts are read on the worker; the item shows them when they come.
    const auto tip = [this, item] {
        // A ToolTip help event at (2,2) inside the button starts the count read. Waiting for the
        // jobs lets the answer arrive before the tooltip text is read.
        QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2), item->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(item, &ask);
        waitForJobs();
        return item->toolTip();
    };
    // The statistics count the folders' own rows as files too.
    EXPECT_EQ(tip(), QStringLiteral("click here to see the 6 file(s) contained in 3 dir(s)"));
    const QuorvaneSDK::Media m = main().get_Media(QString(), QString(), id, false);
    // The folder /Disc/docs/letters/ of the sample medium is selected, and asker answers yes to
    // the one question deleteAllFiles asks.
    ASSERT_TRUE(window().select_Folder(m, QStringLiteral("/Disc/docs/letters/")));
    waitForJobs();
    asker.yesNo = {true};
    window().deleteAllFiles();
    waitForJobs();
    // One file row is left. With the three folder rows counted as files, the tooltip shows 1 + 3 =
    // 4 files in 3 dirs.
    ASSERT_EQ(fileCount(id), 1);
    EXPECT_EQ(tip(), QStringLiteral("click here to see the 4 file(s) contained in 3 dir(s)"));
}

TEST_P(MediaBarTest, ClicksOpenAMediumRunATaskAndRememberTheGroup) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("Docs"));
    ExplorerBarSection* g = group(QStringLiteral("Docs"));
    // A header click opens the group and stores its title, leading space included, as the last
    // group selected.
    QTest::mouseClick(g->headerButton(), Qt::LeftButton);
    EXPECT_TRUE(g->isExpanded());
    EXPECT_EQ(state.settings.LastGroupSelected, QStringLiteral(" Docs"));
    // A click on the item opens the medium; the folder tree check below shows the whole tree was
    // built, down to a nested folder.
    QTest::mouseClick(g->itemButton(0), Qt::LeftButton);
    waitForJobs();
    EXPECT_EQ(window().currentMedium().id, id);
    // A click builds the medium's whole tree.
    EXPECT_TRUE(
        window().folderTree()->model()->indexOfKey(QStringLiteral("/Disc/docs/letters")).isValid());
    QSignalSpy exits(&window(), &MainWindow::exitRequested);
    ExplorerBarSection* tasks = group(QStringLiteral("Main"));
    // The Exit task is found by key, not by position. It must emit exitRequested once, ask no
    // question and save the settings once.
    QTest::mouseClick(tasks->itemButton(tasks->indexOfKey(QStringLiteral("Exit"))), Qt::LeftButton);
    EXPECT_EQ(exits.count(), 1);
    EXPECT_TRUE(asker.questions.isEmpty()); // Exit asks nothing
    EXPECT_EQ(settingsSaved, 1);
}

TEST_P(MediaBarTest, TheLastGroupSelectedIsOpenedAtStart) {
    addMedia(QStringLiteral("A"), QString(), QStringLiteral("Games"));
    addMedia(QStringLiteral("B"), QString(), QStringLiteral("Work"));
    // The saved name has a space on each side of "Work", yet that bar still opens at start while
    // "Games" stays closed.
    state.settings.LastGroupSelected = QStringLiteral(" Work ");
    EXPECT_TRUE(group(QStringLiteral("Work"))->isExpanded());
    EXPECT_FALSE(group(QStringLiteral("Games"))->isExpanded());
}

// Groups by name, whatever the labels of their media and the letter case;
// a group made later takes its place among them.
TEST_P(MediaBarTest, GroupsStandInTheOrderOfTheirNames) {
    addMedia(QStringLiteral("Alpha"), QString(), QStringLiteral("Zeta"));
    addMedia(QStringLiteral("Beta"), QString(), QStringLiteral("music"));
    addMedia(QStringLiteral("Gamma"), QString(), QStringLiteral("Art"));
    // Names are ordered without regard to letter case, so "music" falls between "Art" and "Zeta".
    // The task bar stays first whatever the names.
    EXPECT_EQ(sectionKeys(bar().bar()), (QStringList{"Main", "Art", "music", "Zeta"}));
    window().Bar_CreateBarGroup(QStringLiteral("Movies"));
    // Groups made later are slotted in by name as well: "aaa" goes before "Art", and "Movies" goes
    // before "music".
    window().Bar_CreateBarGroup(QStringLiteral("aaa"));
    EXPECT_EQ(sectionKeys(bar().bar()),
              (QStringList{"Main", "aaa", "Art", "Movies", "music", "Zeta"}));
}

TEST_P(MediaBarTest, RefreshKeepsOpenTheGroupsThatWereOpen) {
    addMedia(QStringLiteral("A"), QString(), QStringLiteral("Games"));
    addMedia(QStringLiteral("B"), QString(), QStringLiteral("Work"));
    addMedia(QStringLiteral("C"), QString(), QStringLiteral("Music"));
    QTest::mouseClick(group(QStringLiteral("Work"))->headerButton(), Qt::LeftButton);
    // A click on the task bar's header closes it, so the task bar must have started open. Its
    // closed state is what the refresh must keep.
    QTest::mouseClick(group(QStringLiteral("Main"))->headerButton(), Qt::LeftButton);
    ASSERT_TRUE(group(QStringLiteral("Work"))->isExpanded());
    ASSERT_FALSE(group(QStringLiteral("Main"))->isExpanded());
    // Meanwhile another program added a medium to a new group.
    addMedia(QStringLiteral("D"), QString(), QStringLiteral("Books"));
    // The refresh reads the catalogue again and so picks up "Books". Open and closed states are
    // kept by group, and a group new to the bar starts closed.
    window().refreshMediaBar();
    waitForJobs();
    EXPECT_EQ(sectionKeys(bar().bar()), (QStringList{"Main", "Books", "Games", "Music", "Work"}));
    EXPECT_TRUE(group(QStringLiteral("Work"))->isExpanded());
    EXPECT_FALSE(group(QStringLiteral("Main"))->isExpanded());
    EXPECT_FALSE(group(QStringLiteral("Games"))->isExpanded());
    EXPECT_FALSE(group(QStringLiteral("Books"))->isExpanded());
}

// While the list is read the bar says so in place of the groups; a list
// that could not be read says why, and a click on it reads it again.
TEST_P(MediaBarTest, TheBarSaysWhileItReadsAndWhyAReadFailed) {
    // The connection is made unusable for either engine: an unknown database name for Postgres, or
    // otherwise a file path inside a folder that does not exist.
    QuorvaneSDK::ConnectionParameters broken = QuorvaneSDK::ConnectionParameters::of(db());
    if (isPostgres())
        broken.databaseName = QStringLiteral("qv_no_such_database");
    else
        broken.hostPath =
            makeTempFolder(QStringLiteral("qv-bar")) + QStringLiteral("/missing/Nothing.sqlite");
    QuorvaneApp::CatalogueWorker worker(broken);
    MediaListModel list(worker);
    NX_ExplorerBar::ExplorerBar explorer;
    // This bar is built apart from the window, on its own explorer bar and media list, so its
    // states can be watched from the start.
    MediaBar mediaBar(&explorer, list);
    explorer.show();
    const auto status = [&explorer] {
        return explorer.sectionByKey(QLatin1String(MediaBar::kStatusKey));
    };
    ASSERT_NE(status(), nullptr);
    // Before any read, the status section stands in place of the groups and shows the reading
    // text.
    EXPECT_EQ(sectionKeys(&explorer), (QStringList{"Main", "MediaListStatus"}));
    EXPECT_EQ(status()->item(0).text, MediaBar::kReadingText);

    const auto failed = [&list] { return list.state() == MediaListModel::State::Failed; };
    list.reload();
    // The read runs on the worker, so the test waits up to ten seconds for the list to reach the
    // Failed state.
    ASSERT_TRUE(QTest::qWaitFor(failed, 10000));
    ASSERT_NE(status(), nullptr);
    EXPECT_EQ(status()->item(0).text, MediaBar::kFailedText);
    // The tooltip gives the reason for the failure and is printed when the check fails.
    EXPECT_TRUE(status()->itemButton(0)->toolTip().startsWith(QLatin1String("cannot open ")))
        << status()->itemButton(0)->toolTip().toStdString();
    // A click on the status item starts a new read at once, and that read fails again on the same
    // connection.
    QTest::mouseClick(status()->itemButton(0), Qt::LeftButton);
    EXPECT_TRUE(list.isLoading());
    ASSERT_TRUE(QTest::qWaitFor(failed, 10000));
}

// Rows stand group by group; a medium catalogued later joins the end of its
// group, and the incomplete marks follow the catalogue at each reload.
TEST_P(MediaBarTest, TheListStandsByGroupAndAReloadReadsTheMarksAgain) {
    const qint32 a = addMedia(QStringLiteral("Alpha"), QString(), QStringLiteral("Work"));
    addMedia(QStringLiteral("Beta"), QString(), QStringLiteral("games"));
    addMedia(QStringLiteral("Gamma"), QString(), QStringLiteral("Work"));
    MediaListModel& list = *window().mediaList();
    const auto groups = [&list] {
        QStringList g;
        for (int r = 0; r < list.rowCount(); ++r)
            g << list.index(r).data(MediaListModel::GroupRole).toString();
        return g;
    };
    // Rows stand by group name without regard to letter case, so "games" precedes both "Work"
    // rows.
    EXPECT_EQ(groups(), (QStringList{"games", "Work", "Work"}));
    QuorvaneSDK::Media later;
    later.id = 9999;
    later.Label = QStringLiteral("Delta");
    later.Group = QStringLiteral("GAMES");
    // The medium with id 9999 exists only in the list. It goes after the existing "games" row, at
    // row 1, and also joins the "games" bar.
    list.addMedium(later);
    EXPECT_EQ(groups(), (QStringList{"games", "GAMES", "Work", "Work"}));
    EXPECT_EQ(list.rowOf(9999), 1);
    EXPECT_EQ(group(QStringLiteral("games"))->itemCount(), 2);

    // The incomplete mark is set straight in the catalogue, and the bar does not show it until a
    // refresh.
    ASSERT_TRUE(QuorvaneSDK::MediumScanStore(db()).setIncomplete(a, true));
    EXPECT_FALSE(bar().isMarkedIncomplete(a));
    window().refreshMediaBar();
    waitForJobs();
    EXPECT_TRUE(bar().isMarkedIncomplete(a));
    // The refresh rebuilds the list from the catalogue, which never stored 9999, so its row is
    // gone while medium a carries the incomplete tip.
    EXPECT_EQ(list.rowOf(9999), -1);
    EXPECT_TRUE(list.index(list.rowOf(a))
                    .data(Qt::ToolTipRole)
                    .toString()
                    .startsWith(MediaListModel::kIncompleteTip));
}

QUORVANE_ENGINE_TEST_SUITE(MediaBarTest);

// A group name paired with the picture index it must get.
struct PictureCase {
    const char* group;
    int picture;
};

class GroupPictureTest : public ::testing::TestWithParam<PictureCase> {};

// A name that matches several rules gets the index of the earliest rule, as "Backup of games"
// shows. Only the exact lower-case "**not yet grouped**" gets 2. Another letter case, a trailing
// space, an unmatched name or an empty name falls back to 7.
TEST_P(GroupPictureTest, FirstMatchingRuleWins) {
    EXPECT_EQ(MediaBar::groupPictureIndex(QString::fromUtf8(GetParam().group)), GetParam().picture)
        << GetParam().group;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, GroupPictureTest,
    ::testing::Values(PictureCase{"Backup of games", 11}, PictureCase{"**not yet grouped**", 2},
                      PictureCase{"**Not yet grouped**", 7}, PictureCase{"**not yet grouped** ", 7},
                      PictureCase{"Old Jokes", 16}, PictureCase{"Developer tools", 15},
                      PictureCase{"Drivers", 14}, PictureCase{"Cartoons", 13},
                      PictureCase{"Security", 12}, PictureCase{"My documents", 10},
                      PictureCase{"Profile files", 10}, PictureCase{"Fonts", 9},
                      PictureCase{"Characters", 9}, PictureCase{"Playlists", 8},
                      PictureCase{"Films", 6}, PictureCase{"MP3 collection", 5},
                      PictureCase{"Pictures", 4}, PictureCase{"Software", 3},
                      PictureCase{"Holidays", 7}, PictureCase{"", 7}));

// The count text takes three forms: "is no" for zero, "is just one" for one, and "are" with the
// number for any other count.
TEST(GroupCountText, NoneOneAndMany) {
    EXPECT_EQ(MediaBar::groupCountText(0),
              QStringLiteral("In this group there is no media archived"));
    EXPECT_EQ(MediaBar::groupCountText(1),
              QStringLiteral("In this group there is just one media archived"));
    EXPECT_EQ(MediaBar::groupCountText(3),
              QStringLiteral("In this group there are 3 media archived"));
}

} // namespace QuorvaneTest
