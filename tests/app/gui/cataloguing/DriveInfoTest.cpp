// The drive information window: what it shows of a medium, what OK saves
// (only what changed), how the media bar follows, and its circles.
#include "CataloguingFixture.h"

#include "ExplorerBar.h"
#include "FolderTree.h"
#include "MediaBar.h"
#include "NX_ProgressCircle_.h"
#include "catalogue/Main.h"
#include "catalogue/MediumScanStore.h"
#include "cataloguing/CataloguingWindows.h"
#include "cataloguing/DriveInfo.h"
#include "common/RecordTableModel.h"
#include "engine/UseWatch.h"
#include "statistics/StatisticsWindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QToolButton>

using namespace QuorvaneGui;
using namespace QuorvaneSDK;
using QuorvaneTest::CataloguingTest;

namespace {

// Fixture for the drive information window. It builds disks with known space figures, opens the
// window and waits for the worker's read, finds its boxes by object name, and reads back the
// stored record and the media bar's items per group.
class DriveInfoTest : public CataloguingTest {
protected:
    // A medium of type FixedHD, 1000 bytes of which 250 are used.
    qint32 addDisk(const QString& label, const QString& group, double capacity = 1000) {
        // The serial number is "SN-" plus the label, which the serial box (index 7) is checked
        // against later.
        const qint32 id = addMedia(label, QStringLiteral("SN-") + label, group);
        Media m = main().get_Media(QString(), QString(), id, false);
        m.Type = MediaType::FixedHD;
        m.Space_Capacity = capacity;
        // With capacity 0, used and free are both zeroed, so the circles have no share to show;
        // otherwise 250 and 750 of 1000 give 25% and 75%.
        m.Space_Used = capacity > 0 ? 250 : 0;
        m.Space_Free = capacity > 0 ? 750 : 0;
        m.PartitionType = QStringLiteral("ext4");
        m.Description = QStringLiteral("first disk");
        main().set_Media(m);
        return id;
    }
    // Single-line boxes are named TextProperty(n); these tests use 0 for the label, 1 for EAN13, 3
    // for the group, 5 for the partition type, 6 for the id and 7 for the serial number.
    QLineEdit* box(DriveInfo* w, int index) {
        return w->findChild<QLineEdit*>(QStringLiteral("TextProperty(%1)").arg(index));
    }
    QPlainTextEdit* description(DriveInfo* w) {
        // Index 4 is the multi-line description, a QPlainTextEdit rather than a QLineEdit, so it
        // has its own finder.
        return w->findChild<QPlainTextEdit*>(QStringLiteral("TextProperty(4)"));
    }
    // The window of the medium, once the worker read it.
    DriveInfo* open(qint32 id) {
        DriveInfo* w = window().openDriveInfo(id);
        // The wait runs even when no window came back, as with id 0 in InfoWithoutAMediumWarns.
        waitForJobs();
        return w;
    }
    void clickOk(DriveInfo* w) {
        w->findChild<QPushButton*>(QStringLiteral("Command_OK"))->click();
    }
    Media stored(qint32 id) { return main().get_Media(QString(), QString(), id, false); }
    // The ids the group's bar lists (null list when the bar is missing).
    QStringList itemTags(const QString& group) {
        NX_ExplorerBar::ExplorerBarSection* s = window().mediaBar()->bar()->sectionByKey(group);
        if (!s)
            return {QStringLiteral("<no bar>")};
        QStringList tags;
        for (int i = 0; i < s->itemCount(); ++i)
            tags << s->item(i).tag;
        return tags;
    }
};

TEST_P(DriveInfoTest, ShowsTheMediumOnItsTwoTabs) {
    const qint32 id = addDisk(QStringLiteral("Backup"), QStringLiteral("Work"));
    addFile(id, QStringLiteral("/"), QStringLiteral("a.txt"), 1000);
    addFile(id, QStringLiteral("/"), QStringLiteral("b.txt"), 3000);
    DriveInfo* w = open(id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Drive info"));
    EXPECT_EQ(w->tabs()->tabText(0), QStringLiteral("General"));
    // The boxes are checked against addDisk's fields: label, group, partition type and the "SN-"
    // serial number.
    EXPECT_EQ(box(w, 0)->text(), QStringLiteral("Backup"));
    EXPECT_EQ(box(w, 3)->text(), QStringLiteral("Work"));
    EXPECT_EQ(box(w, 5)->text(), QStringLiteral("ext4"));
    EXPECT_EQ(box(w, 7)->text(), QStringLiteral("SN-Backup"));
    // Box 6 shows the record id, read-only and right-aligned.
    EXPECT_EQ(box(w, 6)->text(), QString::number(id));
    EXPECT_TRUE(box(w, 6)->isReadOnly());
    EXPECT_EQ(box(w, 6)->alignment() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(description(w)->toPlainText(), QStringLiteral("first disk"));
    EXPECT_EQ(w->typeList()->currentText(), QStringLiteral("FixedHD"));
    EXPECT_EQ(w->typeList()->count(), DriveInfo::typeKeys().size());
    EXPECT_FALSE(w->findChild<QLabel*>(QStringLiteral("Image_MediaType"))->pixmap().isNull());

    const auto stat = [w](int i) {
        return w->findChild<QLabel*>(QStringLiteral("LabelStatistic(%1)").arg(i))->text();
    };
    // Statistic 0 counts the two files added above; statistics 3 to 5 repeat the 1000, 250 and 750
    // bytes that addDisk stored.
    EXPECT_EQ(stat(0), QStringLiteral("2"));
    EXPECT_EQ(stat(2), QStringLiteral("2000 B (2 KB)"));
    EXPECT_EQ(stat(3), QStringLiteral("1000 B"));
    EXPECT_EQ(stat(4), QStringLiteral("250 B"));
    EXPECT_EQ(stat(5), QStringLiteral("750 B"));
    // 250 used of 1000 is 25%, and 750 free is 75%.
    EXPECT_EQ(w->usedCircle()->Value().toInt(), 25);
    EXPECT_EQ(w->freeCircle()->Value().toInt(), 75);
    EXPECT_EQ(w->usedCircle()->toolTip(), QStringLiteral("Usage"));
}

// The circles round their percentages (7.3% used, 92.7% free: 7 and 93).
TEST_P(DriveInfoTest, TheCirclesRoundTheirPercentages) {
    const qint32 id = addDisk(QStringLiteral("Mostly free"), QString());
    Media m = stored(id);
    m.Space_Used = 73;
    m.Space_Free = 927;
    main().set_Media(m);
    DriveInfo* w = open(id);
    ASSERT_NE(w, nullptr);
    // 73 of 1000 is 7.3%, which rounds to 7; 927 is 92.7%, which rounds up to 93.
    EXPECT_EQ(w->usedCircle()->Value().toInt(), 7);
    EXPECT_EQ(w->freeCircle()->Value().toInt(), 93);
    EXPECT_EQ(w->freeCircle()->percentText(), QStringLiteral("93%"));
}

TEST_P(DriveInfoTest, CapacityZeroLeavesTheCirclesEmpty) {
    const qint32 id = addDisk(QStringLiteral("Empty"), QString(), 0);
    DriveInfo* w = open(id);
    ASSERT_NE(w, nullptr);
    // With capacity 0 there is no share to take, so both circles show 0 and the used one draws at
    // most its start line.
    EXPECT_EQ(w->usedCircle()->Value().toInt(), 0);
    EXPECT_EQ(w->freeCircle()->Value().toInt(), 0);
    EXPECT_EQ(w->usedCircle()->percentText(), QStringLiteral("0%"));
    EXPECT_EQ(w->freeCircle()->percentText(), QStringLiteral("0%"));
    EXPECT_LE(w->usedCircle()->linesDrawn(), 1); // the start line only, no sector
}

TEST_P(DriveInfoTest, OkWithoutChangesWritesNothing) {
    const qint32 id = addDisk(QStringLiteral("Still"), QStringLiteral("Work"));
    DriveInfo* w = open(id);
    ASSERT_NE(w, nullptr);
    // Changed behind the window's back: a save would put the old text back.
    Media m = stored(id);
    m.Description = QStringLiteral("changed elsewhere");
    main().set_Media(m);
    // OK with nothing edited must not write the window's copy back, because that copy still holds
    // "first disk".
    clickOk(w);
    waitForJobs();
    EXPECT_EQ(stored(id).Description, QStringLiteral("changed elsewhere"));
}

TEST_P(DriveInfoTest, AGroupChangeMovesTheItemAndKeepsTheOldBar) {
    const qint32 id = addDisk(QStringLiteral("Mover"), QStringLiteral("Old"));
    // Calling window() here makes the main window, and so its media bar, exist before itemTags
    // reads the bar.
    window();
    ASSERT_EQ(itemTags(QStringLiteral("Old")), QStringList{QString::number(id)});
    DriveInfo* w = open(id);
    box(w, 3)->setText(QStringLiteral("Brand new"));
    clickOk(w);
    waitForJobs();
    EXPECT_EQ(stored(id).Group, QStringLiteral("Brand new"));
    EXPECT_EQ(itemTags(QStringLiteral("Brand new")), QStringList{QString::number(id)});
    // The old group's section is kept but lists nothing, so itemTags returns an empty list rather
    // than the missing-bar marker.
    EXPECT_EQ(itemTags(QStringLiteral("Old")), QStringList{});
    // Only the group changed, so the label stays as it was.
    EXPECT_EQ(stored(id).Label, QStringLiteral("Mover"));
}

// The statistics tab's button opens the medium's statistics from the main
// window, which follows the window it opened.
TEST_P(DriveInfoTest, TheStatisticsButtonOpensTheMediumsStatistics) {
    const qint32 id = addDisk(QStringLiteral("Counted"), QStringLiteral("Work"));
    addFile(id, QStringLiteral("/"), QStringLiteral("a.txt"), 1000);
    DriveInfo* w = open(id);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(window().findChildren<StatisticsWindow*>().isEmpty());
    // The click opens a StatisticsWindow as a child of the main window, which is found at once;
    // its read is then awaited before the title is checked.
    w->findChild<QPushButton*>(QStringLiteral("Command_Statistics"))->click();
    const QList<StatisticsWindow*> opened = window().findChildren<StatisticsWindow*>();
    ASSERT_EQ(opened.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.first()->isReading(); }, 10000));
    EXPECT_EQ(opened.first()->windowTitle(), QStringLiteral("Statistics of Counted"));
    opened.first()->close();
}

// The window that opens Drive info follows its save: a medium saved by a
// window the main window did not open leaves the bar as it is.
TEST_P(DriveInfoTest, TheSavedRecordIsToldToTheWindowThatOpenedIt) {
    const qint32 id = addDisk(QStringLiteral("Told"), QStringLiteral("Before"));
    window();
    // Opened through the cataloguing windows rather than the main window, so only the mediumSaved
    // signal carries the save.
    DriveInfo* w = window().cataloguing()->openDriveInfo(id);
    ASSERT_NE(w, nullptr);
    waitForJobs();
    QList<Media> told;
    QObject::connect(w, &DriveInfo::mediumSaved, [&](const Media& m) { told << m; });
    box(w, 3)->setText(QStringLiteral("After"));
    clickOk(w);
    waitForJobs();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().id, id);
    EXPECT_EQ(told.first().Group, QStringLiteral("After"));
    EXPECT_EQ(stored(id).Group, QStringLiteral("After"));
    // The bar still lists the disk under its old group, because the main window did not open this
    // window.
    EXPECT_EQ(itemTags(QStringLiteral("Before")), QStringList{QString::number(id)});
}

