// The catalogue server goes away while the program is open: every action
// of the main window then gives one notice, never a crash or a window that
// stops answering, and the window works again as soon as the server is
// back. The server is a private one, stopped and started by the test.

#include "BrowserFixture.h"

#include "CatalogueWorker.h"
#include "FolderTree.h"
#include "FolderTreeModel.h"
#include "MediaBar.h"
#include "PrivatePgServer.h"
#include "common/GuiPresenter.h"
#include "common/RecordTableModel.h"
#include "common/ReportGrid.h"
#include "engine/SchemaUpgrade.h"
#include "reports/ReportFiles.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace QuorvaneGui;
using namespace QuorvaneSDK;

namespace QuorvaneTest {

namespace {

// The program's own presenter, counting what reaches the user.
class CountingPresenter : public GuiPresenter {
public:
    CountingPresenter() {
        setAsker([this](QWidget*, const QString& title, const QString& text) {
            boxes << title + QLatin1Char('|') + text;
            return false;
        });
    }
    // What passed the one-notice-per-action rule and is shown.
    void presentPopUp(const QString& text, int displayMs, MessageType kind,
                      const QString& soundFile, bool bold) override {
        popUps << text;
        GuiPresenter::presentPopUp(text, displayMs, kind, soundFile, bold);
    }
    int notices() const { return int(boxes.size() + popUps.size()); }
    QStringList all() const { return boxes + popUps; }

    QStringList boxes;  // error reports and questions
    QStringList popUps; // pop-up notices
};

// The user looks at the window for a moment: the program waits for input.
void idle(int ms = 30) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

class ServerGoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PrivatePgServer::available()) {
            if (runningInCi())
                FAIL() << "PostgreSQL server binaries are missing (run scripts/setup test)";
            GTEST_SKIP() << "no PostgreSQL server binaries";
        }
        QString error;
        ASSERT_TRUE(m_server.start(&error)) << error.toStdString();
        const QString name = m_server.createDatabase(QStringLiteral("gone"), &error);
        ASSERT_FALSE(name.isEmpty()) << error.toStdString();
        m_db = std::make_unique<Database>();
        m_db->set_DBPredefinito(SqlSyntax::SqlServer);
        m_db->set_HostPath(m_server.hostWithPort());
        m_db->set_DBName(name);
        m_db->set_DBUserName(m_server.user());
        m_db->set_DBPassword(QString());
        const SchemaUpgrade::Outcome outcome = SchemaUpgrade(*m_db).run();
        ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
        m_main = std::make_unique<Main>(*m_db);

        m_medium = addMedium(QStringLiteral("Archive disc"));
        addFile(QStringLiteral("/"), QStringLiteral("##nullfile##"));
        addFile(QStringLiteral("/"), QStringLiteral("readme.txt"));
        addFile(QStringLiteral("/docs/"), QStringLiteral("##nullfile##"));
        addFile(QStringLiteral("/docs/"), QStringLiteral("letter.txt"));
        addFile(QStringLiteral("/docs/"), QStringLiteral("invoice.txt"));

        QuorvaneSDK::installPresenter(&m_presenter);
        m_state.main = m_main.get();
        m_state.asker = &m_asker;
        m_state.versionText = QStringLiteral("1.2.3");
        m_window = std::make_unique<MainWindow>(m_state);
        m_presenter.setMainWindow(m_window.get());
        m_window->resize(1000, 700);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void TearDown() override {
        m_presenter.setMainWindow(nullptr);
        QuorvaneSDK::installPresenter(nullptr);
        m_window.reset();
        m_main.reset();
        if (m_db)
            m_db->closeConnection();
        m_db.reset();
    }

    qint32 addMedium(const QString& label) {
        Media m;
        m.Label = label;
        m.SerialNumber = QStringLiteral("SN-") + label;
        m.Group = QStringLiteral("Backups");
        m.Type = MediaType::FixedHD;
        EXPECT_TRUE(m_main->set_Media(m));
        return m_main->get_Media(m.SerialNumber, QString(), 0, false).id;
    }
    void addFile(const QString& folder, const QString& name) {
        FileQuorvane f = CatalogueTest::makeFile(m_medium, folder, name, 100);
        m_main->set_Files(f);
    }

    // Runs one action of the user and checks what it showed: one notice, in
    // good time, however many jobs the action started (a refresh: the bar,
    // the caption and the incomplete marks) and however many of them failed.
    void expectOneNotice(const char* what, const std::function<void()>& action) {
        const int before = m_presenter.notices();
        QElapsedTimer timer;
        timer.start();
        action();
        const qint64 ms = timer.elapsed();
        waitForJobs();
        idle();
        const int told = m_presenter.notices() - before;
        EXPECT_EQ(told, 1) << what << ":\n"
                           << (m_presenter.boxes + m_presenter.popUps)
                                  .join(QStringLiteral("\n----\n"))
                                  .toStdString();
        EXPECT_LT(ms, 5000) << what;
    }
    // An action that reads nothing (a menu made from what is shown) tells nothing.
    void expectNoNotice(const char* what, const std::function<void()>& action) {
        const int before = m_presenter.notices();
        action();
        waitForJobs();
        idle();
        EXPECT_EQ(m_presenter.notices(), before) << what;
    }

