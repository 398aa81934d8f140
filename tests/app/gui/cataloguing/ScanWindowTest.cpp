// A scan started from the new-catalogue dialog of the main window: the rows
// it writes, the stop question, the update question, and how the scanning
// window and the main window look when the run ends.
#include "CataloguingFixture.h"

#include "ScanTree.h"
#include "TestEnvironment.h"

#include "../common/TextContrast.h"

#include "catalogue/Main.h"
#include "cataloguing/CataloguingWindows.h"
#include "cataloguing/ChangeReportWindow.h"
#include "cataloguing/NewCatalogueDialog.h"
#include "cataloguing/ScanRunner.h"
#include "cataloguing/ScanningWindow.h"
#include "common/ReportGrid.h"
#include "common/WindowStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace QuorvaneGui;
using namespace QuorvaneSDK;
using QuorvaneTest::CataloguingTest;

namespace {

// A run as the dialog's Start would ask for it.
QuorvaneApp::ScanRequest scanOf(const QString& path, const QString& label, qint32 updateId = 0) {
    QuorvaneApp::ScanRequest request;
    request.path = path;
    request.label = label;
    request.updateId = updateId;
    return request;
}

class ScanWindowTest : public CataloguingTest {
protected:
    // The command line's scan of `folder` into the test's catalogue, with
    // every kind of content analysis on; returns the medium's id.
    qint32 cliScan(const QString& folder, const QString& label) {
        // The test database's connection parameters are stored before the command line runs, so
        // that the medium it writes can be looked up through main() below.
        QuorvaneSDK::ConnectionParameters::of(db()).store();
        QProcess cli;
        cli.start(QStringLiteral(QUORVANE_CLI_PATH),
                  {QStringLiteral("scan"), folder, QStringLiteral("--label"), label,
                   QStringLiteral("--archives"), QStringLiteral("--words"),
                   QStringLiteral("--text-previews"), QStringLiteral("--image-previews"),
                   QStringLiteral("--subfolders"), QStringLiteral("--files"),
                   QStringLiteral("--mp3")});
        // A run longer than 60 seconds gives 0, which the caller's ASSERT_GT turns into a failure
        // instead of a hang.
        if (!cli.waitForFinished(60000))
            return 0;
        // A non-zero exit code fails the test and attaches the command line's error output to the
        // message.
        EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        // The medium is found by its label alone, as mediumId does, so labels must differ between
        // media within one test.
        return main().get_Media(QString(), label, 0, false).id;
    }

    // Folders of `per` files each, named only (no content is read).
    int writeManyFiles(int folders, int per) {
        // For example, writeManyFiles(40, 100) makes folders f0 to f39 with n0.dat to n99.dat in
        // each, and returns 4000. That number is what a completed run's fileCount must equal.
        for (int f = 0; f < folders; ++f) {
            const QString dir = tree + QStringLiteral("/f%1").arg(f);
            QDir().mkpath(dir);
            for (int i = 0; i < per; ++i)
                QuorvaneTest::writeTreeFile(dir + QStringLiteral("/n%1.dat").arg(i), "x");
        }
        // These settings are changed only after the files exist and before any run starts. Runs
        // made after this call read names only, so their length depends on the file count.
        state.settings.ScanCompressedFiles = false;
        state.settings.CreateWordIndex = false;
        state.settings.ImportPreviewText = false;
        state.settings.ImportPreviewImage = false;
        return folders * per;
    }

