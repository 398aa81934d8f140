#pragma once
// The column chooser "Scegli le colonne": a small tool window listing the
// columns of one grid with a check box each (checked = shown). A column
// dragged from the list onto the grid's header is shown where it is
// dropped; one dragged from the header onto the list is hidden.

#include <QListWidget>
#include <QPointer>
#include <QWidget>

namespace QuorvaneGui {

class ReportGrid;

// The list of the chooser (FieldChooser1).
class FieldChooserList : public QListWidget {
    Q_OBJECT
public:
    explicit FieldChooserList(ReportGrid* grid, QWidget* parent = nullptr);

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    void startDrag(Qt::DropActions supportedActions) override;
    QStringList mimeTypes() const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QPointer<ReportGrid> m_grid;
};

class FieldsChooser : public QWidget {
    Q_OBJECT
public:
    // Closes the chooser that is open, if any, and opens a new one for the
    // grid, owned by the grid's window, with the list focused.
    static FieldsChooser* showFor(ReportGrid* grid);
    // The chooser that is open now, or nullptr.
    static FieldsChooser* current();

    ReportGrid* grid() const;
    FieldChooserList* list() const { return m_list; }

private:
    FieldsChooser(ReportGrid* grid, QWidget* owner);
    void refresh();

    QPointer<ReportGrid> m_grid;
    FieldChooserList* m_list;
    bool m_refreshing = false;
};

} // namespace QuorvaneGui
