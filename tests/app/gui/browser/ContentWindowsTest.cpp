// The windows over file contents, driven as a user drives them, on both
// engines: the duplicates window (groups with their confidence and copies,
// media and minimum size chosen, a double click showing the copy), and a
// medium's checksums, verification and comparison started from its
// context menu. Their reads and jobs run on the catalogue worker: a watch
// on the window's connection counts any statement of the window's thread.

#include "BrowserFixture.h"

#include "PresenceMonitor.h"
#include "TestEnvironment.h"
#include "WrittenFile.h"

#include "CatalogueWorker.h"
#include "ChecksumSettings.h"
#include "ScanJob.h"
#include "analysis/ContentChecksum.h"
#include "catalogue/ChecksumStore.h"
#include "cataloguing/NewCatalogueDialog.h"
#include "duplicates/ContentReports.h"
#include "duplicates/DuplicatesWindow.h"
#include "engine/UseWatch.h"
#include "foundation/ConnectionParameters.h"
#include "settings/ControlPanel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTreeView>
#include <atomic>

using namespace QuorvaneGui;
using namespace QuorvaneSDK;

namespace QuorvaneTest {

namespace {

// The helpers below write a real tree, catalogue it, build menus and wait for the windows' signals
// or reports, while windowStatements holds the count that the watch callback raises, so a test can
// read it as 0 once the windows' work under test is done.
class ContentWindows : public BrowserTest {
protected:
    // From now on, statements of the window's connection on the window's thread are counted.
    void watchWindowThread() {
        // The callback captures this and adds one to windowStatements for each statement the
        // fixture's watch reports.
        BrowserTest::watchWindowThread([this] { ++windowStatements; });
    }
    // Ends the count; the tests call it after their last check of windowStatements, before the
    // steps whose statements they do not assert on.
    void stopWatching() { stopWatchingWindowThread(); }

