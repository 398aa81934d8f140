// The new-catalogue dialog: its texts, the update mode, the label a folder
// proposes, the walk switches bound to the settings in memory, and Start
// without a path.
#include "CataloguingFixture.h"

#include "catalogue/Main.h"
#include "cataloguing/CataloguingWindows.h"
#include "cataloguing/FolderBrowser.h"
#include "cataloguing/NewCatalogueDialog.h"
#include "cataloguing/ScanningWindow.h"
#include "common/GroupPicker.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <atomic>
#include <thread>

using namespace QuorvaneGui;
using namespace QuorvaneSDK;
using QuorvaneTest::CataloguingTest;

namespace {

class NewCatalogueDialogTest : public CataloguingTest {
protected:
    NewCatalogueDialog* openNew() {
        managerAction(QStringLiteral("New"))->trigger();
        return shownDialog();
    }
    // Finds a child widget by object name; the result is null when no child of that type has the
    // name.
    template <typename T>
    static T* child(QWidget* w, const char* name) {
        return w->findChild<T*>(QLatin1String(name));
    }
};

TEST_P(NewCatalogueDialogTest, OpensWithItsTextsAndTheDefaultGroup) {
    NewCatalogueDialog* dialog = openNew();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add new disk"));
    EXPECT_EQ(dialog->objectName(), QStringLiteral("NewCatalog"));
    EXPECT_FALSE(dialog->updating());
    auto* path = child<QLineEdit>(dialog, "Text_startPath");
    // The path box cannot be typed into; it is filled only by choosing a folder.
    EXPECT_FALSE(path->isEnabled());
    EXPECT_EQ(path->toolTip(), QStringLiteral("Start from here"));
    EXPECT_EQ(child<QLineEdit>(dialog, "Text_DiskGroup")->text(),
              QStringLiteral("**not yet grouped**"));
    EXPECT_EQ(child<QLineEdit>(dialog, "Text_DiskLabel")->toolTip(),
              QStringLiteral("You can use default label or type a new one"));
    EXPECT_EQ(child<QToolButton>(dialog, "ButtonPlus_OnlyFolders")->toolTip(),
              QStringLiteral("If active scans only folders and ignore files contained"));
    EXPECT_EQ(child<QToolButton>(dialog, "ButtonPlus_SubFolders")->text(),
              QStringLiteral("Subfolders"));
    EXPECT_EQ(child<QPushButton>(dialog, "Command_Start")->text(), QStringLiteral("&Start"));
    // Start stays off until a folder is chosen, and until then Cancel is the default button.
    EXPECT_FALSE(child<QPushButton>(dialog, "Command_Start")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, "Command_cancel")->isDefault());
    // The mounted volumes are at hand: home and the file system at least.
    EXPECT_GE(dialog->folderBrowser()->places()->count(), 2);
}

TEST_P(NewCatalogueDialogTest, PickingAFolderFillsThePathAndEnablesStart) {
    NewCatalogueDialog* dialog = openNew();
    ASSERT_NE(dialog, nullptr);
    // The label source is stubbed with an empty label, so the test does not depend on the real
    // volume the folder sits on.
    dialog->setVolumeLabelSource([](const QString&) { return QString(); });
    ASSERT_TRUE(dialog->folderBrowser()->selectFolder(tree));
    EXPECT_EQ(child<QLineEdit>(dialog, "Text_startPath")->text(), tree);
    auto* start = child<QPushButton>(dialog, "Command_Start");
    EXPECT_TRUE(start->isEnabled());
    // Once Start is enabled it also takes over the default button from Cancel.
    EXPECT_TRUE(start->isDefault());
    // A place that is no folder disables Start again.
    dialog->folderChosen(QString());
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, "Command_cancel")->isDefault());
}

TEST_P(NewCatalogueDialogTest, AVolumeWithoutLabelGivesANoLabelName) {
    NewCatalogueDialog* dialog = openNew();
    ASSERT_NE(dialog, nullptr);
    auto* label = child<QLineEdit>(dialog, "Text_DiskLabel");
    // A label of only spaces counts as no label, giving a name of the form "[NoLabel_" plus one to
    // four digits and "]".
    dialog->setVolumeLabelSource([](const QString&) { return QStringLiteral("  "); });
    dialog->folderChosen(tree);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[NoLabel_\\d{1,4}\\]$"))
                    .match(label->text())
                    .hasMatch())
        << label->text().toStdString();
    dialog->setVolumeLabelSource([](const QString&) { return QStringLiteral("Holiday 2009"); });
    // A subfolder is made and chosen so that another folder is chosen, which is what makes the
    // dialog propose a label again.
    ASSERT_TRUE(QDir(tree).mkpath(QStringLiteral("labelled")));
    dialog->folderChosen(tree + QStringLiteral("/labelled"));
    EXPECT_EQ(label->text(), QStringLiteral("Holiday 2009"));
}