    // Gives 0 when no medium has the label; OneRunAtATime relies on this to show that the refused
    // run wrote nothing.
    qint32 mediumId(const QString& label) {
        return main().get_Media(QString(), label, 0, false).id;
    }
    // The tree scanned from the dialog once and what the window reads of it
    // shown; the medium's id, 0 when the scan did not end.
    qint32 scannedOnce(const QString& label) {
        // waitForJobs runs only after the run has ended, so the window's own reads are finished
        // before the id is looked up.
        if (!waitForEnd(startFromDialog(tree, label)))
            return 0;
        waitForJobs();
        return mediumId(label);
    }
};

// The dialog's run and the command line's run over the same tree must give identical rows, so the
// dialog turns on every kind of analysis the command line is asked for here.
TEST_P(ScanWindowTest, DialogScanWritesTheCommandLinesRows) {
    QuorvaneTest::writeScanTree(tree);
    ScanningWindow* scan = startFromDialog(tree, QStringLiteral("Desk"));
    ASSERT_NE(scan, nullptr);
    ASSERT_TRUE(waitForEnd(scan));
    waitForJobs();
    EXPECT_EQ(scan->outcome().result, QuorvaneApp::ScanOutcome::Result::Done);
    const qint32 desk = mediumId(QStringLiteral("Desk"));
    ASSERT_GT(desk, 0);

    // A second medium from the same folder. Its id must differ from the first, or the row
    // comparison below would compare a medium with itself.
    const qint32 cli = cliScan(tree, QStringLiteral("Line"));
    ASSERT_GT(cli, 0);
    ASSERT_NE(cli, desk);
    const QStringList deskRows = mediumRows(desk);
    EXPECT_EQ(deskRows, mediumRows(cli));
    // The fixture's six files, their archive entry, MP3 tags and words are all there.
    EXPECT_EQ(deskRows.filter(QRegularExpression("^file:")).size(), 6);
    EXPECT_EQ(deskRows.filter(QRegularExpression("^folder:")).size(), 3);
    EXPECT_FALSE(
        deskRows.filter(QRegularExpression("^mp3:.*/\\|song.mp3\\|Song\\|Band\\|Disc")).isEmpty());
    EXPECT_FALSE(deskRows.filter(QRegularExpression("^entry:.*note.txt")).isEmpty());
    EXPECT_FALSE(deskRows.filter(QRegularExpression("^word:.*zebra")).isEmpty());
}

TEST_P(ScanWindowTest, RunEndShowsTheMediumAndTheFinishedWindow) {
    QuorvaneTest::writeScanTree(tree);
    // The second tab is chosen first. The check at the end then proves that the run's end switched
    // the main window back to its first tab.
    window().tabs()->setCurrentIndex(1);
    ScanningWindow* scan = startFromDialog(tree, QStringLiteral("Shown"));
    ASSERT_NE(scan, nullptr);
    // While the run goes on, the window has this title. After the end, the title label instead
    // starts with "Finish at ".
    EXPECT_EQ(scan->windowTitle(), QStringLiteral("Scanning..."));
    EXPECT_TRUE(scan->isVisible());
    ASSERT_TRUE(waitForEnd(scan));
    waitForJobs();

    EXPECT_TRUE(scan->titleLabel()->text().startsWith(QStringLiteral("Finish at ")));
    EXPECT_EQ(scan->button()->text(), QStringLiteral("&OK"));
    EXPECT_TRUE(scan->button()->isDefault());
    EXPECT_EQ(scan->findChild<QLabel*>(QStringLiteral("Label_FileCounter"))->text(),
              QStringLiteral("Count of processed files: 6"));
    // The fixture holds an archive, so at least one archived file is counted. The label must show
    // the same number as the outcome.
    EXPECT_GE(scan->outcome().counts.archivedFiles, 1);
    EXPECT_EQ(scan->findChild<QLabel*>(QStringLiteral("Label_FileArchivedCounter"))->text(),
              QStringLiteral("Count of archived processed files: %1")
                  .arg(scan->outcome().counts.archivedFiles));
    // The main window shows the new medium on its first tab.
    EXPECT_EQ(window().currentMedium().id, mediumId(QStringLiteral("Shown")));
    EXPECT_EQ(window().tabs()->currentIndex(), 0);

    // OK closes the window.
    scan->button()->click();
    // Lets the click's effects be handled. The check accepts a window that is either gone or only
    // hidden.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window().cataloguing()->scanningWindow() == nullptr ||
                !window().cataloguing()->scanningWindow()->isVisible());
}

