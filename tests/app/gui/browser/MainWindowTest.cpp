// The main window: caption, deleting and renaming media and files with
// their questions answered both ways, the selection summary, an archive's
// entries, and leaving the program.

#include "BrowserFixture.h"

#include "ExplorerBar.h"
#include "FolderTree.h"
#include "FolderTreeModel.h"
#include "MediaBar.h"
#include "StatusPanel.h"
#include "catalogue/Main.h"
#include "common/RecordTableModel.h"
#include "common/ReportGrid.h"

#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace QuorvaneGui;

namespace QuorvaneTest {

namespace {

// Flattens a menu into one list that a test can compare whole: separators are skipped and each
// disabled action gets " (off)" after its text, so a disabled "Open" reads "Open (off)" and an
// enabled one reads "Open".
QStringList entriesOf(QMenu* menu) {
    QStringList entries;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            entries << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
    return entries;
}

} // namespace

// Adds helpers to the browser fixture for opening the sample medium's deepest folder, choosing
// rows in the file list and counting the media shown in the bar.
class MainWindowTest : public BrowserTest {
protected:
    // Opens "docs/letters" of the sample medium by its tree key, built as "/" + label + stored
    // folder. For the label "Disc" the key is "/Disc/docs/letters/". The wait lets the file list
    // be filled before the test reads it.
    void openLetters(qint32 id) {
        const QuorvaneSDK::Media m = main().get_Media(QString(), QString(), id, false);
        ASSERT_TRUE(window().select_Folder(m, QLatin1Char('/') + m.Label + "/docs/letters/"));
        waitForJobs();
    }
    // Selects whole rows of the file list, replacing any earlier selection, and makes the first
    // row given the current one. Callers pass at least one row because the first element of the
    // list is read.
    void selectRows(std::initializer_list<int> rows) {
        QTableView* view = window().fileGrid();
        view->clearSelection();
        for (int r : rows)
            view->selectionModel()->select(view->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current index without adding to or taking from the selection, so the
        // rows chosen above stay exactly as they are.
        view->selectionModel()->setCurrentIndex(view->model()->index(*rows.begin(), 0),
                                                QItemSelectionModel::NoUpdate);
        // The entries of the row chosen are read on the worker.
        waitForJobs();
    }
    // Counts only the items of sections tagged as media groups, so task sections such as "Main"
    // never add to the number of media shown.
    int mediaItems() {
        int n = 0;
        NX_ExplorerBar::ExplorerBar* bar = window().mediaBar()->bar();
        for (int i = 0; i < bar->sectionCount(); ++i)
            if (bar->section(i)->tag() == QLatin1String(MediaBar::kGroupTag))
                n += bar->section(i)->itemCount();
        return n;
    }
};

// Without any stored size the caption holds only the version and the address. Once a 5000000-byte
// file is stored, UpdateCaption puts the formatted total in between, and the title is read only
// after pending jobs end.
TEST_P(MainWindowTest, CaptionGivesTheVersionAndTheSizeStoredWhenThereIsOne) {
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Quorvane 1.2.3 - https://quorvane.org"));
    const qint32 id = addMedia(QStringLiteral("Disc"));
    addFile(id, QStringLiteral("/"), QStringLiteral("big.bin"), 5000000);
    window().UpdateCaption();
    waitForJobs();
    // The expected size comes from the catalogue's own formatting rather than a fixed text, so
    // only the caption's layout is under test.
    const QString stored = main().get_QuorvaneTotalCapacity().Formatted;
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Quorvane 1.2.3 ") + stored +
                                          QStringLiteral(" stored - https://quorvane.org"));
}

// The asker pops queued answers in order, so one false answers the single question with No. The
// medium, its bar item and the medium shown must all remain.
TEST_P(MainWindowTest, DeletingAMediumAsksAndNoKeepsIt) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    window().PopulateFirstLevelDirsFiles(id);
    waitForJobs();
    // The recorded question joins its caption and its text with a bar.
    asker.yesNo = {false};
    window().deleteMedium(id);
    waitForJobs();
    EXPECT_EQ(asker.questions,
              QStringList{QStringLiteral("Quorvane|Delete the disc Disc with all related files?")});
    EXPECT_EQ(main().get_Media(QString(), QString(), id, false).id, id);
    EXPECT_EQ(mediaItems(), 1);
    EXPECT_EQ(window().currentMedium().id, id);
}

