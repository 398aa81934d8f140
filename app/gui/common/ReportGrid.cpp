/*
 * Drives a file grid: a table view over a typed record model, reached only through a sort proxy,
 * so rows handed out by the view are proxy rows and record ids are read back through IdRole. The
 * constructor builds the model for the grid's kind, connects the proxy, sets up the view and then
 * calls resetLayout, which fills m_widths. The header's sectionResized handler keeps m_widths
 * current. currentLayout and applyLayout turn the header's order, widths, visibility and sort into
 * a GridLayout and back, and that layout is saved to and read from a file. An event filter on the
 * header's viewport lets columns be dragged to and from the column chooser. scrollTo remembers its
 * target while the proxy sorts, so sortApplied can scroll to it again in the new order.
 */
#include "common/ReportGrid.h"

#include "common/ColumnDrag.h"
#include "common/FieldsChooser.h"
#include "common/GridSortProxy.h"
#include "foundation/Helpers.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace QuorvaneGui {

namespace {
// applyLayout replaces a saved width above this, or one that is not positive, with the column's
// computed default.
constexpr int kMaxColumnWidth = 4000;
}

// Every row is the font height plus 6 pixels; with a font 15 pixels tall, rows are 21 pixels.
int ReportGrid::uniformRowHeight() const {
    return fontMetrics().height() + 6;
}

// The window's styling may change the font after the grid was built.
void ReportGrid::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier, so that modifier is masked off; otherwise
    // keypad Enter would never count as a bare Enter.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Only a bare Enter, outside an edit and with a current cell, acts as a double click; every
    // other key, including Enter during an edit, goes to the base class.
    if (enter && modifiers == Qt::NoModifier && state() != EditingState &&
        currentIndex().isValid()) {
        // Accepted here, so a dialog's default button does not take it too.
        event->accept();
        // Emitting doubleClicked reuses whatever the owner connected to double clicks, passing the
        // current cell's proxy index.
        emit doubleClicked(currentIndex());
        return;
    }
    QTableView::keyPressEvent(event);
}

void ReportGrid::changeEvent(QEvent* event) {
    // Row height is set once rather than measured per row, so a font change must reset the default
    // section size; otherwise rows keep the old height.
    if (event->type() == QEvent::FontChange)
        verticalHeader()->setDefaultSectionSize(uniformRowHeight());
    QTableView::changeEvent(event);
}

ReportGrid::ReportGrid(GridKind kind, QWidget* parent)
    : QTableView(parent), m_kind(kind),
      m_model(kind == GridKind::Files ? static_cast<RecordTableModel*>(new FileTableModel(this))
                                      : new ContainedFileTableModel(this)),
      m_proxy(new GridSortProxy(this)),
      m_chooseColumns(new QAction(QStringLiteral("Choice columns"), this)) {
    m_proxy->setSourceModel(m_model);
    // The view sees only the proxy, so every row it reports has to be mapped through the proxy to
    // reach a record.
    setModel(m_proxy);
    setUpView();
    // Edits happen in the model, so the signal is forwarded from there, carrying the record id
    // rather than a row.
    connect(m_model, &RecordTableModel::cellEdited, this, &ReportGrid::cellEdited);
    // sortApplied runs when the proxy finishes an order and repeats a scroll that was asked for
    // during the sort.
    connect(m_proxy, &GridSortProxy::sortApplied, this, &ReportGrid::sortApplied);
    // A long list's rows wait for their order: the pointer says so.
    connect(m_proxy, &GridSortProxy::sortingChanged, this, [this](bool sorting) {
        if (sorting)
            viewport()->setCursor(Qt::BusyCursor);
        else
            viewport()->unsetCursor();
    });
    connect(m_chooseColumns, &QAction::triggered, this, &ReportGrid::showColumnChooser);
    // Runs last because it needs the model and the header set up. It fills m_widths, and the
    // sectionResized handler only updates columns that m_widths already holds.
    resetLayout();
}

