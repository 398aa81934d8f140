/*
 * Builds the column chooser: a tool window with one checkable, draggable item per grid column, and
 * a list that exchanges drags with the grid's header through the column MIME format. Checking an
 * item or dropping a header column on the list calls setColumnShown on the grid; the grid's
 * columnsChanged signal then re-reads every check box. At most one chooser is open at a time,
 * tracked in g_open, which becomes null once that chooser is deleted.
 */
#include "common/FieldsChooser.h"

#include "common/ColumnDrag.h"
#include "common/ReportGrid.h"
#include "common/WindowStyle.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QShortcut>
#include <QVBoxLayout>

namespace QuorvaneGui {

namespace {
// A QPointer, so it reads null after the chooser deletes itself on close.
QPointer<FieldsChooser> g_open;
// Each item keeps its grid column index under this role, so items are found by column, not by row.
constexpr int kColumnRole = Qt::UserRole + 1;
} // namespace

FieldChooserList::FieldChooserList(ReportGrid* grid, QWidget* parent)
    : QListWidget(parent), m_grid(grid) {
    setObjectName(QStringLiteral("FieldChooser1"));
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QStringList FieldChooserList::mimeTypes() const {
    return {kColumnMimeType};
}

QMimeData* FieldChooserList::mimeData(const QList<QListWidgetItem*>& items) const {
    if (items.isEmpty() || !m_grid)
        return nullptr;
    // The drag data carries only the first item, matching the single selection mode.
    return makeColumnMime(m_grid, items.first()->data(kColumnRole).toInt());
}

// The item stays in the list whatever the header does with the drop (the
// list view would remove the rows of a move).
void FieldChooserList::startDrag(Qt::DropActions) {
    QListWidgetItem* item = currentItem();
    if (!item || !m_grid)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(makeColumnMime(m_grid, item->data(kColumnRole).toInt()));
    // The drag is run here instead of by the base class, so a move accepted by the header never
    // takes the item out of the list.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

void FieldChooserList::dragEnterEvent(QDragEnterEvent* event) {
    // Drags that start in the list itself are refused, so an item is never dropped back onto its
    // own list.
    if (event->source() != this && columnFromMime(event->mimeData(), m_grid) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void FieldChooserList::dragMoveEvent(QDragMoveEvent* event) {
    if (event->source() != this && columnFromMime(event->mimeData(), m_grid) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

// A column dragged here from the header is hidden.
void FieldChooserList::dropEvent(QDropEvent* event) {
    const int column = columnFromMime(event->mimeData(), m_grid);
    if (event->source() == this || column < 0 || !m_grid) {
        event->ignore();
        return;
    }
    // Hiding the column makes the grid emit columnsChanged, and refresh then unchecks the item.
    m_grid->setColumnShown(column, false);
    event->acceptProposedAction();
}

FieldsChooser* FieldsChooser::showFor(ReportGrid* grid) {
    if (g_open) {
        g_open->close();
        // close() defers deletion through WA_DeleteOnClose, so the old chooser is deleted here at
        // once, before the new one takes its place.
        delete g_open.data();
    }
    if (!grid)
        return nullptr;
    // Owned by the grid's window, so it stays with that window and is destroyed with it.
    auto* chooser = new FieldsChooser(grid, grid->window());
    g_open = chooser;
    chooser->show();
    chooser->activateWindow();
    chooser->m_list->setFocus();
    return chooser;
}

ReportGrid* FieldsChooser::grid() const {
    return m_grid;
}

FieldsChooser* FieldsChooser::current() {
    return g_open;
}

FieldsChooser::FieldsChooser(ReportGrid* grid, QWidget* owner)
    : QWidget(owner,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_grid(grid), m_list(new FieldChooserList(grid, this)) {
    setObjectName(QStringLiteral("FieldsChooser"));
    setWindowTitle(QStringLiteral("Scegli le colonne"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_list);
    m_list->setAccessibleName(QStringLiteral("Columns"));
    resize(220, 320);
    // A tool window, not a dialog: Escape closes it all the same.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // One item per model column in column order, hidden columns included, so any column can be
    // shown again.
    for (int column = 0; column < grid->columnCount(); ++column) {
        auto* item = new QListWidgetItem(grid->recordModel()->columnDef(column).caption, m_list);
        item->setData(kColumnRole, column);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                       Qt::ItemIsDragEnabled);
    }
    refresh();
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // Setting check states in refresh also emits itemChanged; m_refreshing keeps those signals
        // from reaching the grid.
        if (m_refreshing || !m_grid)
            return;
        m_grid->setColumnShown(item->data(kColumnRole).toInt(), item->checkState() == Qt::Checked);
        refresh(); // the last shown column stays checked
    });
    connect(grid, &ReportGrid::columnsChanged, this, &FieldsChooser::refresh);
    // The chooser closes, and so deletes itself, when its grid goes away.
    connect(grid, &QObject::destroyed, this, &QWidget::close);
    applyWindowStyle(this);
}

void FieldsChooser::refresh() {
    if (!m_grid)
        return;
    m_refreshing = true;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const bool shown = m_grid->isColumnShown(item->data(kColumnRole).toInt());
        item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
    m_refreshing = false;
}

} // namespace QuorvaneGui