// A second sample medium proves the delete reaches only the chosen one. Once the current medium is
// gone, the tree, the file list and the archive entries must all be empty and no medium is
// current.
TEST_P(MainWindowTest, DeletingTheCurrentMediumEmptiesTreeAndLists) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    const qint32 other = addSampleMedium(QStringLiteral("Other"), QStringLiteral("G"));
    window().PopulateFirstLevelDirsFiles(id);
    waitForJobs();
    ASSERT_EQ(window().fileModel()->rowCount(), 1);
    asker.yesNo = {true};
    window().deleteMedium(id);
    waitForJobs();
    EXPECT_EQ(main().get_Media(QString(), QString(), id, false).id, 0);
    EXPECT_EQ(fileCount(id), 0);
    // A sample medium holds three files, so the other medium still counting three shows that none
    // of its rows were touched.
    EXPECT_EQ(fileCount(other), 3);
    EXPECT_EQ(mediaItems(), 1);
    EXPECT_EQ(window().currentMedium().id, 0);
    EXPECT_EQ(window().folderTree()->model()->rowCount(), 0);
    EXPECT_EQ(window().fileModel()->rowCount(), 0);
    EXPECT_EQ(window().containedModel()->rowCount(), 0);
}

// An id of 0 means no medium is chosen, so a warning pop-up comes instead of a question and
// nothing is asked.
TEST_P(MainWindowTest, DeleteWithoutAMediumWarns) {
    window().deleteMedium(0);
    ASSERT_EQ(presenter.popUps.size(), 1);
    EXPECT_EQ(presenter.popUps.first().text,
              QStringLiteral("Please select at least one catalog to be deleted!"));
    EXPECT_EQ(presenter.popUps.first().kind, QuorvaneSDK::MessageType::Warning);
    EXPECT_TRUE(asker.questions.isEmpty());
}

// The typed label is trimmed before it is stored, so "  New label  " is stored as "New label". The
// prompt records its caption, its text and the current label as the default, joined by bars.
TEST_P(MainWindowTest, RenamingAMediumStoresTheTrimmedLabelAndRenamesItsItem) {
    const qint32 id = addMedia(QStringLiteral("Old"), QString(), QStringLiteral("G"));
    asker.texts = {QStringLiteral("  New label  ")};
    window().renameMedium(id);
    waitForJobs();
    EXPECT_EQ(asker.prompts, QStringList{QStringLiteral("Media label change|Type new label|Old")});
    EXPECT_EQ(main().get_Media(QString(), QString(), id, false).Label, QStringLiteral("New label"));
    EXPECT_EQ(window().mediaBar()->bar()->sectionByKey(QStringLiteral("G"))->item(0).text,
              QStringLiteral("New label"));
}

// Three renames with three answers: "  Same " trims to the unchanged label, nullopt cancels, and
// blanks only trim to nothing. Each one is asked, as the three prompts show, and none of them
// changes the stored label.
TEST_P(MainWindowTest, RenamingAMediumToItsLabelWithBlanksOrCancellingChangesNothing) {
    const qint32 id = addMedia(QStringLiteral("Same"), QString(), QStringLiteral("G"));
    asker.texts = {QStringLiteral("  Same "), std::nullopt, QStringLiteral("   ")};
    window().renameMedium(id);
    waitForJobs();
    window().renameMedium(id);
    waitForJobs();
    window().renameMedium(id);
    waitForJobs();
    EXPECT_EQ(asker.prompts.size(), 3);
    EXPECT_EQ(main().get_Media(QString(), QString(), id, false).Label, QStringLiteral("Same"));
}

