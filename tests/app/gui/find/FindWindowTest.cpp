// The find window driven on a small catalogue of each engine.
#include "SdkTestSupport.h"

#include "catalogue/Main.h"
#include "common/FieldsChooser.h"
#include "common/GridSortProxy.h"
#include "common/ReportGrid.h"
#include "engine/SchemaUpgrade.h"
#include "find/CollapsibleGroup.h"
#include "find/Find.h"
#include "find/FindCriteriaPanel.h"
#include "foundation/Helpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

using namespace QuorvaneGui;
using namespace QuorvaneSDK;

namespace {

// Runs once per database engine: upgrades the schema, then stores two media and five files that
// every test searches.
class FindWindowTest : public QuorvaneTest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skipped engine or a failed base setup leaves no database to fill, so nothing more is
        // done.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The schema must be current before Main reads or writes any table below.
        const SchemaUpgrade::Outcome outcome = SchemaUpgrade(db()).run();
        ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
        // Built before the helper calls, since addMedia and addFile work through it.
        m_main = std::make_unique<Main>(db());
        // Backup holds three files and Music two, sized 5, 300, 50, 4000 and 10 KB; the size and
        // sorting tests rely on these numbers, for example "at most 20" on Backup keeping only the
        // 5 KB report.
        m_backup = addMedia("Backup", MediaType::FixedHD);
        m_music = addMedia("Music", MediaType::CDRom);
        m_report = addFile(m_backup, "/docs/", "report 2024.txt", 5 * 1024);
        addFile(m_backup, "/docs/", "notes.txt", 300 * 1024);
        addFile(m_backup, "/", "report old.doc", 50 * 1024);
        addFile(m_music, "/albums/", "song.mp3", 4000 * 1024);
        addFile(m_music, "/albums/", "report.mp3", 10 * 1024);
    }
    // Main is built on db(), so it is released before the base teardown runs.
    void TearDown() override {
        m_main.reset();
        EngineTest::TearDown();
    }

    // set_Media reports only success, so the new id is read back by the serial number, which
    // differs for each label since it is made from it.
    qint32 addMedia(const QString& label, MediaType type) {
        Media m;
        m.Label = label;
        m.SerialNumber = "SN-" + label;
        m.EAN13 = m_main->get_EAN13(Item::Media);
        m.Type = type;
        EXPECT_TRUE(m_main->set_Media(m));
        return m_main->get_Media(m.SerialNumber, QString(), 0, false).id;
    }
    // All three dates of every file are the same noon, which lets the date tests count either all
    // five rows or none; the id comes from get_LastIDFile read right after the insert.
    qint32 addFile(qint32 media, const QString& folder, const QString& name, double size) {
        FileQuorvane f;
        f.Media.id = media;
        f.FolderName = folder;
        f.Name = name;
        f.Extension = QFileInfo(name).suffix();
        f.Size = size;
        f.DateModified = Date::fromParts(2020, 6, 1, 12, 0, 0);
        f.DateCreated = f.DateModified;
        f.DateLastAccessed = f.DateModified;
        m_main->set_Files(f);
        return m_main->get_LastIDFile();
    }

    // A find window on the catalogue (deleted when it closes).
    Find* openFind() {
        // Created with no parent; the tests hold it in a QPointer so they can see when closing has
        // deleted it.
        auto* find = new Find(*m_main);
        find->show();
        return find;
    }
    // Maps the shown ids back to names through the model's records and sorts them, so the checks
    // do not depend on the order rows are displayed in.
    static QStringList shownNames(Find* find) {
        QStringList names;
        const auto* model = find->results()->fileModel();
        for (qint32 id : find->results()->shownIds()) {
            for (const FileQuorvane& f : model->records())
                if (f.id == id)
                    names << f.Name;
        }
        names.sort();
        return names;
    }
    static bool searchAndWait(Find* find) {
        // The spy exists before the click, so a finish signalled during the click is still
        // counted; wait gives false after ten seconds.
        QSignalSpy done(find, &Find::searchFinished);
        QTest::mouseClick(find->criteria()->searchButton(), Qt::LeftButton);
        return done.wait(10000);
    }
    template <class W>
    static W* child(Find* find, const char* name) {
        // Controls are found by object name, so renaming a widget breaks these lookups.
        return find->findChild<W*>(QString::fromLatin1(name));
    }

    std::unique_ptr<Main> m_main;
    qint32 m_backup = 0;
    qint32 m_music = 0;
    qint32 m_report = 0;
};