// Each time the colours change, the title's text colour is measured against the window's
// background. 4.5 is the usual contrast ratio for readable normal text.
TEST_P(ScanWindowTest, TheGreenTitleIsLegibleInEitherColourChoice) {
    QuorvaneTest::writeScanTree(tree);
    ScanningWindow* scan = startFromDialog(tree, QStringLiteral("Green"));
    ASSERT_NE(scan, nullptr);
    // The application palette is saved so it can be restored at the end, before the last check.
    const QPalette before = QApplication::palette();
    const auto titleContrast = [scan] {
        return QuorvaneTest::contrast(scan->titleLabel()->palette().color(QPalette::WindowText),
                                      scan->palette().color(QPalette::Window));
    };
    // The program's blue, then a dark and a light desktop followed.
    EXPECT_GE(titleContrast(), 4.5);
    QApplication::setPalette(QuorvaneTest::darkDesktopPalette());
    setFollowDesktopColours(true);
    EXPECT_GE(titleContrast(), 4.5);
    // A light desktop is given through QPalette's nine-colour constructor, with a light grey
    // window colour.
    QApplication::setPalette(QPalette(Qt::black, QColor(239, 239, 239), Qt::white, Qt::gray,
                                      Qt::gray, Qt::black, Qt::white, Qt::white,
                                      QColor(239, 239, 239)));
    EXPECT_GE(titleContrast(), 4.5);
    // On the light desktop, the title keeps a green hue: its green channel stays above its red
    // one.
    EXPECT_GT(scan->titleLabel()->palette().color(QPalette::WindowText).greenF(),
              scan->titleLabel()->palette().color(QPalette::WindowText).redF());
    setFollowDesktopColours(false);
    QApplication::setPalette(before);
    EXPECT_GE(titleContrast(), 4.5);
    // The run is waited for so that it does not outlive the test.
    ASSERT_TRUE(waitForEnd(scan));
    waitForJobs();
}

TEST_P(ScanWindowTest, StopAnsweredYesKeepsWhatWasWritten) {
    // 4000 files, so the run is still busy when the first progress report comes.
    const int total = writeManyFiles(40, 100);
    // The single answer the asker gives is Yes to the stop question.
    asker.yesNo = {true};
    ScanningWindow* scan = nullptr;
    bool asked = false;
    // Interval 0 lets every progress report through. This slot is connected before the next one,
    // so it runs first and scan is set before the second slot runs.
    QObject::connect(window().cataloguing(), &CataloguingWindows::scanStarted,
                     [&](ScanningWindow* w) {
                         scan = w;
                         w->setProgressInterval(0);
                     });
    // The first progress report: the frame cannot close the window, then Cancel asks.
    QObject::connect(window().cataloguing(), &CataloguingWindows::scanStarted,
                     [&](ScanningWindow* w) {
                         auto* runner = w->findChild<ScanRunner*>();
                         // The connection uses w as its context, so it goes away with the window.
                         // The asked flag limits the close and the Cancel click to the first
                         // report.
                         QObject::connect(runner, &ScanRunner::progress, w, [&, w] {
                             if (asked)
                                 return;
                             asked = true;
                             // Closing while the run goes on must leave the window open. Only the
                             // button may then ask the stop question.
                             w->close();
                             EXPECT_TRUE(w->isVisible());
                             w->button()->click();
                         });
                     });
    ASSERT_NE(startFromDialog(tree, QStringLiteral("Halted")), nullptr);
    ASSERT_TRUE(waitForEnd(scan));
    waitForJobs();
    ASSERT_TRUE(asked);
    ASSERT_EQ(asker.questions.size(), 1);
    // Only the part of the recorded question after its last '|' is checked.
    EXPECT_TRUE(asker.questions.first().endsWith(
        QStringLiteral("|Do you really want to stop this process?")));
    EXPECT_EQ(scan->outcome().result, QuorvaneApp::ScanOutcome::Result::Stopped);
    const qint32 id = mediumId(QStringLiteral("Halted"));
    ASSERT_GT(id, 0);
    // The count must be between none and all of the files, and must equal the outcome's count. So
    // Stopped keeps everything written before the stop, and nothing after it.
    const qint64 written = fileCount(id);
    EXPECT_GT(written, 0);
    EXPECT_LT(written, total);
    EXPECT_EQ(written, scan->outcome().counts.files);
    // The window is finished and the main window shows what was catalogued.
    EXPECT_EQ(scan->button()->text(), QStringLiteral("&OK"));
    EXPECT_TRUE(scan->titleLabel()->text().startsWith(QStringLiteral("Finish at ")));
    EXPECT_EQ(window().currentMedium().id, id);
}