    // A tree on disk: relative path -> content.
    QString writeTree(const QMap<QString, QByteArray>& files) {
        // Only the first file's mkpath creates root, because "/tree" is appended to the temporary
        // folder's canonical path, so an empty map returns a path with no folder on disk.
        const QString root =
            QDir(makeTempFolder(QStringLiteral("qv-content"))).canonicalPath() + "/tree";
        for (auto it = files.begin(); it != files.end(); ++it) {
            const QString path = root + "/" + it.key();
            // QFileInfo(path).path() is the file's parent, so photos/ and notes/ exist before
            // their files are written.
            QDir().mkpath(QFileInfo(path).path());
            // This is EXPECT rather than ASSERT, so a failed write is recorded and the remaining
            // files are still written.
            EXPECT_TRUE(writeTestFile(path, it.value()));
        }
        return root;
    }
    // This gives four files of 5, 5000, 7000 and 11 bytes, which is where the later counts of "4
    // of 4" and "2 of 4" come from.
    static QMap<QString, QByteArray> sampleTree() {
        return {{"a.txt", "alpha"},
                {"photos/b.jpg", QByteArray(5000, 'b')},
                {"photos/c.jpg", QByteArray(7000, 'c')},
                {"notes/d.txt", "delta delta"}};
    }
    // The tree catalogued as a scan from the new-catalogue dialog does it.
    qint32 scan(const QString& root, const QString& label) {
        // MP3 tags are off and sub-folders on, so the files under photos/ and notes/ are
        // catalogued along with a.txt.
        QuorvaneApp::ScanRequest r;
        r.path = root;
        r.label = label;
        r.readMp3Tags = false;
        r.settings.ScanSubFolders = true;
        // The job runs to its end on the test's thread, against connection parameters taken from
        // the fixture's database.
        const QuorvaneApp::ScanOutcome o =
            QuorvaneApp::ScanJob(r).run(QuorvaneSDK::ConnectionParameters::of(db()));
        EXPECT_EQ(o.result, QuorvaneApp::ScanOutcome::Result::Done);
        // The id is returned even when the scan did not end as Done; callers check that it is
        // positive.
        return o.media.id;
    }
    void waitConnected(qint32 media) {
        // This waits up to 10 seconds for the window to count the medium as connected, because
        // verification and the checksums read the medium's files.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window().isConnected(media); }, 10000));
    }
    // The entry with that object name of the medium's context menu (made
    // anew: the entries of the menu made before go).
    QAction* menuAction(qint32 media, const QString& name) {
        // Each call builds a fresh menu, so the returned action belongs to the newest menu only.
        return action(window().buildMediumMenu(media), name);
    }
    static QAction* action(QMenu* menu, const QString& name) {
        // Returns nullptr when neither the menu nor any of its sub-menus holds an action with that
        // object name.
        QAction* found = menu->findChild<QAction*>(name);
        if (!found)
            for (QMenu* sub : menu->findChildren<QMenu*>())
                if ((found = sub->findChild<QAction*>(name)))
                    break;
        return found;
    }
    // The report window of that name once its report is shown.
    JobReportWindow* report(const QString& name) {
        // This polls up to 30 seconds for a child window with that object name that has finished
        // running; on a timeout the failure is recorded and w may be null or still running.
        JobReportWindow* w = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                w = window().findChild<JobReportWindow*>(name);
                return w && !w->isRunning();
            },
            30000));
        return w;
    }
    static QStringList column(const JobReportWindow* w, int c) {
        // cells.value(c) yields an empty string for a row with fewer cells, and the sort makes the
        // result independent of row order; for the compare report, column 1 reads {"",
        // "notes/d.txt"}.
        QStringList texts;
        for (int r = 0; r < w->rows()->rowCount(); ++r)
            texts << w->rows()->row(r).cells.value(c);
        texts.sort();
        return texts;
    }
    DuplicatesWindow* openDuplicates() {
        // The spy is connected only after openDuplicates returns, so it catches a groupsShown
        // emitted later, not one emitted during the call.
        DuplicatesWindow* w = window().openDuplicates();
        QSignalSpy shown(w, &DuplicatesWindow::groupsShown);
        EXPECT_TRUE(shown.wait(30000));
        return w;
    }
    void searchAgain(DuplicatesWindow* w) {
        QSignalSpy shown(w, &DuplicatesWindow::groupsShown);
        // Clicking search runs the query again with the media and minimum size set in the window,
        // and the wait lasts until the new groups are shown.
        QTest::mouseClick(w->searchButton(), Qt::LeftButton);
        ASSERT_TRUE(shown.wait(30000));
    }
    static QString cell(const QAbstractItemModel* m, int row, int column,
                        const QModelIndex& parent = {}) {
        return m->index(row, column, parent).data().toString();
    }

    // This is reset only when the fixture is created, so a second watch in the same test keeps
    // adding to the first count.
    int windowStatements = 0;
};