TEST_P(DriveInfoTest, AllMediaAsGroupIsIgnored) {
    const qint32 id = addDisk(QStringLiteral("Fixed"), QStringLiteral("Work"));
    DriveInfo* w = open(id);
    // "** All Media **" is refused as a group, while the other edited field, the EAN13 in box 1,
    // is still saved.
    box(w, 3)->setText(QStringLiteral("** All Media **"));
    box(w, 1)->setText(QStringLiteral("1234567890128"));
    clickOk(w);
    waitForJobs();
    EXPECT_EQ(stored(id).Group, QStringLiteral("Work"));
    EXPECT_EQ(stored(id).EAN13, QStringLiteral("1234567890128"));
}

TEST_P(DriveInfoTest, OkKeepsTheTypeAndTakesAChosenOne) {
    const qint32 id = addDisk(QStringLiteral("Typed"), QString());
    DriveInfo* w = open(id);
    // Editing only the description must leave the stored FixedHD type untouched.
    description(w)->setPlainText(QStringLiteral("edited"));
    clickOk(w);
    waitForJobs();
    EXPECT_EQ(stored(id).Type, MediaType::FixedHD);
    EXPECT_EQ(stored(id).Description, QStringLiteral("edited"));

    // A fresh window is opened for the second save, this time with CDRom chosen in the type list.
    w = open(id);
    w->typeList()->setCurrentIndex(w->typeList()->findText(QStringLiteral("CDRom")));
    clickOk(w);
    waitForJobs();
    EXPECT_EQ(stored(id).Type, MediaType::CDRom);
}