// Two media sharing the serial placeholder must be told apart by id, so renaming one neither
// touches the other nor adds or drops a row.
TEST_P(MainWindowTest, RenamingAMediumWithoutSerialNumberRenamesThatMediumOnly) {
    // Both share the serial placeholder: their keys come by label.
    addMedia(QStringLiteral("NoSerial"), QStringLiteral("[noserialnumber]"), QStringLiteral("G"));
    addMedia(QStringLiteral("Other"), QStringLiteral("[noserialnumber]"), QStringLiteral("G"));
    const qint32 id = main().get_Media(QString(), QStringLiteral("NoSerial"), 0, false).id;
    const qint32 other = main().get_Media(QString(), QStringLiteral("Other"), 0, false).id;
    ASSERT_NE(id, other);
    asker.texts = {QStringLiteral("Renamed")};
    window().renameMedium(id);
    waitForJobs();
    // The Media table still holds exactly the two rows, so the rename updated a row in place and
    // made no new one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Media")), 2);
    EXPECT_EQ(main().get_Media(QString(), QString(), id, false).Label, QStringLiteral("Renamed"));
    EXPECT_EQ(main().get_Media(QString(), QString(), other, false).Label, QStringLiteral("Other"));
    EXPECT_TRUE(presenter.popUps.isEmpty());
}

// The letters folder lists two files. The first answer (No) leaves all three files of the medium.
// The second deletes only row 1, so three becomes two, and "one.txt" is what remains in the list.
TEST_P(MainWindowTest, DeletingSelectedFilesAsksWithTheCount) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    openLetters(id);
    selectRows({0, 1});
    asker.yesNo = {false};
    window().deleteSelectedFiles();
    waitForJobs();
    EXPECT_EQ(asker.questions, QStringList{QStringLiteral("Quorvane|Delete selected 2 file(s)?")});
    EXPECT_EQ(fileCount(id), 3);

    selectRows({1});
    asker.yesNo = {true};
    window().deleteSelectedFiles();
    waitForJobs();
    EXPECT_EQ(fileCount(id), 2);
    // The view is read again, in the folder the user was in.
    EXPECT_EQ(window().folderTree()->currentKey(), QStringLiteral("/Disc/docs/letters"));
    ASSERT_EQ(window().fileModel()->rowCount(), 1);
    EXPECT_EQ(window().fileModel()->record(0).Name, QStringLiteral("one.txt"));
}

// The question counts the two rows shown, not the one row selected. The answers are No and then
// Yes, so only the second call deletes, and 3 - 2 leaves a.txt of the root.
TEST_P(MainWindowTest, DeletingAllFilesOfTheViewAsksWithTheRowsShown) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    openLetters(id);
    selectRows({0});
    asker.yesNo = {false, true};
    window().deleteAllFiles();
    waitForJobs();
    EXPECT_EQ(fileCount(id), 3);
    window().deleteAllFiles();
    waitForJobs();
    EXPECT_EQ(asker.questions,
              (QStringList{QStringLiteral("Quorvane|Delete all 2 file(s) in the current view?"),
                           QStringLiteral("Quorvane|Delete all 2 file(s) in the current view?")}));
    EXPECT_EQ(fileCount(id), 1);
    EXPECT_EQ(window().fileModel()->rowCount(), 0);
}

// The first prompt is cancelled with nullopt and the name stays "one.txt". The second stores
// "renamed.txt" in the catalogue and also updates the row shown, without the folder being read
// again.
TEST_P(MainWindowTest, RenamingAFileAsksAndStoresTheNewName) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    openLetters(id);
    selectRows({0});
    const qint32 fileId = window().fileModel()->record(0).id;
    asker.texts = {std::nullopt, QStringLiteral("renamed.txt")};
    window().renameFocusedFile();
    waitForJobs();
    EXPECT_EQ(main().get_File(fileId).Name, QStringLiteral("one.txt"));
    window().renameFocusedFile();
    waitForJobs();
    EXPECT_EQ(asker.prompts.last(),
              QStringLiteral("Renaming file|Type here the new name for selected file|one.txt"));
    EXPECT_EQ(main().get_File(fileId).Name, QStringLiteral("renamed.txt"));
    EXPECT_EQ(window().fileModel()->record(0).Name, QStringLiteral("renamed.txt"));
}

// The Name column is looked up by its id because its position depends on the grid's layout.
// setData returns true, and the catalogue holds the new name once the jobs end.
TEST_P(MainWindowTest, EditingTheNameCellRenamesTheFile) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    openLetters(id);
    const qint32 fileId = window().fileModel()->record(0).id;
    FileTableModel* model = window().fileModel();
    const int name = model->columnOf(ColumnId::Name);
    ASSERT_TRUE(model->setData(model->index(0, name), QStringLiteral("edited.txt"), Qt::EditRole));
    waitForJobs();
    EXPECT_EQ(main().get_File(fileId).Name, QStringLiteral("edited.txt"));
}