TEST_P(ContentWindows, TheDuplicatesWindowGroupsCopiesFiltersAndShowsTheChosenCopy) {
    const qint32 disc = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    const qint32 copy = addSampleMedium(QStringLiteral("Copy"), QStringLiteral("G"));
    const qint32 other = addMedia(QStringLiteral("Other"));
    // The window is created before the watch starts, so the statements of its opening are not
    // counted.
    addFile(other, QStringLiteral("/"), QStringLiteral("a.txt"), 999); // other size: no copy
    window();
    watchWindowThread();
    DuplicatesWindow* w = openDuplicates();
    // Consistency faults of the tree model are reported as warnings and do not fail the test.
    QAbstractItemModelTester tester(w->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    // All three media are listed, Other included, even though none of its files has a copy.
    EXPECT_EQ(w->mediaList()->count(), 3);
    DuplicateTreeModel* m = w->model();
    ASSERT_EQ(m->rowCount(), 3); // a.txt, one.txt, two.txt
    using C = DuplicateTreeModel;
    QStringList names;
    // Each group stands for one file held on both Disc and Copy, and neither medium is connected,
    // hence "0 of 2".
    for (int g = 0; g < 3; ++g) {
        names << cell(m, g, C::File);
        EXPECT_EQ(cell(m, g, C::Confidence), QStringLiteral("same name, size and date"));
        EXPECT_EQ(cell(m, g, C::Medium), QStringLiteral("2 copies"));
        EXPECT_EQ(cell(m, g, C::Connected), QStringLiteral("0 of 2"));
        const QModelIndex group = m->index(g, 0);
        ASSERT_EQ(m->rowCount(group), 2);
        QStringList media{cell(m, 0, C::Medium, group), cell(m, 1, C::Medium, group)};
        media.sort();
        EXPECT_EQ(media, (QStringList{"Copy", "Disc"}));
        EXPECT_EQ(cell(m, 0, C::Connected, group), QStringLiteral("not connected"));
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.txt", "one.txt", "two.txt"}));
    EXPECT_TRUE(w->summary()->text().startsWith(QStringLiteral("3 groups, 6 copies")))
        << w->summary()->text().toStdString();

    // Only one medium looked in: nothing is held twice.
    for (int i = 0; i < w->mediaList()->count(); ++i)
        if (w->mediaList()->item(i)->text() == QStringLiteral("Copy"))
            w->mediaList()->item(i)->setCheckState(Qt::Unchecked);
    searchAgain(w);
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_EQ(w->summary()->text(), QStringLiteral("No file is held more than once."));

    // Every medium again, files of 2 KB and more: two.txt (2500 bytes) only.
    for (int i = 0; i < w->mediaList()->count(); ++i)
        w->mediaList()->item(i)->setCheckState(Qt::Checked);
    // The value is in KB, so 2 keeps files of at least 2048 bytes and drops the smaller sample
    // files.
    w->minimumSize()->setValue(2);
    searchAgain(w);
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(cell(m, 0, C::File), QStringLiteral("two.txt"));
    // This covers all three searches, their reads included, so none of them ran a statement on the
    // window's thread.
    EXPECT_EQ(windowStatements, 0);
    stopWatching();

    // A double click on a copy shows it in the main window.
    w->tree()->expandAll();
    const QModelIndex group = m->index(0, 0);
    // The second copy of the only group, taken in its Folder column; copyAt gives the row behind
    // it, whose medium is either Disc or Copy.
    const QModelIndex second = m->index(1, C::Folder, group);
    const CopyRow* chosen = m->copyAt(second);
    ASSERT_NE(chosen, nullptr);
    const qint32 medium = chosen->IDMedia;
    EXPECT_TRUE(medium == disc || medium == copy);
    const QRect cellRect = w->tree()->visualRect(second);
    QSignalSpy chosenSpy(w, &DuplicatesWindow::fileChosen);
    // The single click first selects the cell, and the double click then must emit fileChosen
    // exactly once.
    QTest::mouseClick(w->tree()->viewport(), Qt::LeftButton, {}, cellRect.center());
    QTest::mouseDClick(w->tree()->viewport(), Qt::LeftButton, {}, cellRect.center());
    ASSERT_EQ(chosenSpy.size(), 1);
    // Showing the copy reads its folder on the worker, so the current medium is checked only after
    // the jobs end.
    waitForJobs();
    EXPECT_EQ(window().currentMedium().id, medium);
    w->close();
}

TEST_P(ContentWindows, ChecksumsVerifyAndCompareRunFromTheMediumsMenu) {
    const QMap<QString, QByteArray> files = sampleTree();
    const QString root = writeTree(files);
    const qint32 media = scan(root, QStringLiteral("Holidays"));
    ASSERT_GT(media, 0);
    waitConnected(media);
    // The menu is built before the watch starts, so building it is not counted.
    QAction* checksums = menuAction(media, QStringLiteral("action_Checksums"));
    ASSERT_NE(checksums, nullptr);
    watchWindowThread();
    checksums->trigger();
    JobReportWindow* sums = report(QStringLiteral("Form_Checksums"));
    ASSERT_NE(sums, nullptr);
    EXPECT_TRUE(sums->summary()->text().contains(QStringLiteral("4 of 4 file(s) of the medium have "
                                                                "their checksum")))
        << sums->summary()->text().toStdString();
    // Once the job has ended, the button that stopped it now reads Close.
    EXPECT_EQ(sums->stopButton()->text(), QStringLiteral("Close"));
    EXPECT_EQ(windowStatements, 0);
    stopWatching();
    // A separate store over the fixture's database checks what the job wrote: one checksum per
    // file, with b.jpg's content among them.
    const auto stored = ChecksumStore(db()).checksums(media);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 4);
    EXPECT_TRUE(stored->values().contains(ContentChecksum::ofBytes(files.value("photos/b.jpg"))));

    // Changed in place with its time put back; one deleted, one added.
    const QString b = root + "/photos/b.jpg";
    const QDateTime then = QFileInfo(b).lastModified();
    // The content changes while the size stays at 5000 bytes and the old modification time is put
    // back, so only a content check can tell, which verify reports as silent corruption.
    ASSERT_TRUE(writeTestFile(b, QByteArray(5000, 'x')));
    {
        QFile f(b);
        // The file is opened read-write because setFileTime needs an open file.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(then, QFileDevice::FileModificationTime));
    }
    // d.txt becomes "missing" and new.jpg "new" in the verify report.
    ASSERT_TRUE(QFile::remove(root + "/notes/d.txt"));
    ASSERT_TRUE(writeTestFile(root + "/photos/new.jpg", "new"));

    // The menu takes the medium's label from the media the window follows.
    watchWindowThread();
    QMenu* menu = window().buildMediumMenu(media);
    EXPECT_TRUE(menu->actions().first()->text().endsWith(QStringLiteral("Holidays")));
    QAction* verify = action(menu, QStringLiteral("action_Verify"));
    QAction* compare = action(menu, QStringLiteral("action_CompareFolder"));
    ASSERT_NE(verify, nullptr);
    ASSERT_NE(compare, nullptr);
    // Verify is enabled because the medium is connected; the last test shows it off for an absent
    // medium.
    EXPECT_TRUE(verify->isEnabled());
    verify->trigger();
    JobReportWindow* v = report(QStringLiteral("Form_Verify"));
    ASSERT_NE(v, nullptr);
    // Each change made above gives exactly one row.
    EXPECT_EQ(column(v, 0), (QStringList{"missing", "new", "silent corruption"}));
    EXPECT_TRUE(v->summary()->text().contains(QStringLiteral("1 silent corruption")))
        << v->summary()->text().toStdString();
    EXPECT_TRUE(v->table()->isVisible());
    for (int r = 0; r < v->rows()->rowCount(); ++r)
        if (v->rows()->row(r).cells.at(0) == QStringLiteral("silent corruption")) {
            EXPECT_EQ(v->rows()->row(r).cells.at(1), QStringLiteral("photos/b.jpg"));
            // Only the silent corruption row is checked for the alarm colour.
            EXPECT_EQ(v->rows()->index(r, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
                      alarmColour());
        }

    // The catalogue compared with the folder as it is now.
    asker.files = {root};
    compare->trigger();
    JobReportWindow* c = report(QStringLiteral("Form_Compare"));
    ASSERT_NE(c, nullptr);
    // The catalogue is side A: d.txt is only in it and new.jpg only on disk, while the rewritten
    // b.jpg gives no row.
    EXPECT_EQ(column(c, 0), (QStringList{"only in A", "only in B"}));
    EXPECT_EQ(column(c, 1), (QStringList{"", "notes/d.txt"}));
    EXPECT_EQ(column(c, 2), (QStringList{"", "photos/new.jpg"}));
    EXPECT_EQ(windowStatements, 0);
}

TEST_P(ContentWindows, StoppedChecksumsGoOnWhereTheyStoppedAndVerifyNeedsTheMedium) {
    const qint32 media = scan(writeTree(sampleTree()), QStringLiteral("Backup"));
    const qint32 absent = addSampleMedium(QStringLiteral("Away"), QStringLiteral("G"));
    waitConnected(media);
    // The absent medium must have a place in the presence monitor before the menu and verifyMedium
    // are asked about it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().presence()->place(absent) != nullptr; }));
    // The worker is busy: the checksums wait in its queue and are stopped there.
    std::atomic<bool> release{false};
    // This job spins until release is set, so the checksum job posted next waits in the worker's
    // queue.
    window().worker().post(
        QString(),
        [&release](QuorvaneApp::JobContext&) {
            while (!release)
                QThread::msleep(2);
        },
        nullptr, [](const QuorvaneApp::JobResult<bool>&) {});
    JobReportWindow* first = window().computeChecksums(media);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->stopButton()->text(), QStringLiteral("Stop"));
    // The stop is clicked while the job is still queued, so it ends before reading any file, as
    // the count of 0 shows.
    QTest::mouseClick(first->stopButton(), Qt::LeftButton);
    release = true;
    waitForJobs();
    EXPECT_TRUE(first->summary()->text().startsWith(QStringLiteral("Stopped")))
        << first->summary()->text().toStdString();
    EXPECT_EQ(ChecksumStore(db()).counts(media)->withChecksum, 0);
    first->close();

    // The second run reads all four files because the stopped run stored none.
    JobReportWindow* again = window().computeChecksums(media);
    waitForJobs();
    EXPECT_EQ(ChecksumStore(db()).counts(media)->withChecksum, 4);
    EXPECT_TRUE(again->summary()->text().startsWith(QStringLiteral("4 file(s) read")))
        << again->summary()->text().toStdString();
    // A reason longer than the window stays within it, whole in its tooltip.
    const QString reason = QStringLiteral("/media/") + QString(300, QLatin1Char('a')) +
                           QStringLiteral("/photo.jpg: changed since the scan");
    // One row whose first cell is a 300-character path: the column is kept within the viewport,
    // and the tooltip gives the whole text back.
    again->showReport(QStringLiteral("1 file(s) passed over"), {{{reason}, {}, {}, {}}});
    EXPECT_LE(again->table()->columnWidth(0), again->table()->viewport()->width());
    EXPECT_EQ(again->rows()->index(0, 0).data(Qt::ToolTipRole).toString(), reason);

    // A medium that is not connected cannot be verified.
    QAction* verify = menuAction(absent, QStringLiteral("action_Verify"));
    ASSERT_NE(verify, nullptr);
    EXPECT_FALSE(verify->isEnabled());
    // verifyMedium opens no window for the absent medium and shows the message checked below
    // instead.
    EXPECT_EQ(window().verifyMedium(absent), nullptr);
    ASSERT_FALSE(presenter.popUps.isEmpty());
    EXPECT_EQ(presenter.popUps.last().text, QStringLiteral("Connect Away to verify it."));
}

// Files gone since the scan are passed over and not counted as read.
TEST_P(ContentWindows, TheChecksumReportCountsOnlyTheFilesRead) {
    const QString root = writeTree(sampleTree());
    const qint32 media = scan(root, QStringLiteral("Backup"));
    ASSERT_GT(media, 0);
    waitConnected(media);
    // The two removed files are counted as passed over; the other two are read.
    ASSERT_TRUE(QFile::remove(root + "/a.txt"));
    ASSERT_TRUE(QFile::remove(root + "/notes/d.txt"));
    JobReportWindow* sums = window().computeChecksums(media);
    ASSERT_NE(sums, nullptr);
    waitForJobs();
    const QString text = sums->summary()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("2 file(s) read"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2 of 4 file(s) of the medium have their checksum")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2 file(s) passed over"))) << text.toStdString();
}

