// The control panel's "Database" page on both engines: the type list, the
// compaction rules, the preview purges, the summary and a database change.
#include "CatalogueFixture.h"
#include "SettingsTestSupport.h"

#include "settings/ControlPanel.h"

#include "catalogue/FolderRow.h"
#include "engine/UseWatch.h"
#include "foundation/Impostazioni.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

using namespace QuorvaneSDK;
using namespace QuorvaneGui;
using namespace QuorvaneTest;

namespace {

// The pop-up text Manutenzione shows outside set-up mode; tests compare it exactly, so it must
// match the panel's text character for character.
const QString kMaintenanceModeOnly =
    QStringLiteral("This maintenace is allowed only starting Quorvane in maintenance mode");

// The fixture runs once per catalogue engine (see QUORVANE_ENGINE_TEST_SUITE below). Each test
// gets a new panel over the test catalogue: message boxes go to `boxes`, and pop-ups and questions
// are recorded in `presenter`.
class ControlPanelDatabaseTest : public CatalogueTest {
protected:
    void SetUp() override {
        // The files are removed before the base SetUp, so the connection stored below and the
        // values Impostazioni reads start from the defaults rather than from an earlier test's
        // files.
        removeSettingsFiles();
        CatalogueTest::SetUp();
        // With a skipped or failed base fixture there is no catalogue to point the panel at, so no
        // panel is built; TearDown checks IsSkipped for the same reason.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Database.ini now names the test catalogue, so the active-database list and the summary
        // describe it.
        storeAsProgramCatalogue(engineDatabase());
        settings = Impostazioni().get_Values(true);
        m_panel = std::make_unique<ControlPanel>(settings, db());
        m_panel->setMessageShower(boxes.shower());
    }
    void TearDown() override {
        // Clears the hook that watchThisThread may have set; its lambda captures `this`, so it
        // must not outlive the fixture.
        if (!IsSkipped())
            setUseWatch(db(), {});
        // The panel was built over db(), so it is destroyed before the base fixture tears the
        // catalogue down.
        m_panel.reset();
        CatalogueTest::TearDown();
    }