// The archive pack.zip (2048 bytes, two entries) sits beside plain.txt (1024 bytes). Each
// selection changes the count text in panel 0, the total size in panel 1 and the caption of the
// second tab.
TEST_P(MainWindowTest, SelectionSummaryAndTheEntriesOfAnArchive) {
    const qint32 id = addMedia(QStringLiteral("Disc"), QString(), QStringLiteral("G"));
    addFolderRow(id, QStringLiteral("/"));
    const qint32 zip = addFile(id, QStringLiteral("/"), QStringLiteral("pack.zip"), 2048);
    addFile(id, QStringLiteral("/"), QStringLiteral("plain.txt"), 1024);
    addEntry(zip, QStringLiteral("inner1.txt"));
    addEntry(zip, QStringLiteral("inner2.txt"));
    window().PopulateFirstLevelDirsFiles(id);
    waitForJobs();
    ASSERT_EQ(window().fileModel()->rowCount(), 2);

    selectRows({0});
    EXPECT_EQ(window().panel(0)->text(),
              QStringLiteral("1 object selected and 2 compressed file(s)"));
    EXPECT_FALSE(window().panel(0)->hasPicture());
    EXPECT_EQ(window().panel(1)->text(), main().FormatSize(2048).Formatted);
    // Choosing an archive fills the second tab's caption but keeps the file list as the tab shown.
    EXPECT_EQ(window().tabs()->currentIndex(), 0);
    EXPECT_EQ(window().tabs()->tabText(1), QStringLiteral("Compressed files in \"/pack.zip\": 2"));

    // With both rows selected, panel 1 sums their sizes: 2048 + 1024 = 3072.
    selectRows({0, 1});
    EXPECT_EQ(window().panel(0)->text(),
              QStringLiteral("2 objects selected and 2 compressed file(s)"));
    EXPECT_TRUE(window().panel(0)->hasPicture());
    EXPECT_EQ(window().panel(1)->text(), main().FormatSize(3072).Formatted);

    selectRows({1});
    EXPECT_EQ(window().panel(0)->text(), QStringLiteral("1 object selected"));
    EXPECT_EQ(window().tabs()->tabText(1), QStringLiteral("No compressed files in \"/plain.txt\""));

    // With no row selected, the summary in panel 0 is empty.
    window().fileGrid()->clearSelection();
    EXPECT_EQ(window().panel(0)->text(), QString());

    // A double click on the archive shows its entries on the second tab.
    QTableView* view = window().fileGrid();
    // The signal is emitted directly instead of simulating a double click, so no visible window or
    // cell geometry is needed to open the archive.
    emit view->doubleClicked(view->model()->index(0, 0));
    waitForJobs();
    EXPECT_EQ(window().tabs()->currentIndex(), 1);
    EXPECT_EQ(window().containedModel()->rowCount(), 2);
}

// Another folder or medium opened: nothing of the archive chosen before
// stays in the status bar or on the second tab.
TEST_P(MainWindowTest, OpeningAnotherFolderOrMediumLeavesNoStaleArchiveTexts) {
    // Choosing the archive fills panel 1 and the entries list. After that, opening either another
    // folder or another medium must reset both panels, the entries and the tab caption to its bare
    // text.
    const qint32 id = addMedia(QStringLiteral("Disc"), QString(), QStringLiteral("G"));
    addFolderRow(id, QStringLiteral("/"));
    const qint32 zip = addFile(id, QStringLiteral("/"), QStringLiteral("pack.zip"), 2048);
    addEntry(zip, QStringLiteral("inner.txt"));
    addFolderRow(id, QStringLiteral("/sub/"));
    addFile(id, QStringLiteral("/sub/"), QStringLiteral("plain.txt"), 10);
    const qint32 other = addSampleMedium(QStringLiteral("Other"), QStringLiteral("G"));
    const QuorvaneSDK::Media m = main().get_Media(QString(), QString(), id, false);
    const auto chooseTheArchive = [&] {
        window().PopulateFirstLevelDirsFiles(id);
        waitForJobs();
        selectRows({0});
        ASSERT_EQ(window().panel(1)->text(), main().FormatSize(2048).Formatted);
        ASSERT_EQ(window().containedModel()->rowCount(), 1);
    };
    const auto nothingStale = [&] {
        EXPECT_EQ(window().panel(0)->text(), QString());
        EXPECT_EQ(window().panel(1)->text(), QString());
        EXPECT_EQ(window().containedModel()->rowCount(), 0);
        EXPECT_EQ(window().tabs()->tabText(1), QStringLiteral("Compressed files"));
    };
    chooseTheArchive();
    ASSERT_TRUE(window().select_Folder(m, QStringLiteral("/Disc/sub/")));
    waitForJobs();
    nothingStale();
    chooseTheArchive();
    window().PopulateFirstLevelDirsFiles(other);
    waitForJobs();
    nothingStale();
}

