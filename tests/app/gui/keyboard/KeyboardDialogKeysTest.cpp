// The keys of the cataloguing, properties and settings windows, used the way
// a user without a mouse uses them: Enter on the default button, Escape,
// the mnemonics of the windows' texts, Ctrl+Tab between tabs.

#include "KeyboardWalk.h"

#include "catalogue/Main.h"
#include "cataloguing/CataloguingWindows.h"
#include "cataloguing/DriveInfo.h"
#include "cataloguing/FolderBrowser.h"
#include "cataloguing/NewCatalogueDialog.h"
#include "cataloguing/ScanningWindow.h"
#include "common/RecordTableModel.h"
#include "properties/FileProperty.h"
#include "settings/ControlPanel.h"
#include "settings/SqliteSettingsDialog.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace QuorvaneTest {
namespace {

using namespace QuorvaneGui;

// A mnemonic clicks its button the way a mouse does, after the press shows.
template <typename W>
bool closed(const QPointer<W>& w) {
    // Waits up to 2000 ms until the widget is destroyed or hidden. A QPointer turns null when its
    // widget is deleted, which is why isNull is checked before isVisible is called. The result is
    // false if neither happens in time.
    return QTest::qWaitFor([&w] { return w.isNull() || !w->isVisible(); }, 2000);
}

// Sends the key to whatever widget holds the focus at that moment, so a test follows the focus the
// way a keyboard user does. processEvents lets queued reactions, such as closes and focus moves,
// run before the next check.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    QApplication::processEvents();
}

// Adds only mediumLabel to KeyboardTest; the media holiday and manuals and the archive file come
// from KeyboardTest::SetUp.
class KeyboardDialogKeysTest : public KeyboardTest {
protected:
    // Reads the label of the medium with this id back from the catalogue, so a test checks what
    // was saved rather than what a dialog shows.
    QString mediumLabel(qint32 id) {
        return window().catalogue().get_Media(QString(), QString(), id, false).Label;
    }
};

TEST_P(KeyboardDialogKeysTest, EnterInTheNewCatalogueDialogCancelsUntilAFolderIsChosen) {
    // Held in a QPointer because the dialog may be deleted when it closes.
    QPointer<QWidget> dialog = window().openNewCatalog(false);
    ASSERT_TRUE(activate(dialog));
    auto* label = dialog->findChild<QLineEdit*>(QStringLiteral("Text_DiskLabel"));
    // The focus is moved with real Tab presses, so Enter reaches the dialog through its own focus
    // chain.
    ASSERT_TRUE(tabTo(dialog, label));
    press(Qt::Key_Return);
    EXPECT_TRUE(closed(dialog));
    // The check that matters here is that no scanning window was created, which means the scan was
    // not started.
    EXPECT_EQ(window().cataloguing()->scanningWindow(), nullptr);
}

TEST_P(KeyboardDialogKeysTest, APlaceIsChosenWithEnterAndAFolderWithTheArrowKeys) {
    NewCatalogueDialog* dialog = window().openNewCatalog(false);
    ASSERT_TRUE(activate(dialog));
    auto* path = dialog->findChild<QLineEdit*>(QStringLiteral("Text_startPath"));
    QListWidget* places = dialog->folderBrowser()->places();
    ASSERT_TRUE(tabTo(dialog, places));
    places->setCurrentRow(1); // "File system"
    // Enter on a place fills the start path but does not close the dialog; the list uses the key
    // instead of the default button.
    press(Qt::Key_Return);
    EXPECT_EQ(path->text(), QStringLiteral("/"));
    EXPECT_TRUE(dialog->isVisible());
    // Down in the tree moves the selection to the next folder, which is chosen.
    QTreeView* tree = dialog->folderBrowser()->tree();
    ASSERT_TRUE(tabTo(dialog, tree));
    // Down in the tree picks the next folder. The path box must follow the browser's selected
    // path, and Start must still be the dialog's default button.
    press(Qt::Key_Down);
    EXPECT_NE(path->text(), QStringLiteral("/"));
    EXPECT_EQ(path->text(), dialog->folderBrowser()->selectedPath());
    EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("Command_Start"))->isDefault());
}

TEST_P(KeyboardDialogKeysTest, TheGroupPickerOpensWithSpaceAndPicksWithTheArrowsAndEnter) {
    NewCatalogueDialog* dialog = window().openNewCatalog(false);
    ASSERT_TRUE(activate(dialog));
    // ASSERT_NE stops the test if the picker is missing, before tabTo is handed a null control.
    auto* picker = dialog->findChild<QToolButton*>(QStringLiteral("CommandShow_Gruppi"));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(tabTo(dialog, picker));
    // The list runs a loop of its own: the keys reach it from inside.
    QTimer keys;
    keys.setInterval(50);
    // Polls every 50 ms for the popup. The timer stops itself as soon as one is active, so Down
    // and Return are sent only once. It must be started before Space, because the popup's loop is
    // running while press is being handled.
    QObject::connect(&keys, &QTimer::timeout, [&keys] {
        if (QWidget* list = QApplication::activePopupWidget()) {
            keys.stop();
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        }
    });
    keys.start();
    press(Qt::Key_Space);
    QApplication::processEvents();
    // SetUp adds two groups, Pictures and Documents. Down picks the entry below the list's
    // starting row, so either group is accepted.
    const QString group = dialog->findChild<QLineEdit*>(QStringLiteral("Text_DiskGroup"))->text();
    EXPECT_TRUE(group == QLatin1String("Pictures") || group == QLatin1String("Documents"))
        << group.toStdString();
    // Once a group is picked, the focus moves on to the label box.
    EXPECT_EQ(QApplication::focusWidget(),
              dialog->findChild<QLineEdit*>(QStringLiteral("Text_DiskLabel")));
}