    ControlPanel& panel() { return *m_panel; }
    // Waits until the panel's catalogue work has ended and its result is shown.
    void waitForJobs() {
        // Polls for up to 30000 ms, handling events in 10 ms slices so that results queued by the
        // worker reach the panel; if the panel is still busy afterwards, the assertion fails the
        // test.
        QElapsedTimer timer;
        timer.start();
        while (m_panel->busy() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(m_panel->busy());
    }
    // Counts the statements of the test's (the panel's) connection on this thread.
    void watchThisThread() {
        // The hook runs for each statement but counts only those on the application's main thread.
        // If statementsHere stays 0 across a job, the panel did that catalogue work off the GUI
        // thread.
        setUseWatch(db(), [this] {
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                ++statementsHere;
        });
    }
    template <class T>
    T* control(const char* name) {
        // Searches the panel's children recursively by object name; gives nullptr when no child
        // matches.
        return m_panel->findChild<T*>(QLatin1String(name));
    }
    // The list entries are actions inside the menu of the ButtonPlus_DB tool button. They are
    // found by object name ("Access", "SqlServer"), while their shown texts are the engine names.
    QAction* listEntry(const char* key) {
        return control<QToolButton>("ButtonPlus_DB")
            ->menu()
            ->findChild<QAction*>(QLatin1String(key));
    }
    QStringList popUpTexts() const {
        QStringList texts;
        for (const auto& p : presenter.popUps)
            texts.append(p.text);
        return texts;
    }
    // Adds one text and one image preview for `file` through main().handle_Preview, so each kind
    // gains exactly one PreviewFile row. The image preview comes from a 20x10 red PNG saved in the
    // temporary folder.
    void addPreviews(qint32 file) {
        for (const Preview kind : {Preview::Text, Preview::Image}) {
            ItemPreview item;
            item.Post.Preview = kind;
            item.Post.IDFile = file;
            if (kind == Preview::Text) {
                item.Post.TextToParse = QStringLiteral("words of a text");
            } else {
                QImage image(QSize(20, 10), QImage::Format_RGB888);
                image.fill(Qt::red);
                item.Post.ImageFileName = m_dir.filePath(QStringLiteral("p.png"));
                // An ASSERT inside this void helper returns only from the helper; the calling test
                // goes on and its preview counts then fail.
                ASSERT_TRUE(image.save(item.Post.ImageFileName));
            }
            main().handle_Preview(item);
        }
    }
    // Counts PreviewFile rows whose Type column holds the enum's integer value for `kind`.
    qint64 previews(Preview kind) {
        return scalar(QStringLiteral("SELECT count(*) FROM PreviewFile WHERE Type = %1")
                          .arg(static_cast<int>(kind)));
    }

    RecordingPresenter presenter;
    BoxRecorder boxes;
    QuorvaneSDK::SetUp settings;
    QTemporaryDir m_dir;
    std::unique_ptr<ControlPanel> m_panel;
    // Counts main-thread statements from the moment watchThisThread is first called; nothing
    // resets it, so each test installs the hook just before the step it measures.
    int statementsHere = 0;
};

// On SQLite the "Access" entry is checked and the maintenance button is enabled. On PostgreSQL the
// "SqlServer" entry is checked and the button is disabled.
TEST_P(ControlPanelDatabaseTest, TheListMarksTheStoredTypeAndMaintenanceIsForSQLiteOnly) {
    const auto* tabs = control<QTabWidget>("SmartTab_Options");
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Database"));
    EXPECT_EQ(control<QToolButton>("ButtonPlus_DB")->text(), QStringLiteral("Active database"));
    ASSERT_NE(listEntry("Access"), nullptr);
    ASSERT_NE(listEntry("SqlServer"), nullptr);
    EXPECT_EQ(listEntry("Access")->text(), QStringLiteral("SQLite"));
    EXPECT_EQ(listEntry("SqlServer")->text(), QStringLiteral("PostgreSQL"));
    EXPECT_EQ(listEntry("Access")->isChecked(), !isPostgres());
    EXPECT_EQ(listEntry("SqlServer")->isChecked(), isPostgres());
    auto* maintenance = control<QPushButton>("ButtonPlus_AccessCompactRepair");
    EXPECT_EQ(maintenance->text(), QStringLiteral("SQLite database maintenance"));
    EXPECT_EQ(maintenance->isEnabled(), !isPostgres());
    // The summary's tool tip says which catalogue, without its password.
    EXPECT_TRUE(control<QLabel>("Image_topright_0")
                    ->toolTip()
                    .startsWith(QStringLiteral("Database selezionato: ")));
}

// Without set_OnlySetUp, Manutenzione shows a single Normal pop-up for 10000 ms and asks nothing.
TEST_P(ControlPanelDatabaseTest, MaintenanceOutsideSetUpModeIsRefusedWithAPopUpOnly) {
    panel().Manutenzione();
    ASSERT_EQ(presenter.popUps.size(), 1);
    EXPECT_EQ(presenter.popUps[0].text, kMaintenanceModeOnly);
    EXPECT_EQ(presenter.popUps[0].kind, MessageType::Normal);
    EXPECT_EQ(presenter.popUps[0].displayMs, 10000);
    EXPECT_TRUE(presenter.questions.isEmpty());
}

// In set-up mode PostgreSQL is refused with a pop-up. SQLite asks "Archives compression": a No
// leaves no backup, and a Yes compacts the catalogue off the GUI thread and keeps its rows.
TEST_P(ControlPanelDatabaseTest, MaintenanceInSetUpModeNeedsSQLiteAndAYes) {
    panel().set_OnlySetUp();
    presenter.answerYes = false;
    panel().Manutenzione();
    if (isPostgres()) {
        EXPECT_EQ(popUpTexts(),
                  QStringList{QStringLiteral(
                      "This maintenace is allowed only if you are using SQLite database")});
        EXPECT_TRUE(presenter.questions.isEmpty());
        return;
    }
    EXPECT_EQ(popUpTexts(),
              QStringList{QStringLiteral("Please close all Quorvane instances except this one.")});
    ASSERT_EQ(presenter.questions.size(), 1);
    EXPECT_EQ(presenter.questions[0].first, QStringLiteral("Archives compression"));
    // The backup sits next to the SQLite file: its path plus ".bak".
    const QString backup = engineDatabase().sqlitePath() + QStringLiteral(".bak");
    EXPECT_FALSE(QFileInfo::exists(backup)); // No: nothing was compacted

    // A row added before compacting must still be counted afterwards (see the last check).
    const qint32 disc = addMedia(QStringLiteral("Kept"));
    addFile(disc, QStringLiteral("/"), QStringLiteral("a.txt"));
    presenter.answerYes = true;
    watchThisThread();
    panel().Manutenzione();
    // The button is disabled as soon as the job starts and enabled again once waitForJobs sees the
    // panel idle.
    EXPECT_FALSE(control<QPushButton>("ButtonPlus_AccessCompactRepair")->isEnabled());
    waitForJobs();
    EXPECT_EQ(statementsHere, 0);
    EXPECT_TRUE(control<QPushButton>("ButtonPlus_AccessCompactRepair")->isEnabled());
    EXPECT_EQ(popUpTexts().last(), QStringLiteral("Activity ultimated."));
    EXPECT_TRUE(QFileInfo::exists(backup));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Files WHERE FileName = 'a.txt'")), 1);
}

TEST_P(ControlPanelDatabaseTest, PurgeButtonsRemoveTheirKindOfPreview) {
    const qint32 disc = addMedia(QStringLiteral("Disc"));
    addPreviews(addFile(disc, QStringLiteral("/"), QStringLiteral("a.jpg")));
    ASSERT_EQ(previews(Preview::Text), 1);
    ASSERT_EQ(previews(Preview::Image), 1);

    watchThisThread();
    control<QPushButton>("ButtonPlus_DeletePreviewText")->click();
    EXPECT_FALSE(control<QPushButton>("ButtonPlus_DeletePreviewText")->isEnabled());
    waitForJobs();
    EXPECT_EQ(statementsHere, 0);
    EXPECT_TRUE(control<QPushButton>("ButtonPlus_DeletePreviewText")->isEnabled());
    // The hook is cleared so that the test's own counting queries below are not added to
    // statementsHere.
    setUseWatch(db(), {});
    EXPECT_EQ(previews(Preview::Text), 0);
    EXPECT_EQ(previews(Preview::Image), 1);

    // After the text purge the counts are text 0, image 1. A new file brings them to text 1, image
    // 2, and the image purge must then give text 1, image 0.
    addPreviews(addFile(disc, QStringLiteral("/"), QStringLiteral("b.jpg")));
    control<QPushButton>("ButtonPlus_DeletePreviewImage")->click();
    waitForJobs();
    EXPECT_EQ(previews(Preview::Text), 1);
    EXPECT_EQ(previews(Preview::Image), 0);

    // The ANY button empties PreviewFile whatever the kinds.
    control<QPushButton>("ButtonPlus_DeletePreviewANY")->click();
    waitForJobs();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PreviewFile")), 0);
    // Asks nothing and reports nothing.
    EXPECT_TRUE(presenter.questions.isEmpty());
    EXPECT_TRUE(presenter.popUps.isEmpty());
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

// The summary stays empty until the Database tab (index 1) is shown. It then shows a reading note
// and fills in from a worker. Of the three rows added with addFile, the folderRowName one is not
// counted, giving "2 files"; inner.txt inside a.zip gives "1 files inside".
TEST_P(ControlPanelDatabaseTest, TheSummaryCountsTheCatalogueWhenThePageIsShown) {
    const qint32 disc = addMedia(QStringLiteral("Disc"));
    addFile(disc, QStringLiteral("/"), folderRowName());
    const qint32 archive = addFile(disc, QStringLiteral("/"), QStringLiteral("a.zip"));
    addFile(disc, QStringLiteral("/"), QStringLiteral("b.txt"));
    addEntry(archive, QStringLiteral("inner.txt"));
    auto* summary = control<QLabel>("Label_DatabaseSummary");
    EXPECT_TRUE(summary->text().isEmpty());
    watchThisThread();
    control<QTabWidget>("SmartTab_Options")->setCurrentIndex(1);
    EXPECT_TRUE(summary->text().endsWith(QStringLiteral("Reading the catalogue...")));
    waitForJobs();
    EXPECT_EQ(statementsHere, 0);
    EXPECT_TRUE(summary->text().contains(isPostgres() ? QStringLiteral("PostgreSQL database")
                                                      : QStringLiteral("SQLite file")))
        << summary->text().toStdString();
    EXPECT_TRUE(summary->text().contains(QStringLiteral("1 media\n2 files\n1 files inside")))
        << summary->text().toStdString();
}

// Picking the engine not in use passes that engine to the dialog runner. A false answer leaves
// Database.ini as it was, shows no box and does not emit endProgramRequested.
TEST_P(ControlPanelDatabaseTest, ACancelledDialogChangesNothingAndTheProgramGoesOn) {
    QuorvaneSDK::DatabaseEngine shown = QuorvaneSDK::DatabaseEngine::Unknown;
    panel().setDatabaseDialogRunner([&](QWidget*, QuorvaneSDK::DatabaseEngine engine) {
        shown = engine;
        return false;
    });
    QSignalSpy end(&panel(), &ControlPanel::endProgramRequested);
    const QString before = databaseIni();
    // Triggers the entry of the other engine, so the list's check mark moves and must move back
    // afterwards.
    listEntry(isPostgres() ? "Access" : "SqlServer")->trigger();
    EXPECT_EQ(shown, isPostgres() ? QuorvaneSDK::DatabaseEngine::Sqlite
                                  : QuorvaneSDK::DatabaseEngine::PostgreSql);
    EXPECT_EQ(databaseIni(), before);
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(end.count(), 0);
    // The list shows the stored type again.
    EXPECT_EQ(listEntry("Access")->isChecked(), !isPostgres());
}

// A runner that returns true leads to one Information box, one endProgramRequested and a hidden
// panel. This happens on each engine, even where "Access" is already the stored type.
TEST_P(ControlPanelDatabaseTest, StoredNewSettingsCloseThePanelAndEndTheProgram) {
    panel().setDatabaseDialogRunner([](QWidget*, QuorvaneSDK::DatabaseEngine) { return true; });
    QSignalSpy end(&panel(), &ControlPanel::endProgramRequested);
    panel().show();
    // Typed before the change and checked afterwards in Quorvane.ini, which shows that the
    // settings are written before the program is told to end.
    control<QLineEdit>("Text_maxWords")->setText(QStringLiteral("77"));
    listEntry("Access")->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text,
              QStringLiteral("Quorvane will now close: please open it again!"));
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(end.count(), 1);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(Impostazioni().get_Values(true).CreateWordMaxWords, 77); // the settings written
}

// Instantiates every TEST_P above once for each catalogue engine.
QUORVANE_ENGINE_TEST_SUITE(ControlPanelDatabaseTest);

} // namespace
