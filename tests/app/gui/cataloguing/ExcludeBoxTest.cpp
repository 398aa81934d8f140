// The "Exclude" box of the new-catalogue dialog: the preview that follows
// typing without a statement on the window's thread, the rules a scan from
// the dialog follows and stores with its medium, and an update that shows
// the rules stored.
#include "CataloguingFixture.h"

#include "ScanTree.h"

#include "catalogue/Main.h"
#include "catalogue/MediumScanStore.h"
#include "cataloguing/CataloguingWindows.h"
#include "cataloguing/ExcludeBox.h"
#include "cataloguing/NewCatalogueDialog.h"
#include "engine/UseWatch.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QThread>

using namespace QuorvaneGui;
using namespace QuorvaneSDK;
using QuorvaneTest::CataloguingTest;

namespace {

class ExcludeBoxTest : public CataloguingTest {
protected:
    // Clears the statement watch, whose lambda captures this fixture, before the base teardown; a
    // skipped test never reached its body, so only a test that ran clears it.
    void TearDown() override {
        if (!IsSkipped())
            setUseWatch(db(), {});
        CataloguingTest::TearDown();
    }
    // Triggers the Manager menu's New entry and returns whatever dialog the fixture finds shown,
    // or null.
    NewCatalogueDialog* openNew() {
        managerAction(QStringLiteral("New"))->trigger();
        return shownDialog();
    }
    // Presses Return before each line unless the edit is still empty, so "*.bin\nsub/" typed into
    // an empty box gives two rules with no blank first line, while text typed into a box that
    // already holds rules starts on a new line.
    static void type(QPlainTextEdit* edit, const QString& lines) {
        edit->setFocus();
        // Focus coming back may select the whole text: go on after it.
        edit->moveCursor(QTextCursor::End);
        for (const QString& line : lines.split(QLatin1Char('\n'))) {
            if (!edit->toPlainText().isEmpty())
                QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClicks(edit, line);
        }
    }
    // Builds the label the preview must show: a count of 1 takes no "s", any other count does, and
    // the bytes use QLocale's data size formatting with one decimal in traditional units, so
    // skipped(2, 3, 30021) reads "2 folders, 3 files" followed by the formatted size.
    static QString skipped(int folders, int files, qint64 bytes) {
        return QStringLiteral("Would skip %1 folder%2, %3 file%4 (%5)")
            .arg(folders)
            .arg(folders == 1 ? "" : "s")
            .arg(files)
            .arg(files == 1 ? "" : "s")
            .arg(QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat));
    }
    // Statements of the window's connection on the window's thread, from now on.
    void countWindowStatements() {
        // Counts only statements run on the application object's thread; statements the preview
        // runs on a worker thread leave the count alone.
        setUseWatch(db(), [this] {
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                ++windowStatements;
        });
    }
    // Stays 0 until countWindowStatements installs the watch; the first test expects it still 0 at
    // its end.
    int windowStatements = 0;
};

TEST_P(ExcludeBoxTest, ThePreviewFollowsTypingOnceAndRunsNoStatementOnTheWindowsThread) {
    QuorvaneTest::writeScanTree(tree);
    NewCatalogueDialog* dialog = openNew();
    ASSERT_NE(dialog, nullptr);
    ExcludeBox* box = dialog->excludeBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title(), QStringLiteral("Exclude"));
    EXPECT_EQ(box->previewLabel()->text(),
              QStringLiteral("Choose a folder to see what the rules skip."));
    // Sets a short delay for the preview, so the test can then wait 400 for a second previewShown
    // that must not come.
    box->setDelay(150);
    QSignalSpy shown(box, &ExcludeBox::previewShown);
    // Counting starts after the dialog is open, so only what follows the choice of folder is
    // measured.
    countWindowStatements();

    // With no rules typed yet, the first walk of the folder skips nothing.
    dialog->folderChosen(tree);
    ASSERT_TRUE(shown.wait(10000));
    EXPECT_EQ(box->previewLabel()->text(), skipped(0, 0, 0));

    // Keys typed in a row make one walk, of the rules as they stand at the end.
    shown.clear();
    type(box->rulesEdit(), QStringLiteral("*.bin\nsub/"));
    // Right after the keys the label already shows the counting text, before any walk has
    // reported.
    EXPECT_EQ(box->previewLabel()->text(), QStringLiteral("Counting what the rules skip..."));
    ASSERT_TRUE(shown.wait(10000));
    // No second previewShown arrives after the first, so the keys typed in a row gave exactly one
    // result.
    EXPECT_FALSE(shown.wait(400));
    EXPECT_EQ(shown.size(), 1);
    // sub/ and sub/deeper/, big.bin, report.txt and c.dat.
    EXPECT_EQ(box->previewLabel()->text(), skipped(2, 3, 30000 + 18 + 3));

    shown.clear();
    // With case ignored, the upper-case rule also matches a file whose name differs only in case,
    // adding one file of 18 bytes and no folder to the count.
    box->findChild<QCheckBox*>(QStringLiteral("Check_ExcludeIgnoreCase"))->click();
    type(box->rulesEdit(), QStringLiteral("ALPHA.TXT"));
    ASSERT_TRUE(shown.wait(10000));
    EXPECT_EQ(box->previewLabel()->text(), skipped(2, 4, 30000 + 18 + 3 + 18))
        << box->rulesEdit()->toPlainText().toStdString();
    // Over the whole test, from the choice of folder on, the preview ran no statement on the
    // window's thread.
    EXPECT_EQ(windowStatements, 0);
}