// The run waits while the stop question is open (a user may take a while
// to answer), and goes on or stops at the answer.
TEST_P(ScanWindowTest, TheRunWaitsWhileTheStopQuestionIsOpen) {
    // Answers No first and then Yes. Each pass has its own label and its own tree.
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "answered Yes" : "answered No");
        const QString label = stop ? QStringLiteral("Stopped") : QStringLiteral("Completed");
        // The second pass's folder lies inside the first's, so its run sees only the files written
        // for that pass.
        tree = QDir(tree).filePath(label);
        const int total = writeManyFiles(40, 100);
        ScanningWindow* scan = nullptr;
        qint32 shown = 0; // files of the last progress report shown
        // -1 means the question has not been asked yet in this pass.
        qint32 whenAsked = -1, afterWaiting = -1;
        asker.yesNo = {stop};
        // Runs while the question is open. It reads the last shown count after 300 ms, then again
        // after another 700 ms. Equal counts mean no progress was reported while the user had not
        // yet answered.
        asker.whileAsked = [&](const QString&) {
            QTest::qWait(300); // reports sent before the run stopped arrive
            whenAsked = shown;
            QTest::qWait(700);
            afterWaiting = shown;
        };
        // The connection is kept so it can be dropped after the pass. Otherwise the second pass's
        // window would also get the first pass's slot.
        QMetaObject::Connection started = QObject::connect(
            window().cataloguing(), &CataloguingWindows::scanStarted, [&](ScanningWindow* w) {
                scan = w;
                w->setProgressInterval(0);
                QObject::connect(w->findChild<ScanRunner*>(), &ScanRunner::progress, w,
                                 [&, w](const QuorvaneApp::ScanProgressInfo& info) {
                                     shown = info.files;
                                     // The first report clicks Cancel once, and only while no
                                     // question has been recorded. The reset of questions and
                                     // whenAsked at the end of the pass lets the next pass ask
                                     // again.
                                     if (whenAsked < 0 && asker.questions.isEmpty())
                                         w->button()->click();
                                 });
            });
        ASSERT_NE(startFromDialog(tree, label), nullptr);
        ASSERT_TRUE(waitForEnd(scan));
        waitForJobs();
        QObject::disconnect(started);
        asker.whileAsked = nullptr;
        asker.questions.clear();
        // At least one file must have been shown before the question opened, or the wait check
        // below would prove nothing.
        ASSERT_GT(whenAsked, 0);
        EXPECT_EQ(afterWaiting, whenAsked); // nothing was catalogued meanwhile
        const qint64 written = fileCount(mediumId(label));
        if (stop) {
            EXPECT_EQ(scan->outcome().result, QuorvaneApp::ScanOutcome::Result::Stopped);
            // A stopped run may hold at most one file beyond the last report shown before the
            // question.
            EXPECT_LE(written, whenAsked + 1);
            EXPECT_LT(written, total);
        } else {
            EXPECT_EQ(scan->outcome().result, QuorvaneApp::ScanOutcome::Result::Done);
            EXPECT_EQ(written, total);
        }
        // Closes the finished window before the next pass starts its own run.
        scan->button()->click();
        whenAsked = -1;
    }
}

// The finished window shows the run's last file and last archive entry,
// whatever the progress interval held back.
TEST_P(ScanWindowTest, TheFinishedWindowShowsTheLastFileAndEntry) {
    QuorvaneTest::writeScanTree(tree);
    ScanningWindow* scan = nullptr;
    QObject::connect(window().cataloguing(), &CataloguingWindows::scanStarted,
                     [&](ScanningWindow* w) {
                         scan = w;
                         // With a 60-second interval, the labels are never refreshed during a run
                         // this short. Only the end can make them show the last file and the last
                         // entry.
                         w->setProgressInterval(60000); // only the first report passes
                     });
    ASSERT_NE(startFromDialog(tree, QStringLiteral("Last")), nullptr);
    ASSERT_TRUE(waitForEnd(scan));
    waitForJobs();
    // counts holds the run's last file and last archive entry. Both must be non-empty for the
    // label checks to mean anything.
    const QuorvaneApp::ScanProgressInfo& last = scan->outcome().counts;
    ASSERT_FALSE(last.currentFile.isEmpty());
    ASSERT_FALSE(last.currentArchivedFile.isEmpty());
    EXPECT_EQ(scan->findChild<QLabel*>(QStringLiteral("LabelProgress"))->text(), last.currentFile);
    EXPECT_EQ(scan->findChild<QLabel*>(QStringLiteral("LabelArchivedProgress"))->text(),
              last.currentArchivedFile);
}