// A new window opens only the first group, makes Search the default button, shows 200 rows and
// size 0, and leaves the date and size boxes disabled while the first radio of each option is
// checked.
TEST_P(FindWindowTest, OpensWithTheGroupsControlsAndDefaults) {
    QPointer<Find> find = openFind();
    QStringList titles;
    QList<bool> open;
    for (CollapsibleGroup* group : find->criteria()->groups()) {
        titles << group->title();
        open << group->isExpanded();
    }
    EXPECT_EQ(titles, QStringList({"Search for Files and Folders", "Date", "Size",
                                   "Advanced options", "MP3 options"}));
    EXPECT_EQ(open, QList<bool>({true, false, false, false, false}));
    QPushButton* search = child<QPushButton>(find, "CommandButton_Search");
    ASSERT_TRUE(search);
    EXPECT_EQ(search->text(), "&Search now");
    EXPECT_TRUE(search->isDefault());
    EXPECT_EQ(child<QLineEdit>(find, "Text_MaxRows")->text(), "200");
    EXPECT_EQ(child<QLineEdit>(find, "txtSize")->text(), "0");
    EXPECT_FALSE(child<QCheckBox>(find, "Check_searchCompressedFile")->isChecked());
    EXPECT_EQ(child<QCheckBox>(find, "Check_searchCompressedFile")->text(), "Compressed file");
    EXPECT_TRUE(child<QRadioButton>(find, "optModified(0)")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(find, "optSize(0)")->isChecked());
    EXPECT_FALSE(child<QComboBox>(find, "cboDateType")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(find, "txtFrom")->isEnabled());
    EXPECT_FALSE(child<QComboBox>(find, "cboSize")->isEnabled());
    // The groups open and close.
    QToolButton* dateBar = find->criteria()->groups()[1]->titleButton();
    QTest::mouseClick(dateBar, Qt::LeftButton);
    EXPECT_TRUE(find->criteria()->groups()[1]->isExpanded());
    find->close();
}

TEST_P(FindWindowTest, OnlySpecifiedDatesAndSizeEnableTheirBoxes) {
    QPointer<Find> find = openFind();
    // Every group is opened so their radios and boxes are shown before being clicked.
    for (CollapsibleGroup* group : find->criteria()->groups())
        group->setExpanded(true);
    auto* dateType = child<QComboBox>(find, "cboDateType");
    // Radio 4 is the one that enables the boxes and radio 1 one that disables them again, for
    // dates as for size.
    child<QRadioButton>(find, "optModified(4)")->click();
    EXPECT_TRUE(dateType->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(find, "txtTo")->isEnabled());
    child<QRadioButton>(find, "optModified(1)")->click();
    EXPECT_FALSE(dateType->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(find, "txtFrom")->isEnabled());
    child<QRadioButton>(find, "optSize(4)")->click();
    EXPECT_TRUE(child<QComboBox>(find, "cboSize")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(find, "txtSize")->isEnabled());
    child<QRadioButton>(find, "optSize(0)")->click();
    EXPECT_FALSE(child<QLineEdit>(find, "txtSize")->isEnabled());
    find->close();
}

// A find window of its own reads the media on its search's worker at the
// first opening of the list; a greyed entry stands for them meanwhile.
TEST_P(FindWindowTest, LookInIsFilledOnItsFirstOpening) {
    QPointer<Find> find = openFind();
    LookInCombo* lookIn = find->criteria()->lookIn();
    // Nothing is read when the window opens.
    EXPECT_EQ(lookIn->count(), 0);
    // The first opening adds a disabled placeholder at index 1 and starts reading; the read media
    // later replace it in label order, making three entries.
    lookIn->showPopup();
    lookIn->hidePopup();
    ASSERT_EQ(lookIn->count(), 2);
    EXPECT_EQ(lookIn->itemText(1), LookInCombo::kReadingText);
    auto* items = qobject_cast<QStandardItemModel*>(lookIn->model());
    ASSERT_NE(items, nullptr);
    EXPECT_FALSE(items->item(1)->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookIn->count() == 3; }, 10000));
    EXPECT_EQ(lookIn->itemText(1), "Backup");
    EXPECT_EQ(lookIn->itemText(2), "Music");
    EXPECT_FALSE(lookIn->itemIcon(2).isNull());
    // Only the first opening reads the catalogue.
    addMedia("Zeta", MediaType::Removable);
    lookIn->showPopup();
    lookIn->hidePopup();
    EXPECT_EQ(lookIn->count(), 3);
    find->close();
}