TEST_P(DriveInfoTest, EnterInATextBoxSavesAndCloses) {
    const qint32 id = addDisk(QStringLiteral("Before"), QString());
    DriveInfo* w = open(id);
    QPointer<DriveInfo> alive(w);
    box(w, 0)->setText(QStringLiteral("After"));
    // Return in a single-line box acts as OK. After the save is awaited, posted deletions are
    // flushed so that the QPointer can show the window was deleted.
    QTest::keyClick(box(w, 0), Qt::Key_Return);
    waitForJobs();
    EXPECT_EQ(stored(id).Label, QStringLiteral("After"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// Enter in the description of several lines is a new line; Ctrl+Enter saves.
TEST_P(DriveInfoTest, EnterInTheDescriptionIsANewLine) {
    const qint32 id = addDisk(QStringLiteral("Lines"), QString());
    DriveInfo* w = open(id);
    QPointer<DriveInfo> alive(w);
    QPlainTextEdit* text = description(w);
    text->setPlainText(QStringLiteral("first"));
    text->moveCursor(QTextCursor::End);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("second"));
    // Flushing the deferred deletions shows that Return in the description neither closed nor
    // deleted the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(text->toPlainText(), QStringLiteral("first\nsecond"));
    // Nothing has been saved yet, so the store still holds the text addDisk wrote.
    EXPECT_EQ(stored(id).Description, QStringLiteral("first disk"));
    // Ctrl+Return saves the lines typed so far and closes the window.
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    waitForJobs();
    EXPECT_EQ(stored(id).Description, QStringLiteral("first\nsecond"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// A new label saved here shows in the main window at once when the medium
// is the one shown: its tree's root, the tab's caption, the Media column.
TEST_P(DriveInfoTest, ANewLabelShowsInTheMainWindowAtOnce) {
    const qint32 id = addSampleMedium(QStringLiteral("Before"), QStringLiteral("G"));
    const Media m = stored(id);
    ASSERT_TRUE(window().select_Folder(m, QStringLiteral("/Before/docs/letters/")));
    // With this folder shown, the relabel must reach the tree's current key, the tab's caption and
    // the Media column of the two files listed.
    waitForJobs();
    DriveInfo* w = open(id);
    box(w, 0)->setText(QStringLiteral("After"));
    clickOk(w);
    waitForJobs();
    EXPECT_EQ(window().folderTree()->currentKey(), QStringLiteral("/After/docs/letters"));
    EXPECT_EQ(window().tabs()->tabText(0), QStringLiteral("Files in \"/After/docs/letters\": 2"));
    ASSERT_EQ(window().fileModel()->rowCount(), 2);
    EXPECT_EQ(window().fileModel()->record(0).Media.Label, QStringLiteral("After"));
}

TEST_P(DriveInfoTest, NewLabelOfAMediumWithoutSerialNumberAddsNoSecondMedium) {
    // The medium has "[noserialnumber]" as its serial number. The relabel must update this record
    // rather than add a second one, so the count of media stays at 1.
    const qint32 id = addMedia(QStringLiteral("Nameless"), QStringLiteral("[noserialnumber]"));
    DriveInfo* w = open(id);
    box(w, 0)->setText(QStringLiteral("Named"));
    clickOk(w);
    waitForJobs();
    EXPECT_EQ(main().get_Medias(false).size(), 1);
    EXPECT_EQ(stored(id).Label, QStringLiteral("Named"));
}

TEST_P(DriveInfoTest, ActivationRefreshesButKeepsUnsavedEdits) {
    const qint32 id = addDisk(QStringLiteral("Edit"), QString());
    DriveInfo* w = open(id);
    box(w, 0)->setText(QStringLiteral("typing"));
    // An activation change is sent by hand; the label box must still show the typed text
    // afterwards.
    QEvent activation(QEvent::ActivationChange);
    w->activateWindow();
    QCoreApplication::sendEvent(w, &activation);
    EXPECT_EQ(box(w, 0)->text(), QStringLiteral("typing"));
    w->showValues(); // an explicit refresh replaces it
    EXPECT_EQ(box(w, 0)->text(), QStringLiteral("Edit"));
}

// The medium is read on the worker: until it comes the boxes and OK wait
// and the window says it reads.
TEST_P(DriveInfoTest, TheBoxesWaitForTheMediumToBeRead) {
    const qint32 id = addDisk(QStringLiteral("Slow"), QStringLiteral("Work"));
    // Opened without open(), so nothing waits for the worker and the state before the read can be
    // checked.
    DriveInfo* w = window().openDriveInfo(id);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isRead());
    EXPECT_EQ(w->statusText(), QStringLiteral("Reading the medium..."));
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("Command_OK"))->isEnabled());
    EXPECT_FALSE(box(w, 0)->isEnabled());
    EXPECT_EQ(box(w, 0)->text(), QString());
    waitForJobs();
    EXPECT_TRUE(w->isRead());
    EXPECT_EQ(w->statusText(), QString());
    EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("Command_OK"))->isEnabled());
    EXPECT_EQ(box(w, 0)->text(), QStringLiteral("Slow"));
}