// A renamed medium shows its new label everywhere: the tree's root and
// keys, the tab's caption, the Media column, in the folder the user was in.
TEST_P(MainWindowTest, RenamingTheMediumShownShowsTheNewLabelEverywhere) {
    // After a rename the open folder stays open under its new key, "/New/docs/letters", and every
    // place that showed "Old" is read again.
    const qint32 id = addSampleMedium(QStringLiteral("Old"), QStringLiteral("G"));
    openLetters(id);
    asker.texts = {QStringLiteral("New")};
    window().renameMedium(id);
    waitForJobs();
    FolderTreeModel* tree = window().folderTree()->model();
    EXPECT_EQ(tree->data(tree->rootIndex()).toString(), QStringLiteral("New"));
    EXPECT_EQ(window().folderTree()->currentKey(), QStringLiteral("/New/docs/letters"));
    EXPECT_EQ(window().tabs()->tabText(0), QStringLiteral("Files in \"/New/docs/letters\": 2"));
    ASSERT_EQ(window().fileModel()->rowCount(), 2);
    EXPECT_EQ(window().fileModel()->record(0).Media.Label, QStringLiteral("New"));
    EXPECT_EQ(window().panel(3)->text(), QStringLiteral("New"));
    EXPECT_EQ(window().currentMedium().Label, QStringLiteral("New"));
}

// The archive's path on the tab starts at the tree's root, not the volume's root. That is why
// pack.zip reads "/2024/pack.zip" and top.zip reads "/top.zip".
TEST_P(MainWindowTest, AnArchivesTabNamesItAsTheTreeShowsIt) {
    // A medium scanned from a folder: the tree's root stands for that folder.
    const qint32 id = addMedia(QStringLiteral("Photos"), QString(), QStringLiteral("G"));
    addFolderRow(id, QStringLiteral("/home/ann/photos/"));
    addFile(id, QStringLiteral("/home/ann/photos/"), QStringLiteral("top.zip"), 10);
    addFolderRow(id, QStringLiteral("/home/ann/photos/2024/"));
    const qint32 zip =
        addFile(id, QStringLiteral("/home/ann/photos/2024/"), QStringLiteral("pack.zip"), 2048);
    addEntry(zip, QStringLiteral("inner.txt"));
    const QuorvaneSDK::Media m = main().get_Media(QString(), QString(), id, false);

    window().PopulateFirstLevelDirsFiles(id);
    waitForJobs();
    selectRows({0});
    EXPECT_EQ(window().tabs()->tabText(1), QStringLiteral("No compressed files in \"/top.zip\""));

    // A folder key is "/" + label + stored folder, here "/Photos" followed by
    // "/home/ann/photos/2024/".
    ASSERT_TRUE(window().select_Folder(m, QStringLiteral("/Photos/home/ann/photos/2024/")));
    waitForJobs();
    selectRows({0});
    EXPECT_EQ(window().tabs()->tabText(1),
              QStringLiteral("Compressed files in \"/2024/pack.zip\": 1"));
    ASSERT_EQ(window().containedModel()->rowCount(), 1);
    // Each entry names its archive and medium.
    const QuorvaneSDK::FileQuorvaneCompressed& entry = window().containedModel()->record(0);
    EXPECT_EQ(entry.Name, QStringLiteral("inner.txt"));
    EXPECT_EQ(entry.ParentFile.id, zip);
    EXPECT_EQ(entry.ParentFile.Name, QStringLiteral("pack.zip"));
    EXPECT_EQ(entry.Media.Label, QStringLiteral("Photos"));

    // Opened by key while another folder is listed reads the same.
    window().PopulateFirstLevelDirsFiles(id);
    waitForJobs();
    selectRows({0}); // top.zip
    window().showContainedFiles(zip, true);
    waitForJobs();
    EXPECT_EQ(window().tabs()->tabText(1),
              QStringLiteral("Compressed files in \"/2024/pack.zip\": 1"));
    EXPECT_EQ(window().tabs()->currentIndex(), 1);
}