// Start while another run goes on: the dialog stays open with what the
// user typed, and says why.
TEST_P(ScanWindowTest, StartWhileAnotherRunGoesOnKeepsTheDialogAndItsTexts) {
    // 4000 files, so the first run is still going while the second dialog is filled in.
    writeManyFiles(40, 100);
    ScanningWindow* first = startFromDialog(tree, QStringLiteral("First"));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->ScanningInProcess());
    managerAction(QStringLiteral("New"))->trigger();
    NewCatalogueDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // The folder, label, group and description are set as a user would set them. The label is not
    // "First", so the later check finds the second medium.
    dialog->folderChosen(tree);
    dialog->findChild<QLineEdit*>(QStringLiteral("Text_DiskLabel"))->setText("Second");
    dialog->findChild<QLineEdit*>(QStringLiteral("Text_DiskGroup"))->setText("Later");
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("Text_DiskDescritpion"))
        ->setPlainText("typed with care");
    dialog->findChild<QPushButton*>(QStringLiteral("Command_Start"))->click();
    // Deletes run here, so a dialog closed by the click would already be gone. shownDialog still
    // being this dialog shows that it stayed open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(shownDialog(), dialog);
    EXPECT_TRUE(noticeTexts().contains(
        QStringLiteral("A disk is being catalogued: wait for its end or stop it first.")));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("Text_DiskLabel"))->text(), "Second");
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("Text_DiskGroup"))->text(), "Later");
    EXPECT_EQ(
        dialog->findChild<QPlainTextEdit*>(QStringLiteral("Text_DiskDescritpion"))->toPlainText(),
        "typed with care");
    ASSERT_TRUE(waitForEnd(first));
    waitForJobs();
    // Once the first run has ended, Start starts and the dialog goes.
    dialog->findChild<QPushButton*>(QStringLiteral("Command_Start"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shownDialog(), nullptr);
    ScanningWindow* second = window().cataloguing()->scanningWindow();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(waitForEnd(second));
    waitForJobs();
    const Media stored = main().get_Media(QString(), QStringLiteral("Second"), 0, false);
    EXPECT_EQ(stored.Group, QStringLiteral("Later"));
    EXPECT_EQ(stored.Description, QStringLiteral("typed with care"));
}

TEST_P(ScanWindowTest, EscapeAnsweredNoLetsTheRunComplete) {
    // 200 files, enough for a progress report to come before the end.
    const int total = writeManyFiles(5, 40);
    asker.yesNo = {false};
    bool asked = false;
    ScanningWindow* scan = nullptr;
    QObject::connect(
        window().cataloguing(), &CataloguingWindows::scanStarted, [&](ScanningWindow* w) {
            scan = w;
            w->setProgressInterval(0);
            QObject::connect(w->findChild<ScanRunner*>(), &ScanRunner::progress, w, [&, w] {
                if (!asked) {
                    asked = true;
                    QTest::keyClick(w, Qt::Key_Escape); // Escape asks as Cancel does
                }
            });
        });
    ASSERT_NE(startFromDialog(tree, QStringLiteral("Goes on")), nullptr);
    ASSERT_TRUE(waitForEnd(scan));
    waitForJobs();
    EXPECT_TRUE(asked);
    EXPECT_EQ(asker.questions.size(), 1);
    // No lets the run go on, so every file is stored and the result is Done.
    EXPECT_EQ(scan->outcome().result, QuorvaneApp::ScanOutcome::Result::Done);
    EXPECT_EQ(fileCount(mediumId(QStringLiteral("Goes on"))), total);
}