TEST_P(ContentWindows, TheControlPanelsChecksumSwitchIsProposedByTheNewCatalogueDialog) {
    // The switch must start off; this test turns it off again at its end.
    ASSERT_FALSE(QuorvaneApp::checksumsAtScan());
    ControlPanel* panel = window().openControlPanel();
    auto* button = panel->findChild<QToolButton*>(QStringLiteral("ButtonPlus_Checksums"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isChecked());
    // A click on the panel's button sets the program-wide setting, which the dialog then takes up.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(QuorvaneApp::checksumsAtScan());
    panel->close();

    // The dialog proposes it; its run ends with the checksums read.
    state.settings.ScanSubFolders = true;
    const QString root = writeTree(sampleTree());
    NewCatalogueDialog* dialog = window().openNewCatalog(false);
    ASSERT_NE(dialog, nullptr);
    auto* box = dialog->findChild<QToolButton*>(QStringLiteral("ButtonPlus_Checksums"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(dialog->computeChecksums());
    dialog->folderChosen(root);
    // The scan runs first, and the checksum report appears after it, hence the wait on
    // Form_Checksums.
    dialog->start();
    JobReportWindow* sums = report(QStringLiteral("Form_Checksums"));
    ASSERT_NE(sums, nullptr);
    EXPECT_TRUE(sums->summary()->text().contains(QStringLiteral("4 of 4 file(s)")))
        << sums->summary()->text().toStdString();

    // Off in the dialog: this run reads none.
    QuorvaneApp::setChecksumsAtScan(false);
    NewCatalogueDialog* plain = window().openNewCatalog(false);
    EXPECT_FALSE(plain->computeChecksums());
}

QUORVANE_ENGINE_TEST_SUITE(ContentWindows);

} // namespace

} // namespace QuorvaneTest
