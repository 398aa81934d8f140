// A result of the main window's search field chosen: the main window shows
// the file's medium, folder and row.

#include "BrowserFixture.h"

#include "FolderTree.h"
#include "catalogue/Main.h"
#include "common/ReportGrid.h"
#include "find/QuickSearch.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace QuorvaneGui;

namespace QuorvaneTest {

class QuickSearchWindowTest : public BrowserTest {};

TEST_P(QuickSearchWindowTest, AChosenResultIsShownInTheBrowser) {
    addSampleMedium(QStringLiteral("Other"), QStringLiteral("G"));
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("H"));
    const qint32 two = static_cast<qint32>(
        scalar(QStringLiteral("SELECT IDFile FROM Files WHERE IDMedia = %1 AND FileName = "
                              "'two.txt'")
                   .arg(id)));
    auto* search = window().findChild<QuickSearch*>();
    ASSERT_TRUE(search);
    QSignalSpy shown(search, &QuickSearch::resultsShown);
    search->field()->setText(QStringLiteral("two"));
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty() && shown.last().at(1).toBool(), 10000);
    ASSERT_EQ(search->results()->rowsShown(), 2);
    const int row = search->results()->rowOfId(two);
    ASSERT_GE(row, 0);
    // Read again on the search's worker, then shown from the window's.
    QSignalSpy chosen(search, &QuickSearch::fileChosen);
    search->chooseRow(row);
    ASSERT_TRUE(chosen.wait(10000));
    waitForJobs();
    EXPECT_EQ(window().currentMedium().id, id);
    EXPECT_EQ(window().folderTree()->currentFolderName(), QStringLiteral("/docs/letters/"));
    EXPECT_EQ(window().fileGrid()->focusedId(), two);
}

QUORVANE_ENGINE_TEST_SUITE(QuickSearchWindowTest);

} // namespace QuorvaneTest