// Update with Yes catalogues the medium afresh; with No the folders not
// read again keep their rows.
TEST_P(ScanWindowTest, UpdateAnsweredYesCleansTheMediumFirst) {
    QuorvaneTest::writeScanTree(tree);
    const qint32 id = scannedOnce(QStringLiteral("Twice"));
    ASSERT_GT(id, 0);
    const QStringList before = mediumRows(id);
    // A folder and a file not in the tree. A cleaning update must remove them, and an appending
    // update must keep them.
    addFolderRow(id, QStringLiteral("/gone/"));
    addFile(id, QStringLiteral("/gone/"), QStringLiteral("old.txt"), 5);

    // The medium is selected in the main window, so that the Update action opens the dialog for
    // it.
    ASSERT_TRUE(window().select_Media(main().get_Media(QString(), QString(), id, false)));
    waitForJobs();
    asker.yesNo = {true};
    managerAction(QStringLiteral("Update"))->trigger();
    NewCatalogueDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->updating());
    // Unchecked so that the run asks the clean-or-append question instead of showing a change
    // report.
    dialog->findChild<QCheckBox*>(QStringLiteral("Check_OnlyChanges"))->setChecked(false);
    dialog->folderChosen(tree);
    dialog->start();
    ScanningWindow* again = window().cataloguing()->scanningWindow();
    ASSERT_TRUE(waitForEnd(again));
    waitForJobs();
    ASSERT_EQ(asker.questions.size(), 1);
    EXPECT_TRUE(asker.questions.first().endsWith(
        QStringLiteral("|The unity Twice is already archived: do you want to clean previous "
                       "archived info (Yes) or just apppend newer (No)?")));
    // After the clean, the rows equal the first scan's rows: the /gone/ rows are removed and
    // nothing is stored twice.
    EXPECT_EQ(mediumRows(id), before);
    EXPECT_EQ(main().get_Medias(false).size(), 1);
}

TEST_P(ScanWindowTest, UpdateAnsweredNoAppendsAndKeepsFoldersNotReadAgain) {
    QuorvaneTest::writeScanTree(tree);
    const qint32 id = scannedOnce(QStringLiteral("Twice"));
    ASSERT_GT(id, 0);
    const QStringList before = mediumRows(id);
    addFolderRow(id, QStringLiteral("/gone/"));
    addFile(id, QStringLiteral("/gone/"), QStringLiteral("old.txt"), 5);
    const QStringList withGone = mediumRows(id);

    ASSERT_TRUE(window().select_Media(main().get_Media(QString(), QString(), id, false)));
    waitForJobs();
    asker.yesNo = {false};
    managerAction(QStringLiteral("Update"))->trigger();
    NewCatalogueDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QCheckBox*>(QStringLiteral("Check_OnlyChanges"))->setChecked(false);
    dialog->folderChosen(tree);
    dialog->start();
    ASSERT_TRUE(waitForEnd(window().cataloguing()->scanningWindow()));
    waitForJobs();
    EXPECT_EQ(asker.questions.size(), 1);
    // Appending keeps the /gone/ rows, and the folders read again do not get duplicate rows.
    EXPECT_EQ(mediumRows(id), withGone);
    EXPECT_NE(mediumRows(id), before);
    // 7 is the tree's six files plus old.txt.
    EXPECT_EQ(fileCount(id), 7);
}

// Offered first: the update shows what changed and writes it on Apply;
// Cancel writes nothing.
TEST_P(ScanWindowTest, UpdateByChangesShowsTheChangesAndWritesThemOnApply) {
    QuorvaneTest::writeScanTree(tree);
    const qint32 id = scannedOnce(QStringLiteral("Twice"));
    ASSERT_GT(id, 0);
    const QStringList before = mediumRows(id);
    // One new file in the tree, so each change report lists exactly one added file.
    QFile added(tree + QStringLiteral("/added.txt"));
    ASSERT_TRUE(added.open(QIODevice::WriteOnly));
    added.write("new");
    added.close();

    // Cancel comes first and must leave the rows as they were. Otherwise the Apply pass would find
    // nothing added.
    for (const bool apply : {false, true}) {
        ASSERT_TRUE(window().select_Media(main().get_Media(QString(), QString(), id, false)));
        waitForJobs();
        managerAction(QStringLiteral("Update"))->trigger();
        NewCatalogueDialog* dialog = shownDialog();
        ASSERT_NE(dialog, nullptr);
        auto* changesOnly = dialog->findChild<QCheckBox*>(QStringLiteral("Check_OnlyChanges"));
        ASSERT_TRUE(changesOnly->isVisible());
        EXPECT_TRUE(changesOnly->isChecked());
        dialog->folderChosen(tree);
        dialog->start();
        ScanningWindow* scan = window().cataloguing()->scanningWindow();
        // The report appears only after the tree has been compared with the stored rows. The wait
        // allows up to 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return scan->changeReport() != nullptr; }, 20000));
        ChangeReportWindow* report = scan->changeReport();
        EXPECT_EQ(report->lists()->tabText(0), QStringLiteral("Added (1)"));
        EXPECT_TRUE(report->findChild<QLabel*>(QStringLiteral("Label_Summary"))
                        ->text()
                        .startsWith(QStringLiteral("1 added")));
        report
            ->findChild<QPushButton*>(apply ? QStringLiteral("Command_Apply")
                                            : QStringLiteral("Command_Cancel"))
            ->click();
        ASSERT_TRUE(waitForEnd(scan));
        waitForJobs();
        // Rows are unchanged after Cancel and changed after Apply.
        EXPECT_EQ(mediumRows(id) == before, !apply);
        // Closes the finished window, so the next pass can start a new run.
        scan->clickButton();
    }
    // This update path never asks a question. The final 7 is the tree's six files plus added.txt.
    EXPECT_TRUE(asker.questions.isEmpty());
    EXPECT_EQ(fileCount(id), 7);
}