    // As a click on the medium's item, until what it read is shown.
    void clickMedium() {
        emit m_window->mediaBar()->mediumClicked(m_medium);
        waitForJobs();
    }
    // The window's catalogue jobs have ended and their results are shown.
    void waitForJobs() {
        QElapsedTimer timer;
        timer.start();
        while (m_window->worker().isBusy() && timer.elapsed() < 10000)
            idle(10);
    }
    FolderTree& tree() { return *m_window->folderTree(); }

    PrivatePgServer m_server;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Main> m_main;
    CountingPresenter m_presenter;
    ScriptedAsker m_asker;
    ProgramState m_state;
    std::unique_ptr<MainWindow> m_window;
    qint32 m_medium = 0;
};

TEST_F(ServerGoneTest, EveryActionGivesOneNoticeAndTheWindowWorksAgainWhenTheServerIsBack) {
    clickMedium();
    ASSERT_EQ(m_window->fileModel()->rowCount(), 1);
    ASSERT_EQ(m_presenter.notices(), 0) << m_presenter.all().join('\n').toStdString();

    ASSERT_TRUE(m_server.stop(QStringLiteral("immediate")));
    idle();

    expectOneNotice("opening a medium", [&] { clickMedium(); });
    expectOneNotice("refreshing the media bar", [&] { m_window->refreshMediaBar(); });
    expectOneNotice("opening a folder", [&] {
        tree().openNode(tree().model()->rootIndex());
        waitForJobs();
        const QModelIndex docs = tree().model()->indexOfKey(QStringLiteral("/Archive disc/docs"));
        if (docs.isValid())
            tree().openNode(docs);
        else
            m_window->PopulateFirstLevelDirsFiles(m_medium);
    });
    expectNoNotice("the medium's menu", [&] { delete m_window->buildMediumMenu(m_medium); });
    expectOneNotice("deleting a medium", [&] {
        m_asker.yesNo = {true};
        m_window->deleteMedium(m_medium);
        waitForJobs();
    });
    expectOneNotice("renaming a medium", [&] {
        m_asker.texts = {QStringLiteral("New label")};
        m_window->renameMedium(m_medium);
    });
    expectOneNotice("the caption", [&] { m_window->UpdateCaption(); });

    // The server is back: the same window works without a restart.
    QString error;
    ASSERT_TRUE(m_server.start(&error)) << error.toStdString();
    const int before = m_presenter.notices();
    clickMedium();
    EXPECT_EQ(m_window->currentMedium().id, m_medium);
    EXPECT_EQ(m_window->fileModel()->rowCount(), 1);
    tree().buildWholeTree();
    ASSERT_TRUE(tree().selectFolder(QStringLiteral("/docs/")));
    waitForJobs();
    EXPECT_EQ(m_window->fileModel()->rowCount(), 2);
    m_window->refreshMediaBar();
    waitForJobs();
    EXPECT_EQ(m_presenter.notices(), before)
        << m_presenter.all().mid(before).join('\n').toStdString();
}

// With the medium's files listed, the actions on them.
TEST_F(ServerGoneTest, ActionsOnListedFilesGiveOneNoticeEach) {
    clickMedium();
    tree().buildWholeTree();
    ASSERT_TRUE(tree().selectFolder(QStringLiteral("/docs/")));
    waitForJobs();
    ASSERT_EQ(m_window->fileModel()->rowCount(), 2);

    ASSERT_TRUE(m_server.stop(QStringLiteral("immediate")));
    idle();

    expectOneNotice("selecting a file", [&] { m_window->fileGrid()->selectRow(0); });
    expectNoNotice("the file list's menu", [&] { delete m_window->buildFileMenu(); });
    expectOneNotice("double click on a file", [&] {
        const QModelIndex cell = m_window->fileGrid()->model()->index(0, 0);
        emit m_window->fileGrid()->doubleClicked(cell);
    });
    expectOneNotice("renaming a file", [&] {
        m_asker.texts = {QStringLiteral("renamed.txt")};
        m_window->renameFocusedFile();
    });
    expectOneNotice("deleting a file", [&] {
        m_asker.yesNo = {true};
        m_window->deleteSelectedFiles();
        waitForJobs();
    });
    const qint32 listed = m_window->fileGrid()->idAtRow(0);
    expectOneNotice("a file's properties", [&] { m_window->showProperties(listed, false); });
    int printed = 0;
    m_window->setReportViewer([&printed](const ReportFiles&) { ++printed; });
    const qsizetype asked = m_asker.prompts.size();
    expectOneNotice("printing the medium", [&] { m_window->printMedium(m_medium); });
    expectOneNotice("exporting the medium", [&] { m_window->exportMedium(m_medium); });
    EXPECT_EQ(printed, 0);
    EXPECT_EQ(m_asker.prompts.size(), asked) << "no file asked for what could not be read";
    // Nothing was lost while the server was away.
    QString error;
    ASSERT_TRUE(m_server.start(&error)) << error.toStdString();
    clickMedium();
    tree().buildWholeTree();
    ASSERT_TRUE(tree().selectFolder(QStringLiteral("/docs/")));
    waitForJobs();
    EXPECT_EQ(m_window->fileModel()->rowCount(), 2);
}

} // namespace QuorvaneTest