TEST_P(KeyboardDialogKeysTest, AltSStartsTheScanAndEnterClosesTheFinishedWindow) {
    // A temporary folder holding one small file gives the scan something to catalogue;
    // QTemporaryDir removes the folder at the end of the test.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(QDir(folder.path()).filePath(QStringLiteral("note.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a note\n");
    file.close();
    NewCatalogueDialog* dialog = window().openNewCatalog(false);
    ASSERT_TRUE(activate(dialog));
    // The folder is handed straight to the dialog, without going through the browser.
    dialog->folderChosen(folder.path());
    auto* label = dialog->findChild<QLineEdit*>(QStringLiteral("Text_DiskLabel"));
    ASSERT_TRUE(tabTo(dialog, label));
    // The box is cleared before typing, so the label is exactly "Typed".
    label->clear();
    QTest::keyClicks(label, QStringLiteral("Typed"));
    QPointer<ScanningWindow> scan;
    // Connected before Alt+S so the new window is caught when the scan starts; &window() as the
    // context drops the connection together with the main window.
    QObject::connect(window().cataloguing(), &CataloguingWindows::scanStarted, &window(),
                     [&scan](ScanningWindow* started) { scan = started; });
    press(Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&scan] { return !scan.isNull(); }, 5000));
    // The run may already be over before the spy exists. It is only waited for while it is still
    // in process; waiting on a finished run would sit out the full 30 s.
    if (scan->ScanningInProcess()) {
        QSignalSpy ended(scan, &ScanningWindow::runEnded);
        ASSERT_TRUE(ended.wait(30000));
    }
    // A medium stored under the typed label, with a positive id, shows that Alt+S started the scan
    // with the label from the box.
    EXPECT_GT(window().catalogue().get_Media(QString(), QStringLiteral("Typed"), 0, false).id, 0);
    ASSERT_TRUE(activate(scan));
    // When the run is finished, the focus is on the window's button, so Enter closes it.
    EXPECT_EQ(QApplication::focusWidget(), scan->button());
    press(Qt::Key_Return);
    EXPECT_TRUE(closed(scan));
}