TEST_P(ScanWindowTest, UpdateKeepsTheStoredLabelGroupAndDescription) {
    // A medium with no files yet, stored with its label and group.
    const qint32 id =
        addMedia(QStringLiteral("Stored"), QStringLiteral("SER-1"), QStringLiteral("Music"));
    QuorvaneTest::writeScanTree(tree);
    ASSERT_TRUE(window().select_Media(main().get_Media(QString(), QString(), id, false)));
    waitForJobs();
    asker.yesNo = {true};
    managerAction(QStringLiteral("Update"))->trigger();
    NewCatalogueDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    auto* label = dialog->findChild<QLineEdit*>(QStringLiteral("Text_DiskLabel"));
    auto* group = dialog->findChild<QLineEdit*>(QStringLiteral("Text_DiskGroup"));
    EXPECT_EQ(label->text(), QStringLiteral("Stored"));
    EXPECT_EQ(group->text(), QStringLiteral("Music"));
    EXPECT_FALSE(label->isEnabled());
    EXPECT_FALSE(group->isEnabled());
    // If picking a folder took the volume's label, the label field would now read VOLUME. The next
    // check shows it keeps the stored label.
    dialog->setVolumeLabelSource([](const QString&) { return QStringLiteral("VOLUME"); });
    // Cleaned first, as the question's Yes asks.
    dialog->findChild<QCheckBox*>(QStringLiteral("Check_OnlyChanges"))->setChecked(false);
    dialog->folderChosen(tree);
    EXPECT_EQ(label->text(), QStringLiteral("Stored")); // picking a folder keeps it
    dialog->start();
    ASSERT_TRUE(waitForEnd(window().cataloguing()->scanningWindow()));
    waitForJobs();
    const Media stored = main().get_Media(QString(), QString(), id, false);
    EXPECT_EQ(stored.Label, QStringLiteral("Stored"));
    EXPECT_EQ(stored.Group, QStringLiteral("Music"));
    // The medium had no files before, so six is exactly the tree's files. No second medium is
    // made.
    EXPECT_EQ(fileCount(id), 6);
    EXPECT_EQ(main().get_Medias(false).size(), 1);
}

TEST_P(ScanWindowTest, UnreadableStartEndsWithANoticeAndNothingWritten) {
    // startScan is called directly with a folder that does not exist, without going through the
    // dialog.
    ScanningWindow* scan = window().cataloguing()->startScan(
        scanOf(tree + QStringLiteral("/missing"), QStringLiteral("Gone")));
    ASSERT_TRUE(waitForEnd(scan));
    waitForJobs();
    EXPECT_EQ(scan->outcome().result, QuorvaneApp::ScanOutcome::Result::BadStart);
    EXPECT_EQ(scan->button()->text(), QStringLiteral("&OK"));
    // A bad start stores no medium, and it ends the window with OK, like any other end.
    EXPECT_EQ(main().get_Medias(false).size(), 0);
    ASSERT_FALSE(noticeTexts().isEmpty());
    EXPECT_TRUE(noticeTexts().last().startsWith(QStringLiteral("Disk collecting can't start")));
}

TEST_P(ScanWindowTest, OneRunAtATime) {
    // 2000 files keep the first run busy while the second is asked for.
    writeManyFiles(20, 100);
    ScanningWindow* scan = startFromDialog(tree, QStringLiteral("First"));
    ASSERT_NE(scan, nullptr);
    // A second run asked for while one goes on is refused by returning nullptr.
    ScanningWindow* second =
        window().cataloguing()->startScan(scanOf(tree, QStringLiteral("Second")));
    EXPECT_EQ(second, nullptr);
    ASSERT_TRUE(waitForEnd(scan));
    waitForJobs();
    EXPECT_EQ(mediumId(QStringLiteral("Second")), 0);
}

