// The main window's search field on a small catalogue of each engine: the
// pause after typing, the newest text winning, the keys of the field, the
// archives on request and the quiet empty result.
#include "SdkTestSupport.h"

#include "catalogue/Main.h"
#include "common/ReportGrid.h"
#include "engine/BatchScope.h"
#include "engine/SchemaUpgrade.h"
#include "find/QuickSearch.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace QuorvaneGui;
using namespace QuorvaneSDK;

namespace {

class QuickSearchTest : public QuorvaneTest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const SchemaUpgrade::Outcome outcome = SchemaUpgrade(db()).run();
        ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
        m_main = std::make_unique<Main>(db());
        Media m;
        m.Label = QStringLiteral("Backup");
        m.SerialNumber = QStringLiteral("SN-B");
        m.EAN13 = m_main->get_EAN13(Item::Media);
        ASSERT_TRUE(m_main->set_Media(m));
        m_media = m_main->get_Media(m.SerialNumber, QString(), 0, false).id;
        BatchScope batch(db());
        for (int i = 0; i < 30; ++i)
            m_photos << addFile("/pics/", QStringLiteral("photo %1.jpg").arg(i));
        m_notes = addFile("/docs/", QStringLiteral("notes.txt"));
        m_archive = addFile("/", QStringLiteral("pack.zip"));
        FileQuorvaneCompressed entry;
        entry.ParentFile.id = m_archive;
        entry.Name = QStringLiteral("hidden gem.txt");
        m_main->set_FilesCompressed(entry);
        batch.commit();

        m_window = std::make_unique<QMainWindow>();
        m_window->setCentralWidget(new QTableView);
        m_search = new QuickSearch(*m_main, m_window.get());
        m_search->setPauseMs(80);
        m_window->resize(800, 600);
        m_window->show();
    }
    void TearDown() override {
        m_window.reset();
        m_main.reset();
        EngineTest::TearDown();
    }

    qint32 addFile(const char* folder, const QString& name) {
        FileQuorvane f;
        f.Media.id = m_media;
        f.FolderName = QString::fromLatin1(folder);
        f.Name = name;
        f.Size = 10;
        m_main->set_Files(f);
        return m_main->get_LastIDFile();
    }
    // Waits until the newest search has shown all its rows.
    bool waitComplete(QSignalSpy& shown) {
        for (int turn = 0; turn < 100; ++turn) {
            if (!shown.isEmpty() && shown.last().at(1).toBool())
                return true;
            shown.wait(200);
        }
        return false;
    }
    QList<qint32> shownIds() {
        QList<qint32> ids = m_search->results()->shownIds();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::unique_ptr<Main> m_main;
    std::unique_ptr<QMainWindow> m_window;
    QuickSearch* m_search = nullptr;
    qint32 m_media = 0;
    QList<qint32> m_photos;
    qint32 m_notes = 0;
    qint32 m_archive = 0;
};

TEST_P(QuickSearchTest, TypingSearchesOnceAfterThePause) {
    // The program's own setting (no pause: the keys waiting are handled
    // first, so a paste or a burst of keys is one search), then a pause.
    for (const int pause : {0, 80}) {
        SCOPED_TRACE(pause);
        m_search->setPauseMs(pause);
        m_search->field()->clear();
        const int before = m_search->searchesStarted();
        QSignalSpy shown(m_search, &QuickSearch::resultsShown);
        QTest::keyClicks(m_search->field(), QStringLiteral("photo"));
        // Five keys in a row, no search yet.
        EXPECT_EQ(m_search->searchesStarted(), before);
        ASSERT_TRUE(waitComplete(shown));
        EXPECT_EQ(m_search->searchesStarted(), before + 1);
        EXPECT_EQ(shownIds(), m_photos);
    }
    EXPECT_TRUE(m_search->resultsDock()->isVisible());
    EXPECT_EQ(m_search->summary()->text(), QStringLiteral("Files named \"photo\": 30"));
    // More keys after the pause: one more search.
    QSignalSpy shown(m_search, &QuickSearch::resultsShown);
    const int before = m_search->searchesStarted();
    QTest::keyClicks(m_search->field(), QStringLiteral(" 1"));
    ASSERT_TRUE(waitComplete(shown));
    EXPECT_EQ(m_search->searchesStarted(), before + 1);
    // Both parts anywhere in the name: photo 1, 10 to 19 and 21.
    EXPECT_EQ(m_search->results()->rowsShown(), 12);
}