void ReportGrid::setUpView() {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Editing starts with the edit key or a click on an already selected cell, which leaves a
    // double click free for the doubleClicked signal.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setWordWrap(false);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tab leaves the grid for the next control; the arrow keys move between cells.
    setTabKeyNavigation(false);

    // Every row has the same height, fixed once: nothing is measured per row,
    // so 100,000 rows scroll as fast as 100.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(uniformRowHeight());

    QHeaderView* header = horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setSortIndicatorClearable(true);
    // The indicator is set to -1 before sorting is enabled, so enabling it asks for column -1, the
    // model's own order, instead of sorting by column 0.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, &ReportGrid::showHeaderMenu);
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // A hidden section reports size 0; skipping it keeps the last visible width for when the
        // column is shown again. Columns that m_widths does not hold yet are skipped too.
        if (size > 0 && column < m_widths.size())
            m_widths[column] = size;
    });
    // The header's empty part keeps the colour of its captions, not the
    // window's background.
    QPalette captions = header->palette();
    captions.setColor(QPalette::Window, captions.color(QPalette::Button));
    header->setPalette(captions);
    header->viewport()->setAcceptDrops(true);
    // Mouse and drop events on the header's viewport pass through this grid's eventFilter, which
    // hands them to the two drag helpers.
    header->viewport()->installEventFilter(this);
}

FileTableModel* ReportGrid::fileModel() const {
    // Gives nullptr for the other kind; the row setters below use this to ignore records of the
    // wrong type.
    return m_kind == GridKind::Files ? static_cast<FileTableModel*>(m_model) : nullptr;
}

ContainedFileTableModel* ReportGrid::containedFileModel() const {
    return m_kind == GridKind::ContainedFiles ? static_cast<ContainedFileTableModel*>(m_model)
                                              : nullptr;
}

void ReportGrid::setFiles(QList<QuorvaneSDK::FileQuorvane> files) {
    if (FileTableModel* model = fileModel()) {
        model->setRecords(std::move(files));
    }
}

void ReportGrid::appendFiles(const QList<QuorvaneSDK::FileQuorvane>& files) {
    if (FileTableModel* model = fileModel()) {
        model->appendRecords(files);
    }
}

void ReportGrid::setContainedFiles(QList<QuorvaneSDK::FileQuorvaneCompressed> files) {
    if (ContainedFileTableModel* model = containedFileModel()) {
        model->setRecords(std::move(files));
    }
}

void ReportGrid::clearRows() {
    // The grid holds one model, of one of the two kinds, so exactly one of these branches clears
    // rows.
    if (FileTableModel* model = fileModel())
        model->clear();
    if (ContainedFileTableModel* model = containedFileModel())
        model->clear();
}

bool ReportGrid::isSorting() const {
    return m_proxy->isSorting();
}

// A row scrolled to while the rows were being sorted is shown again where
// the new order puts it.
void ReportGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QTableView::scrollTo(index, hint);
    // The row order is about to change, so the index is kept as a persistent index that follows
    // its row through the reorder, ready for sortApplied.
    if (m_proxy->isSorting()) {
        m_scrollAfterSort = index;
        m_scrollHint = hint;
    }
}

void ReportGrid::sortApplied() {
    // std::exchange also empties the stored index, so a later sort does not scroll to it again.
    const QPersistentModelIndex wanted = std::exchange(m_scrollAfterSort, {});
    if (wanted.isValid())
        QTableView::scrollTo(wanted, m_scrollHint);
}

int ReportGrid::rowsShown() const {
    return m_proxy->rowCount();
}

qint32 ReportGrid::idAtRow(int row) const {
    const QModelIndex index = m_proxy->index(row, 0);
    // Column 0 serves for the whole row. A row out of range gives an invalid index, and so 0.
    return index.isValid() ? index.data(RecordTableModel::IdRole).toInt() : 0;
}

int ReportGrid::rowOfId(qint32 id) const {
    // A linear search over the model, one recordId call per row. The found source row is then
    // mapped through the proxy; a source row the proxy does not show maps to an invalid index,
    // whose row() is -1.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->recordId(row) == id)
            return m_proxy->mapFromSource(m_model->index(row, 0)).row();
    }
    return -1;
}