// "report" matches three names across both media; the title states the count after a leading
// space.
TEST_P(FindWindowTest, SearchFindsTheRightRowsAndNamesTheTitle) {
    QPointer<Find> find = openFind();
    child<QLineEdit>(find, "txtFileName")->setText("report");
    ASSERT_TRUE(searchAndWait(find));
    EXPECT_EQ(shownNames(find), QStringList({"report 2024.txt", "report old.doc", "report.mp3"}));
    EXPECT_EQ(find->windowTitle(), " Search Results, found 3 file(s)");
    EXPECT_FALSE(find->isSearching());

    // Narrowed to one medium and at most 20 KB.
    find->criteria()->lookIn()->setEditText("Backup");
    child<QRadioButton>(find, "optSize(4)")->click();
    child<QComboBox>(find, "cboSize")->setCurrentText("at most");
    child<QLineEdit>(find, "txtSize")->setText("20");
    ASSERT_TRUE(searchAndWait(find));
    EXPECT_EQ(shownNames(find), QStringList({"report 2024.txt"}));
    EXPECT_EQ(find->windowTitle(), " Search Results, found 1 file(s)");
    find->close();
}

TEST_P(FindWindowTest, EnterInANameBoxSearches) {
    QPointer<Find> find = openFind();
    QLineEdit* name = child<QLineEdit>(find, "txtFileName");
    name->setText("notes");
    // The spy is created before the key, since Return in the name box itself starts the search.
    QSignalSpy done(find.data(), &Find::searchFinished);
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(shownNames(find), QStringList({"notes.txt"}));
    find->close();
}

// The title no longer speaks of an earlier search's files.
TEST_P(FindWindowTest, NoMatchWarnsAndSaysSoInTheTitle) {
    // Records pop-ups instead of showing them, so the warning can be checked without a modal
    // dialog.
    QuorvaneTest::RecordingPresenter presenter;
    QPointer<Find> find = openFind();
    child<QLineEdit>(find, "txtFileName")->setText("report");
    ASSERT_TRUE(searchAndWait(find));
    EXPECT_EQ(find->windowTitle(), " Search Results, found 3 file(s)");
    child<QLineEdit>(find, "txtFileName")->setText("nothing-like-this");
    ASSERT_TRUE(searchAndWait(find));
    EXPECT_EQ(find->results()->rowsShown(), 0);
    EXPECT_EQ(find->windowTitle(), " Search Results, no file found");
    ASSERT_FALSE(presenter.popUps.isEmpty());
    EXPECT_EQ(presenter.popUps.last().text, "No files match your criteria!");
    EXPECT_EQ(presenter.popUps.last().kind, MessageType::Warning);
    find->close();
}

// A list cut at "Max records" says so; one that holds every match does not.
TEST_P(FindWindowTest, AListCutAtMaxRecordsSaysSo) {
    // With 2 allowed and 3 matching, the title says more exist; with 3 allowed it reports the
    // plain count, so a list filled exactly to the limit is not called cut.
    QPointer<Find> find = openFind();
    child<QLineEdit>(find, "txtFileName")->setText("report");
    child<QLineEdit>(find, "Text_MaxRows")->setText("2");
    ASSERT_TRUE(searchAndWait(find));
    EXPECT_EQ(find->results()->rowsShown(), 2);
    EXPECT_EQ(find->windowTitle(),
              " Search Results, found more than 2 file(s): the first 2 shown (see Max records)");
    child<QLineEdit>(find, "Text_MaxRows")->setText("3");
    ASSERT_TRUE(searchAndWait(find));
    EXPECT_EQ(find->results()->rowsShown(), 3);
    EXPECT_EQ(find->windowTitle(), " Search Results, found 3 file(s)");
    find->close();
}

