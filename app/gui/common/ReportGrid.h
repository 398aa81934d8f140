#pragma once
// A file list: a table view over a RecordTableModel through a sort proxy,
// with uniform row heights, sorting by a click on a column header (by value),
// columns the user may move, resize, show and hide, and a layout saved to
// <base>/Temp/<window>.<grid>.xml and read back at the next start.

#include "common/GridLayout.h"
#include "common/RecordTableModel.h"

#include <QSet>
#include <QTableView>

class QAction;

namespace QuorvaneGui {

class GridSortProxy;

enum class GridKind { Files, ContainedFiles };

class ReportGrid : public QTableView {
    Q_OBJECT
public:
    // The grid starts with the default columns of its kind; the caller sets
    // its objectName ("ReportControl_Files") and then calls loadLayout().
    explicit ReportGrid(GridKind kind, QWidget* parent = nullptr);

    GridKind kind() const { return m_kind; }
    RecordTableModel* recordModel() const { return m_model; }
    // The typed model of the grid's kind, nullptr for the other kind.
    FileTableModel* fileModel() const;
    ContainedFileTableModel* containedFileModel() const;
    GridSortProxy* sortProxy() const { return m_proxy; }

    // Replace all rows at once (ignored when the kind does not match).
    void setFiles(QList<QuorvaneSDK::FileQuorvane> files);
    void setContainedFiles(QList<QuorvaneSDK::FileQuorvaneCompressed> files);
    void clearRows();
    // Adds rows to those shown (ignored when the kind does not match).
    void appendFiles(const QList<QuorvaneSDK::FileQuorvane>& files);
    int rowsShown() const;
    // True while a long list is being sorted away from the window's thread;
    // its rows show the order asked for once this turns false.
    bool isSorting() const;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // Keys of rows; rows count in the order shown.
    qint32 focusedId() const; // 0 when no row has the focus
    bool hasSelection() const;
    QList<qint32> selectedIds() const; // in the order shown
    QList<qint32> shownIds() const;
    qint32 idAtRow(int row) const;
    int rowOfId(qint32 id) const; // -1 when not shown

    // Columns, by index in the column table.
    int columnCount() const;
    bool isColumnShown(int column) const;
    // Shows or hides a column; a shown column moves to visualPosition when
    // one is given. The last shown column cannot be hidden.
    void setColumnShown(int column, bool shown, int visualPosition = -1);

    // A column hidden by default that this grid shows until its layout says
    // otherwise (the find window's Folder); resets the layout.
    void showByDefault(ColumnId id);
    bool shownByDefault(int column) const;

    GridLayout currentLayout() const;
    // Applies a saved layout, repairing what does not fit: unknown columns
    // and entries whose caption differs are skipped, widths out of range get
    // their default, a layout that hides every column keeps the defaults'
    // visibility. Columns the layout does not name keep their defaults.
    void applyLayout(const GridLayout& layout);
    void resetLayout();

    // <base>/Temp/ + (name when not empty, else window name + "." + grid
    // name) + ".xml".
    QString layoutFilePath(const QString& name = QString()) const;
    bool saveLayout(const QString& name = QString()) const;
    // A missing or damaged file leaves the layout as it is; false then.
    bool loadLayout(const QString& name = QString());
    // Saves the layout of every grid of the window (at exit).
    static void saveAllLayouts(QWidget* window);

    // "Choice columns": opens the column chooser for this grid, owned by
    // the grid's window. Add it to the grid's context menu.
    QAction* chooseColumnsAction() const { return m_chooseColumns; }
    void showColumnChooser();

signals:
    void columnsChanged();
    // Forwarded from the model: an in-place edit of a cell (only "Name" of
    // the file grid is editable).
    void cellEdited(qint32 id, int column, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Enter on a row does what a double click on it does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setUpView();
    int uniformRowHeight() const;
    void showHeaderMenu(const QPoint& pos);
    int defaultWidth(int column) const;
    bool dropColumnOnHeader(QEvent* event);
    bool dragColumnOffHeader(QEvent* event);
    void sortApplied();

    GridKind m_kind;
    RecordTableModel* m_model;
    GridSortProxy* m_proxy;
    QAction* m_chooseColumns;
    QList<int> m_widths; // last width of each column, hidden ones included
    QSet<ColumnId> m_alsoShown;
    int m_pressedColumn = -1;
    QPoint m_pressPos;
    QPersistentModelIndex m_scrollAfterSort;
    ScrollHint m_scrollHint = EnsureVisible;
};

} // namespace QuorvaneGui