qint32 ReportGrid::focusedId() const {
    const QModelIndex current = currentIndex();
    // currentIndex is already a proxy index, so its row is used as shown.
    return current.isValid() ? idAtRow(current.row()) : 0;
}

bool ReportGrid::hasSelection() const {
    return selectionModel() && selectionModel()->hasSelection();
}

QList<qint32> ReportGrid::selectedIds() const {
    QList<qint32> ids;
    if (!selectionModel())
        return ids;
    QModelIndexList rows = selectionModel()->selectedRows();
    // selectedRows follows selection order, not screen order. Sorting by proxy row gives the order
    // shown: selecting row 7 and then row 2 yields the ids of row 2, then row 7.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows)
        ids << idAtRow(index.row());
    return ids;
}

QList<qint32> ReportGrid::shownIds() const {
    QList<qint32> ids;
    ids.reserve(rowsShown());
    for (int row = 0; row < rowsShown(); ++row)
        ids << idAtRow(row);
    return ids;
}

int ReportGrid::columnCount() const {
    return m_model->columnCount();
}

bool ReportGrid::isColumnShown(int column) const {
    // Columns are numbered by logical index in the column table, not by position on screen, so a
    // moved column keeps its number.
    return column >= 0 && column < columnCount() && !horizontalHeader()->isSectionHidden(column);
}

void ReportGrid::setColumnShown(int column, bool shown, int visualPosition) {
    if (column < 0 || column >= columnCount())
        return;
    QHeaderView* header = horizontalHeader();
    if (!shown) {
        // A hide is refused when it would leave nothing visible: with 3 sections and 2 already
        // hidden, 3 minus 2 is 1, so the third stays.
        if (isColumnShown(column) && header->count() - header->hiddenSectionCount() > 1)
            header->hideSection(column);
    } else {
        header->showSection(column);
        if (header->sectionSize(column) <= 0)
            header->resizeSection(column, m_widths.value(column, defaultWidth(column)));
        if (visualPosition >= 0 && visualPosition < header->count())
            header->moveSection(header->visualIndex(column), visualPosition);
    }
    emit columnsChanged();
}

int ReportGrid::defaultWidth(int column) const {
    const ColumnDef& def = m_model->columnDef(column);
    // The caption's width plus a fixed 24 pixels becomes the floor that defaultWidthPixels will
    // not go below.
    int caption = horizontalHeader()->fontMetrics().horizontalAdvance(def.caption) + 24;
    if (def.kind == CellKind::Date) {
        // A date column is never narrower than a date.
        const QString sample = QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)),
                                                  QLocale::ShortFormat);
        caption = std::max(caption, fontMetrics().horizontalAdvance(sample) + 12);
    }
    return defaultWidthPixels(def, caption);
}

GridLayout ReportGrid::currentLayout() const {
    const QHeaderView* header = horizontalHeader();
    GridLayout layout;
    // Walks the visual positions, so the layout lists columns in screen order. Each entry carries
    // its logical index and caption, which applyLayout checks against the table.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        layout.columns << GridLayout::Column{column, m_model->columnDef(column).caption,
                                             !header->isSectionHidden(column),
                                             m_widths.value(column, defaultWidth(column))};
    }
    layout.sortColumn = header->sortIndicatorSection();
    // A sort section beyond the column table is stored as -1, meaning unsorted.
    if (layout.sortColumn >= columnCount())
        layout.sortColumn = -1;
    layout.sortDescending = header->sortIndicatorOrder() == Qt::DescendingOrder;
    return layout;
}

bool ReportGrid::shownByDefault(int column) const {
    // A column is shown by default when its definition says so or when showByDefault added its id.
    return m_alsoShown.contains(m_model->columnDef(column).id) || m_model->columnDef(column).shown;
}

void ReportGrid::showByDefault(ColumnId id) {
    m_alsoShown.insert(id);
    resetLayout();
}