// "Look in" takes a label as the command line does; one that names no
// medium searches nothing, and the notice names a label that differs only
// in letter case.
TEST_P(FindWindowTest, LookInWithAnUnknownLabelSearchesNothingAndSaysSo) {
    QuorvaneTest::RecordingPresenter presenter;
    QPointer<Find> find = openFind();
    child<QLineEdit>(find, "txtFileName")->setText("report");
    // Label matching is case-sensitive: "backup" names no medium, and the notice offers the label
    // differing only in case, while "Nowhere" gets no suggestion.
    find->criteria()->lookIn()->setEditText("backup");
    ASSERT_TRUE(searchAndWait(find));
    EXPECT_EQ(find->results()->rowsShown(), 0);
    EXPECT_EQ(find->windowTitle(), " Search Results, no medium labelled \"backup\"");
    ASSERT_FALSE(presenter.popUps.isEmpty());
    EXPECT_EQ(presenter.popUps.last().text,
              "No medium is labelled \"backup\" (did you mean \"Backup\"?): nothing was searched.");
    find->criteria()->lookIn()->setEditText("Nowhere");
    ASSERT_TRUE(searchAndWait(find));
    EXPECT_EQ(presenter.popUps.last().text,
              "No medium is labelled \"Nowhere\": nothing was searched.");
    find->criteria()->lookIn()->setEditText("Backup");
    ASSERT_TRUE(searchAndWait(find));
    EXPECT_EQ(shownNames(find), QStringList({"report 2024.txt", "report old.doc"}));
    find->close();
}

// Rows of one name are told apart by their folder, shown by default here
// (not in the main window's list, whose rows share one folder).
TEST_P(FindWindowTest, ResultsShowTheirFolderByDefault) {
    // Any saved layout for this grid is removed before and after, so the default column choice is
    // what is tested and later tests start from it.
    const QString path = ReportGrid(GridKind::Files).layoutFilePath("Find.ReportControl_Files");
    QFile::remove(path);
    QPointer<Find> find = openFind();
    ReportGrid* grid = find->results();
    const int folder = grid->recordModel()->columnOf(ColumnId::Folder);
    ASSERT_GE(folder, 0);
    EXPECT_TRUE(grid->isColumnShown(folder));
    // A files grid built without the window's layout keeps the folder column hidden.
    EXPECT_FALSE(ReportGrid(GridKind::Files).isColumnShown(folder));
    child<QLineEdit>(find, "txtFileName")->setText("2024");
    ASSERT_TRUE(searchAndWait(find));
    // "2024" matches only the report stored in /docs/.
    EXPECT_EQ(grid->model()->index(0, folder).data().toString(), "/docs/");
    find->close();
    QFile::remove(path);
}

// Dates typed as the user's locale writes them, month first in en_US, a
// "To" without a time taking in the whole day; the line beside each box
// says what was understood.
TEST_P(FindWindowTest, SpecifiedDatesAreReadAsTheLocaleWritesThem) {
    // The previous default locale is kept and restored at the end, since setDefault changes it for
    // the whole process.
    const QLocale saved;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    QPointer<Find> find = openFind();
    child<QRadioButton>(find, "optModified(4)")->click();
    auto* from = child<QLineEdit>(find, "txtFrom");
    auto* to = child<QLineEdit>(find, "txtTo");
    // Sets both boxes, searches and returns the rows shown, so each line below checks one range.
    const auto search = [&](const char* first, const char* last) {
        from->setText(first);
        to->setText(last);
        EXPECT_TRUE(searchAndWait(find));
        return find->results()->rowsShown();
    };
    // Every file was modified on 1 June 2020 at noon.
    EXPECT_EQ(search("1/1/2020", "1/6/2020"), 0); // January 1 to January 6
    // Two-digit years read as 2020, so the range spans the whole year and all five files.
    EXPECT_EQ(search("1/1/20", "12/31/20"), 5);
    // The same day in both boxes still finds the noon files, because the To date covers that whole
    // day.
    EXPECT_EQ(search("6/1/2020", "6/1/2020"), 5);
    // From 12:30 lies after the noon stamps and the empty To leaves the range open, so nothing
    // matches.
    EXPECT_EQ(search("6/1/2020 12:30", ""), 0);
    EXPECT_EQ(child<QLabel>(find, "Label_FromUnderstood")->text(), "Monday, June 1, 2020 12:30 PM");
    to->setText("6/1/20");
    EXPECT_EQ(child<QLabel>(find, "Label_ToUnderstood")->text(),
              "Monday, June 1, 2020 (the whole day)");
    to->setText("later");
    EXPECT_EQ(child<QLabel>(find, "Label_ToUnderstood")->text(), "not a date");
    find->close();
    QLocale::setDefault(saved);
}