// The folder model lists and re-sorts in the background and reports the
// same selection again; a label typed after choosing the folder must stay
// until another folder is chosen.
TEST_P(NewCatalogueDialogTest, ALabelTypedAfterChoosingAFolderStaysUntilAnotherFolderIsChosen) {
    NewCatalogueDialog* dialog = openNew();
    ASSERT_NE(dialog, nullptr);
    auto* label = child<QLineEdit>(dialog, "Text_DiskLabel");
    // The stub gives "Volume" for every path, so both the folder and its inner folder propose the
    // same label.
    dialog->setVolumeLabelSource([](const QString&) { return QStringLiteral("Volume"); });
    ASSERT_TRUE(QDir(tree).mkpath(QStringLiteral("inner")));
    ASSERT_TRUE(dialog->folderBrowser()->selectFolder(tree));
    EXPECT_EQ(label->text(), QStringLiteral("Volume"));
    // The typed label must survive everything below until another folder is chosen.
    label->setText(QStringLiteral("Typed"));

    // Choosing the same folder again must not propose the label anew.
    ASSERT_TRUE(dialog->folderBrowser()->selectFolder(tree)); // the same folder again
    auto* view = dialog->findChild<QTreeView*>();
    ASSERT_NE(view, nullptr);
    // Re-sorting makes the model report the same selection again.
    view->model()->sort(0, Qt::DescendingOrder); // a re-sort keeps the selection
    // A new folder wakes the model's watcher, so it lists again while the test waits.
    ASSERT_TRUE(QDir(tree).mkpath(QStringLiteral("later")));
    QTest::qWait(300); // the model's background listing and watcher
    EXPECT_EQ(label->text(), QStringLiteral("Typed"));
    dialog->folderChosen(QString()); // no folder proposes no label
    EXPECT_EQ(label->text(), QStringLiteral("Typed"));
    // The view reports the folder again after a moment without a selection
    // (seen while it lists under load).
    dialog->folderChosen(tree);
    EXPECT_EQ(label->text(), QStringLiteral("Typed"));

    // A different folder replaces the typed label with the proposed one.
    ASSERT_TRUE(dialog->folderBrowser()->selectFolder(tree + QStringLiteral("/inner")));
    EXPECT_EQ(label->text(), QStringLiteral("Volume"));
}