// With no row selected, only the entries that need no file are enabled: Add new disk, Search,
// Print and Choice columns.
TEST_P(MainWindowTest, TheFileMenuEnablesItsEntriesBySelection) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    openLetters(id);
    window().fileGrid()->clearSelection();
    QMenu* none = window().buildFileMenu();
    EXPECT_EQ(entriesOf(none),
              (QStringList{"Open (off)", "Show in folder (off)", "Copy path (off)",
                           "Open Contained files (off)", "Delete (off)", "Delete all (off)",
                           "Rename (off)", "Add new disk", "Search", "Print", "Properties (off)",
                           "Choice columns"}));
    // The real file's entries are for one row.
    selectRows({0, 1});
    // Two rows enable Delete and Delete all, but Open, Show in folder, Copy path, Rename and
    // Properties stay off because they act on a single row.
    EXPECT_EQ(
        entriesOf(window().buildFileMenu()),
        (QStringList{"Open (off)", "Show in folder (off)", "Copy path (off)",
                     "Open Contained files (off)", "Delete", "Delete all", "Rename (off)",
                     "Add new disk", "Search", "Print", "Properties (off)", "Choice columns"}));
    // One row enables the entries that act on a single real file.
    selectRows({0});
    EXPECT_EQ(entriesOf(window().buildFileMenu()).mid(0, 3),
              (QStringList{"Open", "Show in folder", "Copy path"}));
    // The entries menu is all off apart from Choice columns, since no archive entry is chosen.
    EXPECT_EQ(entriesOf(window().buildContainedMenu()),
              (QStringList{"Open (off)", "Show the archive in its folder (off)", "Properties (off)",
                           "Choice columns"}));
    // In the medium menu each entry names the medium, and Verify is the only one disabled.
    QMenu* medium = window().buildMediumMenu(id);
    EXPECT_EQ(entriesOf(medium),
              (QStringList{"Delete the disk Disc", "Print Disc", "Show properties for Disc",
                           "Rename", "Statistics of Disc", "Compute checksums of Disc",
                           "Verify Disc (off)", "Compare Disc with", "About Quorvane"}));
}

// Answering No keeps the window visible and sends no exitRequested, and no settings are saved. A
// notice pop-up is still shown before the question.
TEST_P(MainWindowTest, ClosingTheWindowAsksAndNoKeepsItOpen) {
    window().show();
    QSignalSpy exits(&window(), &MainWindow::exitRequested);
    asker.yesNo = {false};
    window().close();
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(exits.count(), 0);
    EXPECT_EQ(settingsSaved, 0);
    ASSERT_EQ(presenter.popUps.size(), 1);
    EXPECT_EQ(presenter.popUps.first().text, QStringLiteral("Quorvane is going to be closed :-("));
    EXPECT_EQ(asker.questions,
              QStringList{QStringLiteral(
                  "Request to leave Quorvane|Do you really want to exit from Quorvane?")});
}

