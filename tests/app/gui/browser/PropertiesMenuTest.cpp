// "Properties" of the file list and of the contained-file list open the
// properties window of the focused row.

#include "BrowserFixture.h"

#include "catalogue/Main.h"
#include "common/ReportGrid.h"
#include "properties/FileProperty.h"

#include <QLabel>
#include <QMenu>
#include <QTableView>

using namespace QuorvaneGui;

namespace QuorvaneTest {

namespace {

// Compares each direct action's text exactly and returns the first match; it returns nullptr when
// none matches, which the callers turn into a failed assertion.
QAction* entryNamed(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Makes the row current through column 0 and selects the whole row, clearing any earlier
// selection, so a menu acting on the focused row sees only this one.
void selectRow(QTableView* view, int row) {
    view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
}

} // namespace

class PropertiesMenuTest : public BrowserTest {
protected:
    // Counts only the property windows that are children of the main window.
    QList<FileProperty*> openWindows() { return window().findChildren<FileProperty*>(); }
};

TEST_P(PropertiesMenuTest, FileListPropertiesShowsTheFocusedFile) {
    const qint32 id = addMedia(QStringLiteral("Disc"), QString(), QStringLiteral("G"));
    addFolderRow(id, QStringLiteral("/"));
    const qint32 zip = addFile(id, QStringLiteral("/"), QStringLiteral("pack.zip"), 2048);
    // A second file in the list means the focused row, not the only row, decides which file is
    // shown.
    addFile(id, QStringLiteral("/"), QStringLiteral("plain.txt"), 1024);
    addEntry(zip, QStringLiteral("inner1.txt"));
    addEntry(zip, QStringLiteral("inner2.txt"));
    window().PopulateFirstLevelDirsFiles(id);
    // The rows must be listed before rowOfId can find the archive; a negative row means it is not
    // there.
    waitForJobs();
    QTableView* files = window().fileGrid();
    const int zipRow = window().fileGrid()->rowOfId(zip);
    ASSERT_GE(zipRow, 0);
    selectRow(files, zipRow);

    QAction* properties = entryNamed(window().buildFileMenu(), QStringLiteral("Properties"));
    ASSERT_TRUE(properties);
    ASSERT_TRUE(properties->isEnabled());
    properties->trigger();
    // The window appears only once the read on the worker has ended, so counting before this wait
    // would find none.
    waitForJobs(); // read on the worker
    ASSERT_EQ(openWindows().size(), 1);
    FileProperty* shown = openWindows().first();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("pack.zip Properties"));
    EXPECT_EQ(shown->propertyValue(8)->text(), QStringLiteral("2 files are into this file"));
    EXPECT_EQ(shown->propertyValue(7)->text(), QStringLiteral("Disc"));
    // Deleting the first window keeps the later count at one, for the entry's window alone;
    // otherwise it would be two.
    delete shown;

    // The entries of the archive: Properties of the focused entry.
    window().showContainedFiles(zip, true);
    waitForJobs();
    QTableView* entries = window().containedGrid();
    // The last contained file of the archive is the one added second, so the title expected below
    // is "inner2.txt Properties".
    const int second =
        window().containedGrid()->rowOfId(main().get_ListOfCompressedContainedFiles(zip).last().id);
    selectRow(entries, second);
    QAction* entryProperties =
        entryNamed(window().buildContainedMenu(), QStringLiteral("Properties"));
    ASSERT_TRUE(entryProperties);
    ASSERT_TRUE(entryProperties->isEnabled());
    entryProperties->trigger();
    waitForJobs();
    ASSERT_EQ(openWindows().size(), 1);
    EXPECT_EQ(openWindows().first()->windowTitle(), QStringLiteral("inner2.txt Properties"));
    EXPECT_EQ(openWindows().first()->propertyValue(8)->text(),
              QStringLiteral("Not a compressed files!"));
}

QUORVANE_ENGINE_TEST_SUITE(PropertiesMenuTest);

} // namespace QuorvaneTest