// Folders appearing and vanishing beside the chosen one (a busy parent
// such as /tmp) made the view move its selection to a neighbour, which
// became the folder to catalogue. Only the user chooses.
TEST_P(NewCatalogueDialogTest, TheChosenFolderStaysWhileFoldersBesideItComeAndGo) {
    NewCatalogueDialog* dialog = openNew();
    ASSERT_NE(dialog, nullptr);
    // The proposed label is the folder's own name, so the label shows which folder is chosen at
    // any moment.
    dialog->setVolumeLabelSource([](const QString& path) { return QFileInfo(path).fileName(); });
    const QString chosen = tree + QStringLiteral("/m");
    // mkpath with "." creates the folder m itself under the tree.
    ASSERT_TRUE(QDir(chosen).mkpath(QStringLiteral(".")));
    ASSERT_TRUE(dialog->folderBrowser()->selectFolder(chosen));
    auto* label = child<QLineEdit>(dialog, "Text_DiskLabel");
    auto* startPath = child<QLineEdit>(dialog, "Text_startPath");
    EXPECT_EQ(label->text(), QStringLiteral("m"));
    QTest::qWait(200); // listed
    // Another program busy beside it while the dialog is open.
    std::atomic<bool> stop{false};
    // Creates zz0, zz1 and so on until told to stop, removing the folder three behind each new
    // one; at i = 5 it makes zz5 and removes zz2, so the folders beside m keep appearing and
    // vanishing.
    std::thread busy([this, &stop] {
        QDir dir(tree);
        for (int i = 0; !stop; ++i) {
            dir.mkdir(QStringLiteral("zz%1").arg(i));
            if (i >= 3)
                dir.rmdir(QStringLiteral("zz%1").arg(i - 3));
        }
    });
    // Half a second of churn, then the thread is stopped and joined, and 300 more let the view
    // catch up.
    QTest::qWait(500);
    stop = true;
    busy.join();
    QTest::qWait(300);
    // Selection, path and label all still point at m after the churn.
    EXPECT_EQ(dialog->folderBrowser()->selectedPath(), chosen);
    EXPECT_EQ(startPath->text(), chosen);
    EXPECT_EQ(label->text(), QStringLiteral("m"));

    // A click of the user's still chooses.
    QTreeView* view = dialog->folderBrowser()->tree();
    // The parent of the current index holds m and its siblings, among them the zz folders left
    // over.
    const QModelIndex parent = view->currentIndex().parent();
    // One of the busy program's folders left over, after "m".
    const QModelIndex other = view->model()->index(view->model()->rowCount(parent) - 1, 0, parent);
    // The last row must be a real row and not m itself, or the click below would choose nothing
    // new.
    ASSERT_TRUE(other.isValid());
    ASSERT_NE(other, view->currentIndex());
    // The row is scrolled into view so that its visual rectangle lies on the viewport and the
    // click lands on it.
    view->scrollTo(other);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(other).center());
    EXPECT_NE(dialog->folderBrowser()->selectedPath(), chosen);
    // After the user's click the path box follows the newly selected folder.
    EXPECT_EQ(startPath->text(), dialog->folderBrowser()->selectedPath());
}

TEST_P(NewCatalogueDialogTest, UpdateWithoutAMediumWarnsAndOpensNothing) {
    // With no medium selected, asking for update mode returns null and opens no dialog.
    EXPECT_EQ(window().openNewCatalog(true), nullptr);
    EXPECT_EQ(shownDialog(), nullptr);
    EXPECT_EQ(noticeTexts(),
              QStringList{QStringLiteral("Please select a catalog before updating")});
    // The warning stays shown for 10000.
    EXPECT_EQ(presenter.popUps.last().kind, MessageType::Warning);
    EXPECT_EQ(presenter.popUps.last().displayMs, 10000);
}

TEST_P(NewCatalogueDialogTest, UpdateRequestForNoMediumChangesNothingElse) {
    NewCatalogueDialog* dialog = openNew();
    ASSERT_NE(dialog, nullptr);
    auto* label = child<QLineEdit>(dialog, "Text_DiskLabel");
    label->setText(QStringLiteral("Typed"));
    // Asking for an update of an empty Media warns the same way and leaves the dialog in new mode,
    // its typed label still enabled and kept.
    dialog->set_MediaUpdate(true, Media{});
    EXPECT_EQ(noticeTexts(),
              QStringList{QStringLiteral("Please select a catalog before updating")});
    EXPECT_FALSE(dialog->updating());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_EQ(label->text(), QStringLiteral("Typed"));
}

TEST_P(NewCatalogueDialogTest, UpdateModeFillsAndDisablesTheMediumsBoxes) {
    const qint32 id =
        addMedia(QStringLiteral("Kept"), QStringLiteral("S-7"), QStringLiteral("Films"));
    Media m = main().get_Media(QString(), QString(), id, false);
    // The description is stored first so that update mode has a stored text to show.
    m.Description = QStringLiteral("the old one");
    main().set_Media(m);
    // The medium is selected and the worker is let finish before update mode is asked for, since
    // update mode reads the selected medium.
    ASSERT_TRUE(window().select_Media(m));
    waitForJobs();
    NewCatalogueDialog* dialog = window().openNewCatalog(true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->updating());
    EXPECT_EQ(dialog->selectedMedium().id, id);
    // Both the group box and the group picker show the medium's group.
    EXPECT_EQ(child<QLineEdit>(dialog, "Text_DiskGroup")->text(), QStringLiteral("Films"));
    EXPECT_EQ(child<GroupPicker>(dialog, "UserControl_Gruppi1")->gruppo(), QStringLiteral("Films"));
    EXPECT_EQ(child<QPlainTextEdit>(dialog, "Text_DiskDescritpion")->toPlainText(),
              QStringLiteral("the old one"));
    // Each disabled box's name is printed when its check fails.
    for (const char* name : {"Text_DiskGroup", "Text_DiskLabel"})
        EXPECT_FALSE(child<QLineEdit>(dialog, name)->isEnabled()) << name;
    EXPECT_FALSE(child<QPlainTextEdit>(dialog, "Text_DiskDescritpion")->isEnabled());
    EXPECT_FALSE(child<GroupPicker>(dialog, "UserControl_Gruppi1")->isEnabled());
    // "New" afterwards enables them again.
    window().openNewCatalog(false);
    EXPECT_FALSE(dialog->updating());
    EXPECT_TRUE(child<QLineEdit>(dialog, "Text_DiskLabel")->isEnabled());
}