TEST_P(FindWindowTest, TwoWindowsKeepTheirOwnResults) {
    QPointer<Find> first = openFind();
    QPointer<Find> second = openFind();
    child<QLineEdit>(first, "txtFileName")->setText("notes");
    child<QLineEdit>(second, "txtFileName")->setText("mp3");
    // Each window gets its own spy, so one window's finish cannot satisfy the other's wait.
    QSignalSpy firstDone(first.data(), &Find::searchFinished);
    QSignalSpy secondDone(second.data(), &Find::searchFinished);
    first->searchNow();
    second->searchNow();
    // The search may already have finished before the spy is waited on, so a signal already
    // counted is accepted.
    ASSERT_TRUE(firstDone.count() > 0 || firstDone.wait(10000));
    ASSERT_TRUE(secondDone.count() > 0 || secondDone.wait(10000));
    EXPECT_EQ(shownNames(first), QStringList({"notes.txt"}));
    EXPECT_EQ(shownNames(second), QStringList({"report.mp3", "song.mp3"}));
    first->close();
    // Closing the first window leaves the second one's rows untouched.
    EXPECT_EQ(shownNames(second), QStringList({"report.mp3", "song.mp3"}));
    second->close();
}

TEST_P(FindWindowTest, TheNewestSearchWins) {
    QPointer<Find> find = openFind();
    QSignalSpy done(find.data(), &Find::searchFinished);
    FindForm older;
    older.fileName = "report";
    FindForm newer;
    newer.fileName = "song";
    const Date now = Date::now();
    // Five older requests start back to back before the newer one; startSearch returns without
    // waiting.
    for (int i = 0; i < 5; ++i)
        find->startSearch(buildFindRequest(older, now));
    find->startSearch(buildFindRequest(newer, now));
    EXPECT_TRUE(find->isSearching()); // the window did not wait for the search
    ASSERT_TRUE(done.wait(10000));
    // The extra pause gives any late older result time to arrive, so a count of exactly one shows
    // the older five were dropped; the signal's argument is the newest search's one match.
    QTest::qWait(200);
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(done.first().first().toInt(), 1);
    EXPECT_EQ(shownNames(find), QStringList({"song.mp3"}));
    find->close();
}

TEST_P(FindWindowTest, ClosingWhileASearchRunsDropsItsResult) {
    QPointer<Find> find = openFind();
    QSignalSpy done(find.data(), &Find::searchFinished);
    FindForm all;
    // "0" reads as 0 rows, per the row-limit cases of the criteria tests.
    all.maxRows = "0";
    find->startSearch(buildFindRequest(all, Date::now()));
    find->close();
    // Processing the deferred deletions deletes the closed window, so the pause after it proves a
    // late result emits nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(find.isNull());
    QTest::qWait(100); // a result arriving now has no window to reach
    EXPECT_EQ(done.count(), 0);
}