void ReportGrid::resetLayout() {
    QHeaderView* header = horizontalHeader();
    m_widths.clear();
    // For each column in turn: move it to its own position, show it, give it the default width,
    // then hide it or not as shownByDefault says. Placing columns 0 to n-1 first means column n
    // ends at position n.
    for (int column = 0; column < columnCount(); ++column) {
        m_widths << defaultWidth(column);
        header->moveSection(header->visualIndex(column), column);
        header->showSection(column);
        header->resizeSection(column, m_widths.last());
        header->setSectionHidden(column, !shownByDefault(column));
    }
    // A reset also drops any sort, so rows return to the model's order.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    emit columnsChanged();
}

void ReportGrid::applyLayout(const GridLayout& layout) {
    QList<GridLayout::Column> wanted;
    QList<bool> named(columnCount(), false);
    for (const GridLayout::Column& c : layout.columns) {
        // An entry is kept only when its index is in range, has not been seen before and its
        // caption still matches the table; with duplicates, only the first valid entry for a
        // column counts.
        if (c.index < 0 || c.index >= columnCount() || named[c.index] ||
            c.caption != m_model->columnDef(c.index).caption)
            continue;
        named[c.index] = true;
        wanted << c;
    }
    const bool anyVisible =
        std::any_of(wanted.begin(), wanted.end(), [](const auto& c) { return c.visible; });
    // When no kept entry is visible, nothing is applied and the current layout stays, so the grid
    // never hides every column.
    if (!anyVisible)
        return;
    // Columns the layout does not name follow it with their defaults.
    for (int column = 0; column < columnCount(); ++column) {
        // Columns the layout does not name go after the named ones, in table order.
        if (!named[column])
            wanted << GridLayout::Column{column, QString(), shownByDefault(column),
                                         defaultWidth(column)};
    }
    QHeaderView* header = horizontalHeader();
    // Each entry moves to its own index in wanted, so after the loop the visual order matches
    // wanted.
    for (int visual = 0; visual < wanted.size(); ++visual) {
        const GridLayout::Column& c = wanted[visual];
        // A saved width of 0 or 5000 becomes the default; a saved width of 120 is kept.
        const int width =
            c.width > 0 && c.width <= kMaxColumnWidth ? c.width : defaultWidth(c.index);
        // m_widths was given one entry per column by resetLayout in the constructor, and c.index
        // was checked above, so the slot exists.
        m_widths[c.index] = width;
        header->moveSection(header->visualIndex(c.index), visual);
        header->showSection(c.index);
        header->resizeSection(c.index, width);
        header->setSectionHidden(c.index, !c.visible);
    }
    // sortByColumn both sets the indicator and sorts through the proxy; a sort column out of range
    // clears the indicator instead.
    if (layout.sortColumn >= 0 && layout.sortColumn < columnCount())
        sortByColumn(layout.sortColumn,
                     layout.sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        header->setSortIndicator(-1, Qt::AscendingOrder);
    emit columnsChanged();
}

QString ReportGrid::layoutFilePath(const QString& name) const {
    QString stem = name.trimmed();
    if (stem.isEmpty()) {
        const QWidget* w = window();
        // An empty name builds the stem from the window's and the grid's object names joined by a
        // dot: a window W and a grid ReportControl_Files give W.ReportControl_Files.xml. A grid
        // that is its own window uses only its own name.
        stem = (w && w != this ? w->objectName() + QLatin1Char('.') : QString()) + objectName();
    }
    return QuorvaneSDK::get_AppFolder(QuorvaneSDK::AppFolder::Temp) + stem + QStringLiteral(".xml");
}

bool ReportGrid::saveLayout(const QString& name) const {
    return saveGridLayoutFile(layoutFilePath(name), currentLayout());
}

bool ReportGrid::loadLayout(const QString& name) {
    GridLayout layout;
    // When the file cannot be read, the grid is left as it was; a layout that is read still goes
    // through every check in applyLayout.
    if (!loadGridLayoutFile(layoutFilePath(name), layout))
        return false;
    applyLayout(layout);
    return true;
}

void ReportGrid::saveAllLayouts(QWidget* window) {
    if (!window)
        return;
    // Every ReportGrid below the window, at any depth, saves to its default path, built from the
    // window's name and its own.
    for (ReportGrid* grid : window->findChildren<ReportGrid*>())
        grid->saveLayout();
}

void ReportGrid::showColumnChooser() {
    FieldsChooser::showFor(this);
}

void ReportGrid::showHeaderMenu(const QPoint& pos) {
    // The menu lives on the stack and exec blocks until it closes, so the per-column actions and
    // their connections go with it.
    QMenu menu(this);
    menu.addAction(m_chooseColumns);
    menu.addSeparator();
    for (int column = 0; column < columnCount(); ++column) {
        QAction* action = menu.addAction(m_model->columnDef(column).caption);
        action->setCheckable(true);
        action->setChecked(isColumnShown(column));
        // Each action captures its logical column and goes through setColumnShown, which keeps the
        // last visible column shown.
        connect(action, &QAction::toggled, this,
                [this, column](bool on) { setColumnShown(column, on); });
    }
    menu.exec(horizontalHeader()->mapToGlobal(pos));
}

// A column dragged from the chooser onto the header is shown where it
// was dropped.
bool ReportGrid::dropColumnOnHeader(QEvent* event) {
    // Drag-enter and drag-move events are QDragMoveEvent, which derives from QDropEvent, so one
    // cast serves all three event types.
    auto* drag = static_cast<QDropEvent*>(event);
    const int column = columnFromMime(drag->mimeData(), this);
    // When columnFromMime finds no column (below 0), false lets the header handle the drag itself.
    if (column < 0)
        return false;
    // Enter and move events only accept the proposed action, so the pointer shows a drop is
    // allowed; only the drop shows the column.
    if (event->type() == QEvent::Drop) {
        QHeaderView* header = horizontalHeader();
        int position = header->visualIndexAt(drag->position().toPoint().x());
        // Past the last section, visualIndexAt gives -1 and the column goes last.
        if (position < 0)
            position = header->count() - 1;
        setColumnShown(column, true, position);
    }
    drag->acceptProposedAction();
    return true;
}

// While the column chooser of this grid is open, a column caption dragged
// down or up out of the header travels to the chooser, which hides it.
bool ReportGrid::dragColumnOffHeader(QEvent* event) {
    QHeaderView* header = horizontalHeader();
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    if (event->type() == QEvent::MouseButtonPress) {
        // Only a left press remembers a column; logicalIndexAt gives -1 over empty header space,
        // and -1 means no drag starts.
        m_pressedColumn = mouse->button() == Qt::LeftButton ? header->logicalIndexAt(pos) : -1;
        m_pressPos = pos;
        // The press still reaches the header, so its own section moving works as usual.
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        m_pressedColumn = -1;
        return false;
    }
    const FieldsChooser* chooser = FieldsChooser::current();
    const int margin = header->height();
    // The pointer must leave a band from one header height above the top to two below it. With a
    // header 24 pixels tall, y from -23 to 47 keeps the header's own move, while y of -24 or 48
    // starts the drag to the chooser.
    if (m_pressedColumn < 0 || !(mouse->buttons() & Qt::LeftButton) || !chooser ||
        chooser->grid() != this || (pos.y() > -margin && pos.y() < 2 * margin))
        return false;
    const int column = m_pressedColumn;
    // Cleared before the drag, so later moves cannot start a second one.
    m_pressedColumn = -1;
    // End the header's own move of the section where it started.
    QMouseEvent release(QEvent::MouseButtonRelease, m_pressPos,
                        header->viewport()->mapToGlobal(m_pressPos), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers the release at once, before exec below starts the drag's own event loop.
    QCoreApplication::sendEvent(header->viewport(), &release);
    auto* drag = new QDrag(this);
    drag->setMimeData(makeColumnMime(this, column));
    // exec runs until the drag ends; the QDrag is parented to this grid.
    drag->exec(Qt::MoveAction);
    // Returning true consumes the move, so the header does not also handle it.
    return true;
}

bool ReportGrid::eventFilter(QObject* watched, QEvent* event) {
    // Only events on the header's viewport are inspected; everything else goes straight to the
    // base class.
    if (watched == horizontalHeader()->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            if (dragColumnOffHeader(event))
                return true;
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (dropColumnOnHeader(event))
                return true;
            break;
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

} // namespace QuorvaneGui