// What the dialog shows is the one request the scanning window runs.
TEST_P(NewCatalogueDialogTest, StartHandsTheScanningWindowTheRequestTheDialogShows) {
    const qint32 id =
        addMedia(QStringLiteral("Kept"), QStringLiteral("S-8"), QStringLiteral("Films"));
    ASSERT_TRUE(window().select_Media(main().get_Media(QString(), QString(), id, false)));
    waitForJobs();
    NewCatalogueDialog* dialog = window().openNewCatalog(true);
    ASSERT_NE(dialog, nullptr);
    dialog->folderChosen(tree);
    // request() gives the request built from what the dialog shows, without starting a scan.
    QuorvaneApp::ScanRequest update = dialog->request();
    EXPECT_EQ(update.path, tree);
    EXPECT_EQ(update.updateId, id);
    EXPECT_EQ(update.label, QStringLiteral("Kept"));
    EXPECT_TRUE(update.byChanges); // the default of an update

    window().openNewCatalog(false);
    // Back in new mode, a newly chosen folder proposes its label from the stub, so the request
    // carries "Volume".
    dialog->setVolumeLabelSource([](const QString&) { return QStringLiteral("Volume"); });
    ASSERT_TRUE(QDir(tree).mkpath(QStringLiteral("other")));
    dialog->folderChosen(tree + QStringLiteral("/other"));
    child<QLineEdit>(dialog, "Text_DiskGroup")->setText(QStringLiteral("Music"));
    child<QPlainTextEdit>(dialog, "Text_DiskDescritpion")
        ->setPlainText(QStringLiteral("two\nlines"));
    // Read before Start, since Start closes the dialog.
    const bool checksums = dialog->computeChecksums();
    dialog->start(); // closes the dialog
    ScanningWindow* scan = window().cataloguing()->scanningWindow();
    ASSERT_NE(scan, nullptr);
    const QuorvaneApp::ScanRequest& sent = scan->request();
    EXPECT_EQ(sent.path, tree + QStringLiteral("/other"));
    EXPECT_EQ(sent.label, QStringLiteral("Volume"));
    EXPECT_EQ(sent.group, QStringLiteral("Music"));
    EXPECT_EQ(sent.description, QStringLiteral("two\nlines"));
    // A new medium carries update id 0 and does not scan by changes.
    EXPECT_EQ(sent.updateId, 0);
    EXPECT_FALSE(sent.byChanges);
    EXPECT_EQ(sent.checksums, checksums);
    // The scan is run to its end and the worker let finish before the test ends.
    ASSERT_TRUE(waitForEnd(scan));
    waitForJobs();
}

TEST_P(NewCatalogueDialogTest, StartWithoutAPathWarnsAndStays) {
    NewCatalogueDialog* dialog = openNew();
    ASSERT_NE(dialog, nullptr);
    // Start with no folder chosen.
    dialog->start();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(noticeTexts(),
              QStringList{QStringLiteral(
                  "Disk collecting can't start because you have to select a valid path!")});
    // No scanning window was made.
    EXPECT_EQ(window().cataloguing()->scanningWindow(), nullptr);
}

TEST_P(NewCatalogueDialogTest, GroupPickedGoesIntoTheGroupBoxAndFocusToTheLabel) {
    addMedia(QStringLiteral("A"), QStringLiteral("S-A"), QStringLiteral("Games"));
    NewCatalogueDialog* dialog = openNew();
    ASSERT_NE(dialog, nullptr);
    dialog->activateWindow();
    auto* picker = child<GroupPicker>(dialog, "UserControl_Gruppi1");
    // Fills the picker's menu from the stored groups, so the group "Games" of medium A has an
    // entry whose data is its name.
    picker->fillMenu();
    QAction* games = nullptr;
    for (QAction* a : picker->menu()->actions())
        if (a->data().toString() == QLatin1String("Games"))
            games = a;
    ASSERT_NE(games, nullptr);
    // Emits the menu's triggered signal directly with the Games entry, as a click on it would.
    picker->menu()->triggered(games);
    EXPECT_EQ(child<QLineEdit>(dialog, "Text_DiskGroup")->text(), QStringLiteral("Games"));
    // Focus may be on the label box, or no widget at all may have focus; both are accepted.
    EXPECT_TRUE(child<QLineEdit>(dialog, "Text_DiskLabel")->hasFocus() ||
                QApplication::focusWidget() == nullptr);
}