// A save the catalogue refuses leaves the window open with what the user
// typed and the reason; the bar and the stored record stay as they were.
TEST_P(DriveInfoTest, ASaveThatFailsSaysWhyAndTheWindowStaysOpen) {
    const qint32 id = addDisk(QStringLiteral("Kept"), QStringLiteral("Work"));
    DriveInfo* w = open(id);
    QPointer<DriveInfo> alive(w);
    // The catalogue refuses every change of a medium from now on.
    if (isPostgres()) {
        // PostgreSQL needs a trigger function that raises the error, while SQLite raises it in the
        // trigger body. Either way, any UPDATE of Media aborts with "media are read-only", which
        // the status text must then contain.
        ASSERT_EQ(
            db().execute_Sql(
                    QStringLiteral("CREATE FUNCTION qv_refuse() RETURNS trigger AS $$ BEGIN RAISE "
                                   "EXCEPTION 'media are read-only'; END $$ LANGUAGE plpgsql"),
                    QStringLiteral("test"))
                .Number,
            0);
        ASSERT_EQ(
            db().execute_Sql(
                    QStringLiteral("CREATE TRIGGER qv_refuse BEFORE UPDATE ON Media FOR EACH ROW "
                                   "EXECUTE FUNCTION qv_refuse()"),
                    QStringLiteral("test"))
                .Number,
            0);
    } else {
        ASSERT_EQ(
            db().execute_Sql(
                    QStringLiteral("CREATE TRIGGER qv_refuse BEFORE UPDATE ON Media BEGIN SELECT "
                                   "RAISE(ABORT, 'media are read-only'); END"),
                    QStringLiteral("test"))
                .Number,
            0);
    }
    box(w, 0)->setText(QStringLiteral("Changed"));
    clickOk(w);
    // Just after OK the save is still running on the worker: OK is disabled and the status says
    // "Saving...", until waitForJobs lets the save fail.
    EXPECT_TRUE(w->isSaving());
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("Command_OK"))->isEnabled());
    EXPECT_EQ(w->statusText(), QStringLiteral("Saving..."));
    waitForJobs();
    // Flushing the deferred deletions shows the window survived the refused save.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isSaving());
    EXPECT_TRUE(w->statusText().startsWith(QStringLiteral("Not saved: ")))
        << w->statusText().toStdString();
    EXPECT_TRUE(w->statusText().contains(QStringLiteral("read-only")))
        << w->statusText().toStdString();
    EXPECT_EQ(box(w, 0)->text(), QStringLiteral("Changed"));
    EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("Command_OK"))->isEnabled());
    EXPECT_EQ(stored(id).Label, QStringLiteral("Kept"));
    // The bar keeps the stored label, because no save succeeded.
    EXPECT_EQ(window().mediaBar()->labelOf(id), QStringLiteral("Kept"));
}