TEST_P(FindWindowTest, DoubleClickChoosesTheFileAndCloses) {
    QPointer<Find> find = openFind();
    child<QLineEdit>(find, "txtFileName")->setText("2024");
    ASSERT_TRUE(searchAndWait(find));
    ASSERT_EQ(find->results()->rowsShown(), 1);
    QSignalSpy chosen(find.data(), &Find::fileChosen);
    ReportGrid* grid = find->results();
    // The centre of the first row's first cell is both clicked and double-clicked.
    const QRect cell = grid->visualRect(grid->model()->index(0, 0));
    // A view takes a double click only after the press of its first click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The file is read again on the window's worker.
    ASSERT_TRUE(chosen.count() > 0 || chosen.wait(10000));
    ASSERT_EQ(chosen.count(), 1);
    // The signal carries the medium, the path made of its label and the file's folder, and the
    // file id.
    const auto media = chosen.first().at(0).value<Media>();
    EXPECT_EQ(media.id, m_backup);
    EXPECT_EQ(media.Label, "Backup");
    EXPECT_EQ(chosen.first().at(1).toString(), "/Backup/docs/");
    EXPECT_EQ(chosen.first().at(2).toInt(), m_report);
    ASSERT_FALSE(find.isNull());
    // The window is hidden at once and deleted only once the deferred deletions are processed.
    EXPECT_FALSE(find->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(find.isNull()); // closed and deleted
}

// The results sorted away from the window's thread (every list, however
// short), asked before the search ran: they come in that order, and a
// double click chooses the file of the row clicked.
TEST_P(FindWindowTest, ResultsSortedOnThePoolChooseTheRowClicked) {
    QPointer<Find> find = openFind();
    ReportGrid* grid = find->results();
    // A threshold of 0 sends every list, however short, to be sorted on the thread pool.
    grid->sortProxy()->setBackgroundFrom(0);
    // The sort is asked for before the search runs, so the results must arrive already in that
    // order.
    grid->sortByColumn(grid->recordModel()->columnOf(ColumnId::Size), Qt::DescendingOrder);
    child<QLineEdit>(find, "txtFileName")->setText("report");
    ASSERT_TRUE(searchAndWait(find));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->isSorting(); }, 10000));
    QStringList order;
    for (int row = 0; row < grid->rowsShown(); ++row)
        order << grid->model()->index(row, 0).data().toString();
    // The three reports by size, largest first: 50, 10 and 5 KB.
    EXPECT_EQ(order, (QStringList{"report old.doc", "report.mp3", "report 2024.txt"}));

    QSignalSpy chosen(find.data(), &Find::fileChosen);
    // Row 2 holds the 5 KB report, so m_report arriving proves the click was mapped through the
    // sort to the right file.
    const QRect cell = grid->visualRect(grid->model()->index(2, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_TRUE(chosen.count() > 0 || chosen.wait(10000));
    EXPECT_EQ(chosen.first().at(2).toInt(), m_report);
}

TEST_P(FindWindowTest, ChooseColumnsMenuAndLayoutSavedUnderTheWindowsName) {
    QPointer<Find> find = openFind();
    EXPECT_EQ(find->chooseColumnsAction()->text(), "Scegli colonne");
    find->chooseColumnsAction()->trigger();
    ASSERT_TRUE(FieldsChooser::current());
    EXPECT_EQ(FieldsChooser::current()->grid(), find->results());
    const QString path = find->results()->layoutFilePath();
    // The layout file is named after the window and its grid, which is what lets a reopened window
    // find it.
    EXPECT_TRUE(path.endsWith("/Find.ReportControl_Files.xml")) << path.toStdString();
    QFile::remove(path);
    find->results()->setColumnShown(1, false);
    find->close();
    // Closing the window writes the layout, and the next window reads the hidden column back from
    // it.
    EXPECT_TRUE(QFileInfo::exists(path));
    QPointer<Find> again = openFind();
    EXPECT_FALSE(again->results()->isColumnShown(1));
    again->close();
    QFile::remove(path);
}

TEST_P(FindWindowTest, ScreenshotWithResults) {
    const QString folder = qEnvironmentVariable("QUORVANE_GUI_SHOTS");
    // Screenshots are taken only when a folder is named and the engine is not PostgreSQL.
    if (folder.isEmpty() || isPostgres())
        GTEST_SKIP() << "QUORVANE_GUI_SHOTS is not set";
    QPointer<Find> find = openFind();
    child<QLineEdit>(find, "txtFileName")->setText("r");
    find->criteria()->groups()[1]->setExpanded(true);
    ASSERT_TRUE(searchAndWait(find));
    QDir().mkpath(folder);
    // Pending events are handled first so the results are laid out before the window is grabbed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(find->grab().save(QDir(folder).filePath("find-results.png")));
    find->close();
}

// Instantiates the parameterised tests above for the engines the suite runs on.
QUORVANE_ENGINE_TEST_SUITE(FindWindowTest);

} // namespace