TEST_P(KeyboardDialogKeysTest, AltOClosesTheFinishedScanningWindow) {
    // An empty folder keeps the scan short.
    QTemporaryDir empty;
    QuorvaneApp::ScanRequest request;
    request.path = empty.path();
    request.label = QStringLiteral("Empty");
    // The scan is started directly from a request, without the dialog.
    ScanningWindow* scan = window().cataloguing()->startScan(request);
    ASSERT_NE(scan, nullptr);
    // Only the QPointer is read after Alt+O, because the window may be deleted when it closes.
    QPointer<ScanningWindow> alive(scan);
    if (scan->ScanningInProcess()) {
        QSignalSpy ended(scan, &ScanningWindow::runEnded);
        ASSERT_TRUE(ended.wait(30000));
    }
    ASSERT_TRUE(activate(scan));
    press(Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(closed(alive));
}

// Drive info's fields and its OK button take keys once the medium is read
// on the worker: a control is waited for until it is enabled.
template <class W>
W* readyIn(QWidget* window, const QString& name) {
    // Returns null when the control is missing, or when it is still disabled after qWaitFor's
    // default timeout of 5 s.
    W* control = window->findChild<W*>(name);
    return control && QTest::qWaitFor([control] { return control->isEnabled(); }) ? control
                                                                                  : nullptr;
}

TEST_P(KeyboardDialogKeysTest, EnterInADriveInfoBoxSavesAndEscapeDropsTheEdit) {
    QPointer<QWidget> info = window().openDriveInfo(holiday);
    ASSERT_TRUE(activate(info));
    auto* name = readyIn<QLineEdit>(info, QStringLiteral("TextProperty(0)"));
    ASSERT_TRUE(tabTo(info, name));
    // Everything is selected so that the typed text replaces the old name.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Summer"));
    press(Qt::Key_Escape);
    EXPECT_TRUE(closed(info));
    // Escape dropped the edit, so the stored label is still "Holiday".
    EXPECT_EQ(mediumLabel(holiday), QStringLiteral("Holiday"));

    // The first box was closed by Escape, so a new one is opened to try Enter.
    info = window().openDriveInfo(holiday);
    ASSERT_TRUE(activate(info));
    name = readyIn<QLineEdit>(info, QStringLiteral("TextProperty(0)"));
    ASSERT_TRUE(tabTo(info, name));
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Summer"));
    press(Qt::Key_Return);
    EXPECT_TRUE(closed(info));
    EXPECT_EQ(mediumLabel(holiday), QStringLiteral("Summer"));
}

TEST_P(KeyboardDialogKeysTest, CtrlTabWalksTheTabsOfDriveInfoAndTheOkButtonSavesWithEnter) {
    auto* info = window().openDriveInfo(holiday);
    QPointer<QWidget> alive(info);
    ASSERT_TRUE(activate(info));
    // Each tab in turn (General, Statistics, Scan), then round to the first.
    for (int tab = 1; tab <= info->tabs()->count(); ++tab) {
        press(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(info->tabs()->currentIndex(), tab % info->tabs()->count());
    }
    EXPECT_EQ(info->tabs()->count(), 3);
    // OK takes keys only after the medium has been read, so it is waited for until enabled.
    auto* ok = readyIn<QPushButton>(info, QStringLiteral("Command_OK"));
    ASSERT_TRUE(tabTo(info, ok));
    press(Qt::Key_Return);
    EXPECT_TRUE(closed(alive));
}

TEST_P(KeyboardDialogKeysTest, ThePropertiesWindowWalksItsTabsAndClosesWithEnter) {
    FileProperty* properties = propertiesOf(window(), archive);
    ASSERT_NE(properties, nullptr);
    QPointer<QWidget> alive(properties);
    ASSERT_TRUE(activate(properties));
    // Ctrl+Tab is checked from the first tab to the last; wrapping round is not checked here.
    for (int tab = 1; tab < properties->tabs()->count(); ++tab) {
        press(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(properties->tabs()->currentIndex(), tab);
    }
    // The archive's entry is read from its list with the arrow keys.
    properties->tabs()->setCurrentIndex(1);
    // Tab 1 was shown directly so that its list is visible and so reachable with Tab.
    ASSERT_TRUE(tabTo(properties, properties->containedList()));
    press(Qt::Key_Down);
    ASSERT_NE(properties->containedList()->currentItem(), nullptr);
    // beach.jpg is the one entry that SetUp adds to the archive.
    EXPECT_EQ(properties->containedList()->currentItem()->text(), QStringLiteral("beach.jpg"));
    press(Qt::Key_Return);
    EXPECT_TRUE(closed(alive));
}

TEST_P(KeyboardDialogKeysTest, TheControlPanelsMnemonicsToggleItsOptions) {
    // All three options start off, so each key is expected to turn its option on.
    state.settings.ScanCompressedFiles = false;
    state.settings.ImportPreviewText = false;
    state.settings.ImportPreviewImage = false;
    ControlPanel* panel = window().openControlPanel();
    ASSERT_TRUE(activate(panel));
    press(Qt::Key_C, Qt::AltModifier);
    // The mnemonic's click happens after the press shows, so the change is waited for.
    EXPECT_TRUE(QTest::qWaitFor([this] { return state.settings.ScanCompressedFiles; }, 2000));
    // Two options share P: the key moves between them, Space switches the one focused.
    press(Qt::Key_P, Qt::AltModifier);
    press(Qt::Key_Space);
    press(Qt::Key_P, Qt::AltModifier);
    press(Qt::Key_Space);
    EXPECT_TRUE(state.settings.ImportPreviewText);
    EXPECT_TRUE(state.settings.ImportPreviewImage);
    press(Qt::Key_Escape);
    // Escape leaves the control panel open, so it is closed directly.
    EXPECT_TRUE(panel->isVisible());
    panel->close();
}

TEST_P(KeyboardDialogKeysTest, EnterInTheSqliteDialogConfirmsWhatWasTyped) {
    auto* dialog = new SqliteSettingsDialog(&window());
    // WA_DeleteOnClose makes closing delete the dialog, which is why a QPointer is used further
    // down.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QStringList told;
    // Messages are collected in a list instead of being shown, and the create question always
    // answers no, so no modal box blocks the test.
    dialog->setMessageShower([&told](QWidget*, const BoxMessage& m) { told << m.text; });
    dialog->setCreateQuestion([](const QString&) { return false; });
    ASSERT_TRUE(activate(dialog));
    auto* path = dialog->findChild<QLineEdit*>(QStringLiteral("Text_hostname"));
    ASSERT_TRUE(tabTo(dialog, path));
    path->selectAll();
    // The path is in a folder that does not exist under the temp folder. Since the question
    // answers no, the settings stay as they were.
    QTest::keyClicks(path, QDir::temp().filePath(QStringLiteral("no-such-folder/x.sqlite")));
    press(Qt::Key_Return);
    // Enter must produce exactly one message.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().startsWith(QStringLiteral("The settings were not changed")))
        << told.first().toStdString();
    QPointer<QWidget> alive(dialog);
    EXPECT_TRUE(dialog->isVisible());
    press(Qt::Key_Escape);
    EXPECT_TRUE(closed(alive));
}

// Runs every test once, with the SQLite engine; engineName names the instance.
INSTANTIATE_TEST_SUITE_P(SQLite, KeyboardDialogKeysTest, ::testing::Values(Engine::SQLite),
                         engineName);

} // namespace
} // namespace QuorvaneTest