TEST_P(DriveInfoTest, CancelSavesNothing) {
    const qint32 id = addDisk(QStringLiteral("Same"), QString());
    DriveInfo* w = open(id);
    box(w, 0)->setText(QStringLiteral("Other"));
    w->findChild<QPushButton*>(QStringLiteral("Command_Cancel"))->click();
    // No waitForJobs is needed here, since Cancel starts no save; the stored label can be read at
    // once.
    EXPECT_EQ(stored(id).Label, QStringLiteral("Same"));
}

TEST_P(DriveInfoTest, InfoWithoutAMediumWarns) {
    // With id 0 there is no medium to show: open returns null, and the warning is the only notice.
    EXPECT_EQ(open(0), nullptr);
    EXPECT_EQ(noticeTexts(), QStringList{QStringLiteral("Please select at least one drive!")});
}

// A medium whose last scan did not finish says so on the Scan tab and in
// the media bar (a mark and its tooltip's first line); the tab lists the
// rules its updates follow. Both are read on the worker: the window's
// thread runs no statement for them.
TEST_P(DriveInfoTest, AnIncompleteScanAndTheMediumsRulesAreShown) {
    const qint32 half = addDisk(QStringLiteral("Half"), QStringLiteral("Work"));
    const qint32 whole = addDisk(QStringLiteral("Whole"), QStringLiteral("Work"));
    MediumScanStore store(db());
    // Half gets exclude rules of its own, two patterns and two flags, and its last scan is marked
    // incomplete; Whole gets neither.
    ASSERT_TRUE(store.setExcludes(half, MediumExcludes{{"*.tmp", "cache/"}, false, true}));
    ASSERT_TRUE(store.setIncomplete(half, true));
    // The bar is refreshed after the store change so that its marks start from the stored state.
    window().refreshMediaBar();
    DriveInfo* w = open(half);
    ASSERT_NE(w, nullptr);
    DriveInfo* other = open(whole);
    ASSERT_NE(other, nullptr);
    waitForJobs();

    int windowStatements = 0;
    // From here on, each statement run on the application's main thread is counted; the reads
    // below must all go to the worker.
    setUseWatch(db(), [&] {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++windowStatements;
    });
    window().refreshIncomplete();
    w->readScanState(half);
    other->readScanState(whole);
    auto* state = w->findChild<QLabel*>(QStringLiteral("Label_ScanState"));
    // Until the worker answers, the scan-state label shows the reading text.
    EXPECT_EQ(state->text(), QStringLiteral("Reading..."));
    waitForJobs();
    // The watch is removed before the checks, so the test's own reads below are not counted.
    setUseWatch(db(), {});
    EXPECT_EQ(windowStatements, 0);

    EXPECT_EQ(w->tabs()->tabText(2), QStringLiteral("Scan"));
    EXPECT_TRUE(state->text().startsWith(QStringLiteral("Incomplete")));
    EXPECT_EQ(w->findChild<QPlainTextEdit*>(QStringLiteral("Text_ExcludeRules"))->toPlainText(),
              QStringLiteral("*.tmp\ncache/\n\nThe global rules do not apply.\nLetters match "
                             "without regard to case."));
    EXPECT_EQ(other->findChild<QLabel*>(QStringLiteral("Label_ScanState"))->text(),
              QStringLiteral("Complete"));
    EXPECT_EQ(other->findChild<QPlainTextEdit*>(QStringLiteral("Text_ExcludeRules"))->toPlainText(),
              QStringLiteral("(none of its own)\n\nThe global rules apply too."));

    NX_ExplorerBar::ExplorerBarSection* s =
        window().mediaBar()->bar()->sectionByKey(QStringLiteral("Work"));
    ASSERT_NE(s, nullptr);
    QStringList marks;
    // For each item, the italic font and the incomplete first line of the tooltip must agree. The
    // texts are sorted afterwards because no item order is assumed.
    for (int i = 0; i < s->itemCount(); ++i) {
        QToolButton* button = s->itemButton(i);
        const bool tipSays = button->toolTip().startsWith(MediaBar::kIncompleteTip);
        EXPECT_EQ(button->font().italic(), tipSays) << s->item(i).text.toStdString();
        marks << s->item(i).text + ": " +
                     (tipSays ? QStringLiteral("incomplete") : QStringLiteral("complete"));
    }
    marks.sort();
    EXPECT_EQ(marks, (QStringList{"Half: incomplete", "Whole: complete"}));
    EXPECT_TRUE(window().mediaBar()->isMarkedIncomplete(half));
    EXPECT_FALSE(window().mediaBar()->isMarkedIncomplete(whole));

    // An update that finished takes the mark away.
    ASSERT_TRUE(store.setIncomplete(half, false));
    // Refreshing after the flag is cleared must take the mark off every item of the group.
    window().refreshIncomplete();
    waitForJobs();
    EXPECT_FALSE(window().mediaBar()->isMarkedIncomplete(half));
    for (int i = 0; i < s->itemCount(); ++i)
        EXPECT_FALSE(s->itemButton(i)->toolTip().startsWith(MediaBar::kIncompleteTip));
}

// Runs each test of this fixture once for each engine.
QUORVANE_ENGINE_TEST_SUITE(DriveInfoTest);

} // namespace