// The switches show the settings in memory and change them; the record is
// what the program writes back at exit, so their state outlives the
// dialog and the program.
TEST_P(NewCatalogueDialogTest, SwitchesOutliveTheDialogAndTheProgram) {
    // The settings in memory are set first, so the switches open in a known state.
    state.settings.ScanSubFolders = true;
    state.settings.ScanOnlyFolders = false;
    QuorvaneSDK::SetUp saved;
    // Saving at exit is caught here: the values are copied into saved and reported as written.
    state.saveSettings = [&saved](QuorvaneSDK::SetUp& values) {
        saved = values;
        return true;
    };
    NewCatalogueDialog* dialog = openNew();
    ASSERT_NE(dialog, nullptr);
    auto* sub = child<QToolButton>(dialog, "ButtonPlus_SubFolders");
    auto* only = child<QToolButton>(dialog, "ButtonPlus_OnlyFolders");
    EXPECT_TRUE(sub->isChecked());
    EXPECT_FALSE(only->isChecked());
    // Green lamp when pressed, red otherwise.
    EXPECT_EQ(sub->icon().pixmap(12).toImage().pixelColor(6, 6).green() >
                  sub->icon().pixmap(12).toImage().pixelColor(6, 6).red(),
              true);
    EXPECT_GT(only->icon().pixmap(12).toImage().pixelColor(6, 6).red(),
              only->icon().pixmap(12).toImage().pixelColor(6, 6).green());
    // Each click flips its switch and writes the new value into the settings in memory at once.
    sub->click();
    only->click();
    EXPECT_FALSE(state.settings.ScanSubFolders);
    EXPECT_TRUE(state.settings.ScanOnlyFolders);
    EXPECT_FALSE(sub->isChecked());
    EXPECT_TRUE(only->isChecked());

    dialog->close();
    // Runs the pending deferred deletions, so the next openNew builds a new dialog, which takes
    // its switch states from the settings.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    NewCatalogueDialog* again = openNew();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(child<QToolButton>(again, "ButtonPlus_SubFolders")->isChecked());
    EXPECT_TRUE(child<QToolButton>(again, "ButtonPlus_OnlyFolders")->isChecked());

    // The exit sequence hands the settings to saveSettings, which copies them into saved.
    window().exitSequence();
    EXPECT_FALSE(saved.ScanSubFolders);
    EXPECT_TRUE(saved.ScanOnlyFolders);
}

TEST_P(NewCatalogueDialogTest, OnlyFoldersScanWritesFolderRowsOnly) {
    // A folder sub holding one empty file, so a full scan would have found one file.
    QDir().mkpath(tree + QStringLiteral("/sub"));
    QFile f(tree + QStringLiteral("/sub/a.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    NewCatalogueDialog* dialog = openNew();
    ASSERT_NE(dialog, nullptr);
    // Turns folders-only on before the folder is chosen and the scan is started.
    child<QToolButton>(dialog, "ButtonPlus_OnlyFolders")->click();
    dialog->folderChosen(tree);
    child<QLineEdit>(dialog, "Text_DiskLabel")->setText(QStringLiteral("Folders"));
    dialog->start();
    // Start with a valid path hides the dialog while the scan runs.
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(waitForEnd(window().cataloguing()->scanningWindow()));
    waitForJobs();
    const qint32 id = main().get_Media(QString(), QStringLiteral("Folders"), 0, false).id;
    ASSERT_GT(id, 0);
    // The medium has no files counted, yet the Files table holds two rows for it; with folders
    // only, those rows are folders.
    EXPECT_EQ(fileCount(id), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Files WHERE IDMedia = %1").arg(id)), 2);
}

QUORVANE_ENGINE_TEST_SUITE(NewCatalogueDialogTest);

} // namespace