TEST_P(ScanWindowTest, UpdateOfAMediumDeletedMeanwhileWritesNothing) {
    // The medium is deleted before the update is asked for, so its id refers to nothing.
    const qint32 id = addMedia(QStringLiteral("Vanished"), QStringLiteral("SER-9"));
    main().delete_Media(id);
    // The QPointer becomes null once the window is deleted. This is how the checks below see that
    // no window is left behind.
    QPointer<ScanningWindow> scan = window().cataloguing()->startScan(scanOf(tree, QString(), id));
    waitForJobs(); // the medium is read on the worker
    EXPECT_TRUE(noticeTexts().contains(QStringLiteral("Please select a catalog before updating")));
    EXPECT_TRUE(asker.questions.isEmpty());
    // Runs the pending deletes, so a window closed with deleteLater is gone by the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(scan.isNull()) << "the scanning window stays";
    // The update makes no new medium for the deleted one.
    EXPECT_EQ(main().get_Medias(false).size(), 0);
}

// While the medium to update is read the button cancels: no question, no run.
TEST_P(ScanWindowTest, CancelWhileTheMediumToUpdateIsReadStartsNothing) {
    const qint32 id = addMedia(QStringLiteral("Kept"), QStringLiteral("SER-7"));
    // One stored file. Its count must still be one at the end, to show that nothing was cleaned or
    // scanned.
    addFile(id, QStringLiteral("/"), QStringLiteral("old.txt"));
    QuorvaneTest::writeScanTree(tree);
    QPointer<ScanningWindow> scan = window().cataloguing()->startScan(scanOf(tree, QString(), id));
    ASSERT_FALSE(scan.isNull());
    // The window is still reading the medium to update, before any question.
    ASSERT_TRUE(scan->isChecking());
    scan->clickButton();
    waitForJobs();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(scan.isNull()) << "the scanning window stays";
    EXPECT_TRUE(asker.questions.isEmpty());
    EXPECT_EQ(fileCount(id), 1);
}

// The run is on a thread of its own: the main window opens another medium
// while it goes on, and both end as they should.
TEST_P(ScanWindowTest, TheMainWindowBrowsesWhileTheRunGoesOn) {
    // The other medium's sample holds three files; the last check relies on that number.
    const qint32 other = addSampleMedium(QStringLiteral("Other"), QStringLiteral("G"));
    const int total = writeManyFiles(20, 100);
    ScanningWindow* scan = nullptr;
    qint32 shownDuringRun = 0;
    bool stillRunning = false;
    bool asked = false;
    QObject::connect(
        window().cataloguing(), &CataloguingWindows::scanStarted, [&](ScanningWindow* w) {
            scan = w;
            w->setProgressInterval(0);
            QObject::connect(w->findChild<ScanRunner*>(), &ScanRunner::progress, w, [&] {
                if (!asked) {
                    asked = true;
                    // On the first progress report, the main window opens the other medium while
                    // the run goes on.
                    window().PopulateFirstLevelDirsFiles(other);
                }
            });
        });
    // The medium read on the worker is shown while the scan still runs.
    QObject::connect(&window(), &MainWindow::browsed, &window(), [&] {
        // Only the first browse after that request is recorded, together with whether the scan was
        // still running at that moment.
        if (shownDuringRun == 0 && asked) {
            shownDuringRun = window().currentMedium().id;
            stillRunning = scan && scan->ScanningInProcess();
        }
    });
    ASSERT_NE(startFromDialog(tree, QStringLiteral("Busy")), nullptr);
    ASSERT_TRUE(waitForEnd(scan));
    waitForJobs();
    EXPECT_EQ(shownDuringRun, other);
    EXPECT_TRUE(stillRunning);
    // The run still stores every file, and the other medium keeps its three.
    EXPECT_EQ(fileCount(mediumId(QStringLiteral("Busy"))), total);
    EXPECT_EQ(fileCount(other), 3);
}

// The TEST_P tests above run only once the suite is instantiated here, with the parameters this
// macro supplies.
QUORVANE_ENGINE_TEST_SUITE(ScanWindowTest);

} // namespace
