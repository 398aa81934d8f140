#pragma once
// The space map: the folders and files of a medium as nested rectangles by
// size, coloured by kind of file. The layout is computed when the size or
// the folder shown changes and kept; a repaint only draws it. A click zooms
// into a folder, zoomTo() goes back (the breadcrumb), a double click asks to
// show the folder in the main window. Tooltips give name and size.

#include "SpaceMapLayout.h"

#include <QWidget>
#include <memory>

namespace QuorvaneGui {

class SpaceMap : public QWidget {
    Q_OBJECT

public:
    explicit SpaceMap(QWidget* parent = nullptr);

    // The medium's tree (label: the name of its top), shown from its top.
    void setTree(std::shared_ptr<const QuorvaneSDK::SpaceTree> tree, const QString& label);
    const QuorvaneSDK::SpaceTree* tree() const { return m_tree.get(); }
    // The folder shown (a node of the tree).
    void zoomTo(qint32 folderNode);
    qint32 shownFolder() const { return m_top; }
    // The name a node is shown with (the label for the top of the medium).
    QString nodeName(qint32 node) const;
    // The tiles as laid out for the current size (tests, tooltips).
    const QList<QuorvaneApp::SpaceTile>& tiles() const;
    // The tile under a point; -1 when none.
    int tileAt(const QPointF& point) const;
    // What the tooltip of a tile says.
    QString tileText(int tile) const;
    // The milliseconds the last layout took.
    qint64 lastLayoutMs() const { return m_layoutMs; }

    QSize sizeHint() const override { return QSize(640, 420); }

signals:
    void zoomed(qint32 folderNode);
    // A double click: the catalogue's name of the folder under the mouse.
    void folderActivated(const QString& folderName);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void relayout() const;
    // The folder node a tile belongs to: the folder itself, or the folder
    // holding a file or "other files".
    qint32 folderOfTile(int tile) const;
    void paintTile(class QPainter& p, const QuorvaneApp::SpaceTile& t) const;

    std::shared_ptr<const QuorvaneSDK::SpaceTree> m_tree;
    QString m_label;
    qint32 m_top = -1;
    qint32 m_clickedFolder = -1;
    mutable QList<QuorvaneApp::SpaceTile> m_tiles;
    mutable bool m_dirty = true;
    mutable qint64 m_layoutMs = 0;
};

} // namespace QuorvaneGui