// Clicking the Games header makes it the group chosen last. The save hook is replaced so the saved
// setup can be checked, and the group is stored with a leading space, as " Games".
TEST_P(MainWindowTest, ClosingTheWindowAndAnsweringYesSavesTheSettingsAndEnds) {
    addMedia(QStringLiteral("A"), QString(), QStringLiteral("Games"));
    window().show();
    NX_ExplorerBar::ExplorerBarSection* games =
        window().mediaBar()->bar()->sectionByKey(QStringLiteral("Games"));
    QTest::mouseClick(games->headerButton(), Qt::LeftButton);
    QuorvaneSDK::SetUp saved;
    state.saveSettings = [&saved](QuorvaneSDK::SetUp& s) {
        saved = s;
        return true;
    };
    QSignalSpy exits(&window(), &MainWindow::exitRequested);
    asker.yesNo = {true};
    window().close();
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(exits.count(), 1);
    EXPECT_EQ(saved.LastGroupSelected, QStringLiteral(" Games"));
}

// The export task is the "Excel" item of the "Main" section. The task needs a medium shown, and it
// asks for a file name only after the files are read on the worker.
TEST_P(MainWindowTest, TheExportTaskWritesTheMediumsFilesAsCsv) {
    const qint32 disc = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("Docs"));
    NX_ExplorerBar::ExplorerBarSection* tasks =
        window().mediaBar()->bar()->sectionByKey(QStringLiteral("Main"));
    // The files are read on the worker, then the file is asked for.
    auto exportTask = [&] {
        tasks->itemButton(tasks->indexOfKey(QStringLiteral("Excel")))->click();
        waitForJobs();
    };
    // No medium shown: a warning, no file asked for.
    exportTask();
    // With no medium shown, only the warning appears and no file name is asked for.
    ASSERT_EQ(presenter.popUps.size(), 1);
    EXPECT_EQ(presenter.popUps.first().text, QStringLiteral("Please select at least one drive!"));
    EXPECT_TRUE(asker.prompts.isEmpty());

    const QuorvaneSDK::Media medium = main().get_Media(QString(), QString(), disc, false);
    ASSERT_TRUE(window().select_Folder(medium, QStringLiteral("/Disc/docs/letters/")));
    waitForJobs();
    // Cancelled: nothing written.
    exportTask();
    // No file answer was queued, so the prompt is cancelled. The name offered is the medium's
    // label with ".csv".
    ASSERT_EQ(asker.prompts.size(), 1);
    EXPECT_TRUE(asker.prompts.first().endsWith(QStringLiteral("/Disc.csv")));

    const QString folder = makeTempFolder();
    const QString path = folder + QStringLiteral("/disc.csv");
    asker.files = {path};
    exportTask();
    QFile csv(path);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Lines end with CRLF, and empty pieces are dropped. A header plus the three files of the
    // sample medium make four lines, with a.txt of the root first.
    const QStringList lines =
        QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // A header and every file of the medium, by folder and name; no folder rows.
    ASSERT_EQ(lines.size(), 4) << lines.join('|').toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("a.txt")));
    // The file must not contain this marker string.
    EXPECT_FALSE(lines.join(QString()).contains(QStringLiteral("##nullfile##")));

    // A file that cannot be written: a warning, never a success.
    asker.files = {folder + QStringLiteral("/missing/x.csv")};
    // The pop-up count is taken first so that only the pop-up from this export is checked.
    const qsizetype before = presenter.popUps.size();
    exportTask();
    ASSERT_EQ(presenter.popUps.size(), before + 1);
    EXPECT_TRUE(presenter.popUps.last().text.startsWith(QStringLiteral("Cannot write")));
}

// The first window lives in its own block, so it is gone before the second one starts. Its
// exitSequence writes the grid layout, with the first hidden column now shown, and the second
// window reads that file.
TEST_P(MainWindowTest, AColumnShownIsShownAgainAfterTheProgramWasLeftNormally) {
    int column = -1;
    QString layoutFile;
    {
        MainWindow first(state);
        ReportGrid* grid = first.fileGrid();
        layoutFile = grid->layoutFilePath();
        for (int c = 0; c < grid->columnCount() && column < 0; ++c)
            if (!grid->isColumnShown(c))
                column = c;
        ASSERT_GE(column, 0);
        grid->setColumnShown(column, true);
        first.exitSequence();
    }
    MainWindow second(state);
    EXPECT_TRUE(second.fileGrid()->isColumnShown(column));
    // The layout file is removed so later windows start from the default columns.
    QFile::remove(layoutFile);
}

QUORVANE_ENGINE_TEST_SUITE(MainWindowTest);

} // namespace QuorvaneTest
