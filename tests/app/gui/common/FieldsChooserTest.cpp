/*
 * Tests the column chooser window of a report grid: it opens from the grid's own menu entry as a
 * tool window of the grid's main window, and only one chooser is open at a time, since opening
 * another replaces the first. Its check list and the grid's shown columns follow each other both
 * ways. Dragging a column from the chooser onto the header shows it at the drop point, and
 * dragging one from the header onto the list hides it. Drags made from another grid are refused.
 * Every test closes its chooser at the end so that the next test starts without one.
 */
#include "common/FieldsChooser.h"
#include "GridSamples.h"
#include "common/ColumnDrag.h"
#include "common/ReportGrid.h"
#include "common/WindowStyle.h"

#include <QAction>
#include <QDropEvent>
#include <QHeaderView>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace QuorvaneGui;

namespace {

// Builds a shown main window holding one file grid filled with the sample files. It sets the same
// object names the program uses, so the grid finds its window as in real use. The window takes
// ownership of the grid through setCentralWidget.
struct GridWindow {
    QMainWindow window;
    ReportGrid* grid = new ReportGrid(GridKind::Files);
    GridWindow() {
        window.setObjectName(QStringLiteral("Main"));
        grid->setObjectName(QStringLiteral("ReportControl_Files"));
        window.setCentralWidget(grid);
        window.resize(900, 400);
        grid->setFiles(GridSamples::someFiles());
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

// Returns the chooser entry whose text matches the caption exactly, or null when there is none, so
// a test can ASSERT on it before using it.
QListWidgetItem* itemCalled(FieldsChooser* chooser, const QString& caption) {
    const auto found = chooser->list()->findItems(caption, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Sends the drag-enter and drop events that a real drag would deliver, in the same order. The drop
// is sent only when the enter event was accepted, as Qt does for a real drag. The unique_ptr keeps
// the mime data alive for both events and frees it on return, because the events only point at it.
void sendDrop(QWidget* target, QMimeData* mimeData, QPoint at) {
    std::unique_ptr<QMimeData> mime(mimeData);
    QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
}

} // namespace

TEST(FieldsChooser, OpensFromTheGridsMenuEntryOwnedByItsWindow) {
    GridWindow w;
    EXPECT_EQ(w.grid->chooseColumnsAction()->text(), QStringLiteral("Choice columns"));
    w.grid->chooseColumnsAction()->trigger();
    FieldsChooser* chooser = FieldsChooser::current();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Scegli le colonne"));
    EXPECT_EQ(chooser->objectName(), QStringLiteral("FieldsChooser"));
    EXPECT_EQ(chooser->list()->objectName(), QStringLiteral("FieldChooser1"));
    EXPECT_EQ(chooser->parentWidget(), &w.window);
    EXPECT_TRUE(chooser->windowFlags() & Qt::Tool);
    EXPECT_FALSE(chooser->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(chooser->isVisible());
    // The chooser is expected to list 25 entries for the files grid.
    EXPECT_EQ(chooser->list()->count(), 25);
    EXPECT_EQ(chooser->palette().color(QPalette::Window), windowBackground());
    chooser->close();
}

TEST(FieldsChooser, OpeningAgainReplacesTheOpenChooser) {
    GridWindow w;
    QPointer<FieldsChooser> first = FieldsChooser::showFor(w.grid);
    FieldsChooser* second = FieldsChooser::showFor(w.grid);
    // The first chooser is expected to be gone as soon as the second opens, not later on the event
    // loop, because the QPointer is already null here.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(FieldsChooser::current(), second);
    second->close();
}

TEST(FieldsChooser, TheCheckListShowsAndHidesColumns) {
    GridWindow w;
    FieldsChooser* chooser = FieldsChooser::showFor(w.grid);
    QListWidgetItem* folder = itemCalled(chooser, QStringLiteral("Folder"));
    QListWidgetItem* media = itemCalled(chooser, QStringLiteral("Media"));
    ASSERT_TRUE(folder && media);
    EXPECT_EQ(folder->checkState(), Qt::Unchecked);
    EXPECT_EQ(media->checkState(), Qt::Checked);
    folder->setCheckState(Qt::Checked);
    media->setCheckState(Qt::Unchecked);
    // Unchecking or checking an entry takes effect on the grid at once: column 16 is "Folder" and
    // column 4 is "Media".
    EXPECT_TRUE(w.grid->isColumnShown(16));
    EXPECT_FALSE(w.grid->isColumnShown(4));
    // The chooser follows changes made from the header's menu too.
    w.grid->setColumnShown(4, true);
    EXPECT_EQ(media->checkState(), Qt::Checked);
    chooser->close();
}

TEST(FieldsChooser, AColumnDraggedOntoTheHeaderIsShownWhereItIsDropped) {
    GridWindow w;
    FieldsChooser* chooser = FieldsChooser::showFor(w.grid);
    QHeaderView* header = w.grid->horizontalHeader();
    // This point lies 5 pixels into the section of column 1, halfway down the header. The test
    // expects the dropped column 16 to take visual position 1 there.
    const QPoint onExtension(header->sectionViewportPosition(1) + 5, header->height() / 2);
    sendDrop(header->viewport(), makeColumnMime(w.grid, 16), onExtension);
    EXPECT_TRUE(w.grid->isColumnShown(16));
    EXPECT_EQ(header->visualIndex(16), 1);
    EXPECT_EQ(itemCalled(chooser, QStringLiteral("Folder"))->checkState(), Qt::Checked);
    chooser->close();
}

TEST(FieldsChooser, AColumnDraggedFromTheHeaderOntoTheListIsHidden) {
    GridWindow w;
    FieldsChooser* chooser = FieldsChooser::showFor(w.grid);
    sendDrop(chooser->list()->viewport(), makeColumnMime(w.grid, 4), QPoint(10, 10));
    EXPECT_FALSE(w.grid->isColumnShown(4));
    chooser->close();
}

TEST(FieldsChooser, AColumnOfAnotherGridIsRefused) {
    GridWindow w;
    ReportGrid other(GridKind::Files);
    FieldsChooser* chooser = FieldsChooser::showFor(w.grid);
    // The mime data describes a column of a different grid of the same kind. The header must
    // refuse it at drag-enter, so no drop is sent.
    std::unique_ptr<QMimeData> mime(makeColumnMime(&other, 16));
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(w.grid->horizontalHeader()->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(w.grid->isColumnShown(16));
    chooser->close();
}