TEST_P(ExcludeBoxTest, AScanFromTheDialogFollowsTheRulesAndStoresThemWithTheMedium) {
    QuorvaneTest::writeScanTree(tree);
    NewCatalogueDialog* dialog = openNew();
    ASSERT_NE(dialog, nullptr);
    dialog->folderChosen(tree);
    // The label "Ruled" is how the medium is looked up once the scan has stored it.
    dialog->findChild<QLineEdit*>(QStringLiteral("Text_DiskLabel"))
        ->setText(QStringLiteral("Ruled"));
    // A line starting with "#" is typed among the rules; the stored rules must keep it, and the
    // order of all three lines, exactly as typed.
    type(dialog->excludeBox()->rulesEdit(), QStringLiteral("*.bin\n# none\nsub/"));
    // Clicking the global switch turns it off, which is why both flags in the expected value are
    // false.
    dialog->excludeBox()->findChild<QCheckBox*>(QStringLiteral("Check_GlobalExcludes"))->click();
    dialog->findChild<QPushButton*>(QStringLiteral("Command_Start"))->click();
    ScanningWindow* scan = window().cataloguing()->scanningWindow();
    ASSERT_TRUE(waitForEnd(scan));
    waitForJobs();
    // Looks the medium up by label with id 0; an id above 0 means the scan stored it.
    const qint32 id = main().get_Media(QString(), QStringLiteral("Ruled"), 0, false).id;
    ASSERT_GT(id, 0);
    const MediumExcludes expected{{"*.bin", "# none", "sub/"}, false, false};
    EXPECT_EQ(MediumScanStore(db()).excludes(id), expected);
    // The scan's outcome counts one file and one folder, fewer than the preview's two folders and
    // three files for the same rules.
    EXPECT_EQ(scan->outcome().excludedFiles, 1);
    EXPECT_EQ(scan->outcome().excludedFolders, 1);
    // Keeps only the medium's "file:" rows; three files are left, and neither big.bin nor
    // report.txt is among them.
    const QStringList files = mediumRows(id).filter(QRegularExpression("^file:"));
    EXPECT_EQ(files.size(), 3) << files.join('\n').toStdString();
    EXPECT_TRUE(files.filter(QRegularExpression("big.bin|report.txt")).isEmpty());
    scan->clickButton();

    // An update shows them once read on the worker, and keeps them.
    ASSERT_TRUE(window().select_Media(main().get_Media(QString(), QString(), id, false)));
    waitForJobs();
    managerAction(QStringLiteral("Update"))->trigger();
    NewCatalogueDialog* update = shownDialog();
    ASSERT_NE(update, nullptr);
    // Right after the dialog opens the stored rules have not been read yet; they arrive only once
    // the worker jobs have run.
    EXPECT_FALSE(update->excludes().has_value());
    waitForJobs();
    ASSERT_TRUE(update->excludes().has_value());
    EXPECT_EQ(*update->excludes(), expected);
    EXPECT_EQ(update->excludeBox()->rulesEdit()->toPlainText(),
              QStringLiteral("*.bin\n# none\nsub/"));
    // The global switch shows the stored false flag, so updating keeps the rules the medium was
    // scanned with.
    EXPECT_FALSE(update->excludeBox()
                     ->findChild<QCheckBox*>(QStringLiteral("Check_GlobalExcludes"))
                     ->isChecked());
}

QUORVANE_ENGINE_TEST_SUITE(ExcludeBoxTest);

} // namespace