TEST_P(QuickSearchTest, TheNewestTextWinsOverASearchStillRunning) {
    {
        BatchScope batch(db());
        for (int i = 0; i < 2000; ++i)
            addFile("/more/", QStringLiteral("photo more %1.jpg").arg(i));
        batch.commit();
    }
    QuorvaneApp::TypedSearchOptions slow;
    slow.keysPerStep = 1; // one statement per key: the first search runs long
    slow.serverKeysPerStep = 1;
    slow.firstRows = 1;
    slow.pageWaitMs = 0;
    m_search->setOptions(slow);
    QSignalSpy shown(m_search, &QuickSearch::resultsShown);
    QList<QList<qint32>> seen;
    QList<bool> complete;
    QObject::connect(m_search, &QuickSearch::resultsShown, [&](int, bool last) {
        seen << m_search->results()->shownIds();
        complete << last;
    });
    m_search->field()->setText(QStringLiteral("photo"));
    // The first rows of "photo" are there, the search goes on.
    QTRY_VERIFY_WITH_TIMEOUT(m_search->results()->rowsShown() > 0, 10000);
    EXPECT_TRUE(m_search->isSearching());
    const qsizetype before = seen.size();
    EXPECT_EQ(complete.count(true), 0);
    m_search->field()->setText(QStringLiteral("notes"));
    shown.clear();
    ASSERT_TRUE(waitComplete(shown));
    EXPECT_EQ(m_search->searchesStarted(), 2);
    EXPECT_EQ(shownIds(), QList<qint32>{m_notes});
    // After the text changed no row of the older search was shown, and
    // only the newer search ended.
    for (qsizetype i = before; i < seen.size(); ++i)
        for (qint32 id : seen[i])
            EXPECT_EQ(id, m_notes);
    EXPECT_EQ(complete.count(true), 1);
    QTest::qWait(300);
    EXPECT_EQ(shownIds(), QList<qint32>{m_notes});
    EXPECT_EQ(complete.count(true), 1);
}

TEST_P(QuickSearchTest, NothingMatchingIsQuiet) {
    QuorvaneTest::RecordingPresenter presenter;
    QSignalSpy shown(m_search, &QuickSearch::resultsShown);
    m_search->field()->setText(QStringLiteral("no such name"));
    ASSERT_TRUE(waitComplete(shown));
    EXPECT_EQ(m_search->results()->rowsShown(), 0);
    EXPECT_FALSE(m_search->resultsDock()->isVisible());
    EXPECT_TRUE(presenter.popUps.isEmpty());
}

TEST_P(QuickSearchTest, ArchivesOfMatchingEntriesOnRequest) {
    QSignalSpy shown(m_search, &QuickSearch::resultsShown);
    m_search->field()->setText(QStringLiteral("gem"));
    ASSERT_TRUE(waitComplete(shown));
    EXPECT_EQ(m_search->results()->rowsShown(), 0);
    shown.clear();
    m_search->archivesBox()->setChecked(true);
    ASSERT_TRUE(waitComplete(shown));
    EXPECT_EQ(shownIds(), QList<qint32>{m_archive});
}

TEST_P(QuickSearchTest, KeysOfTheField) {
    QSignalSpy shown(m_search, &QuickSearch::resultsShown);
    QSignalSpy chosen(m_search, &QuickSearch::fileChosen);
    m_search->field()->setText(QStringLiteral("photo 1"));
    ASSERT_TRUE(waitComplete(shown));
    const int rows = m_search->results()->rowsShown();
    ASSERT_GE(rows, 2);
    // Down moves to the second result; Enter chooses it.
    QTest::keyClick(m_search->field(), Qt::Key_Down);
    EXPECT_EQ(m_search->results()->currentIndex().row(), 1);
    QTest::keyClick(m_search->field(), Qt::Key_Up);
    QTest::keyClick(m_search->field(), Qt::Key_Down);
    const qint32 second = m_search->results()->idAtRow(1);
    QTest::keyClick(m_search->field(), Qt::Key_Return);
    ASSERT_TRUE(chosen.size() > 0 || chosen.wait(10000));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].value<Media>().id, m_media);
    EXPECT_EQ(chosen[0][1].toString(), QStringLiteral("/Backup/pics/"));
    EXPECT_EQ(chosen[0][2].toInt(), second);
    // Escape clears the field and the results.
    QTest::keyClick(m_search->field(), Qt::Key_Escape);
    EXPECT_TRUE(m_search->field()->text().isEmpty());
    EXPECT_EQ(m_search->results()->rowsShown(), 0);
    EXPECT_FALSE(m_search->resultsDock()->isVisible());
}

TEST_P(QuickSearchTest, CtrlKAndSlashGiveTheFieldTheFocus) {
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    QWidget* other = m_window->centralWidget();
    other->setFocus();
    ASSERT_TRUE(other->hasFocus());
    QTest::keyClick(other, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(m_search->field()->hasFocus());
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Slash);
    EXPECT_TRUE(m_search->field()->hasFocus());
    // In the field "/" is a character like any other.
    QTest::keyClick(m_search->field(), Qt::Key_Slash);
    EXPECT_EQ(m_search->field()->text(), QStringLiteral("/"));
}

QUORVANE_ENGINE_TEST_SUITE(QuickSearchTest);

} // namespace
