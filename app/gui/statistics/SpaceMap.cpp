/*
 * Shows a folder tree as nested tiles and lets the user zoom into folders. setTree, zoomTo and
 * resizeEvent only change the tree, the shown folder (m_top) or the size and mark the layout
 * dirty. The tiles are computed by layoutSpaceMap only when tiles() is next called, either from a
 * paint, a hit test or a tooltip, and are kept until the next change. Hit testing, tooltips and
 * clicks all work on indices into that same tile list. A left-button release records the clicked
 * folder and zooms there, and a following double click reports that same folder.
 */
#include "statistics/SpaceMap.h"

#include "statistics/KindColours.h"

#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace QuorvaneGui {

using namespace QuorvaneApp;
using namespace QuorvaneSDK;

namespace {

// Uses the locale's data size format, for example 1536 bytes becomes "1.50 KiB".
QString sizeText(qint64 bytes) {
    return QLocale().formattedDataSize(bytes);
}

} // namespace

SpaceMap::SpaceMap(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SpaceMap"));
    setMouseTracking(true);
    setMinimumSize(200, 150);
    // paintEvent fills the whole rectangle with the Base colour before drawing, so Qt need not
    // erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SpaceMap::setTree(std::shared_ptr<const SpaceTree> tree, const QString& label) {
    m_tree = std::move(tree);
    m_label = label;
    // A null tree leaves m_top at -1, and paintEvent then shows "No files to show".
    m_top = m_tree ? m_tree->root() : -1;
    m_dirty = true;
    update();
    // Emitted even for a null tree, with -1, so listeners must check the tree themselves.
    emit zoomed(m_top);
}

void SpaceMap::zoomTo(qint32 folderNode) {
    // Files, out-of-range nodes, -1 (a click on no tile) and the folder already shown are ignored,
    // so none of them cause a relayout or a zoomed signal.
    if (!m_tree || folderNode < 0 || folderNode >= m_tree->nodeCount() ||
        !m_tree->node(folderNode).IsFolder || folderNode == m_top)
        return;
    m_top = folderNode;
    m_dirty = true;
    update();
    emit zoomed(m_top);
}

QString SpaceMap::nodeName(qint32 node) const {
    if (!m_tree || node < 0)
        return QString();
    if (node == m_tree->root())
        return m_label;
    return m_tree->node(node).Name;
}

const QList<SpaceTile>& SpaceMap::tiles() const {
    relayout();
    return m_tiles;
}

// Does nothing unless a change has marked the layout dirty, so repeated paints and hit tests reuse
// m_tiles.
void SpaceMap::relayout() const {
    if (!m_dirty)
        return;
    QElapsedTimer timer;
    timer.start();
    // The area is inset by one pixel on every side of the widget.
    m_tiles = m_tree ? layoutSpaceMap(*m_tree, m_top, QRectF(rect()).adjusted(1, 1, -1, -1))
                     : QList<SpaceTile>();
    // Only set when a layout actually ran, so lastLayoutMs() reports the most recent real layout.
    m_layoutMs = timer.elapsed();
    m_dirty = false;
}

int SpaceMap::tileAt(const QPointF& point) const {
    const QList<SpaceTile>& all = tiles();
    // Children follow their folder: the last tile containing the point is the deepest.
    for (qsizetype i = all.size() - 1; i >= 0; --i)
        if (all[i].Rect.contains(point))
            return int(i);
    return -1;
}

QString SpaceMap::tileText(int tile) const {
    const QList<SpaceTile>& all = tiles();
    if (tile < 0 || tile >= all.size())
        return QString();
    const SpaceTile& t = all[tile];
    // A tile with no node stands for several small files grouped together, so its count and size
    // come from the tile itself.
    if (t.Node < 0)
        return QStringLiteral("%1 other files: %2").arg(t.Files).arg(sizeText(t.Bytes));
    const SpaceNode& n = m_tree->node(t.Node);
    if (n.IsFolder)
        return (n.Files == 1 ? QStringLiteral("%1\n%2 in %3 file")
                             : QStringLiteral("%1\n%2 in %3 files"))
            .arg(n.FolderName, sizeText(n.Bytes))
            .arg(n.Files);
    // The folder name and the file name are joined with nothing in between.
    return QStringLiteral("%1%2\n%3 (%4)")
        .arg(n.FolderName, n.Name, sizeText(n.Bytes), fileKindTitle(n.Kind));
}

qint32 SpaceMap::folderOfTile(int tile) const {
    const QList<SpaceTile>& all = tiles();
    if (tile < 0 || tile >= all.size())
        return -1;
    const SpaceTile& t = all[tile];
    if (t.IsFolder)
        return t.Node;
    // Parent is an index into the tile list, not a node. A tile with no parent tile lies directly
    // in the shown folder.
    return t.Parent >= 0 ? all[t.Parent].Node : m_top;
}

void SpaceMap::paintTile(QPainter& p, const SpaceTile& t) const {
    const QRectF r = t.Rect;
    const QPalette& pal = palette();
    QColor fill;
    if (t.IsFolder) {
        // Deeper folders a little darker, so nesting reads at a glance.
        fill = pal.color(QPalette::Base).darker(104 + 6 * std::min(t.Depth, 8));
    } else {
        // Grouped small files use the "Other" kind colour, lightened by 25%.
        fill = t.Node < 0 ? kindColour(FileKind::Other).lighter(125) : kindColour(t.Kind);
    }
    p.setPen(QPen(pal.color(QPalette::Mid), 0));
    p.setBrush(fill);
    p.drawRect(r);
    // The hatch is drawn over the flat fill, and only when the tile is wider and taller than 4 px.
    if (t.Node < 0 && r.width() > 4 && r.height() > 4) {
        p.setBrush(QBrush(fill.darker(130), Qt::BDiagPattern));
        p.drawRect(r);
    }
    const QString name =
        t.Node < 0 ? QStringLiteral("%1 small files").arg(t.Files) : m_tree->node(t.Node).Name;
    const QFontMetrics fm = p.fontMetrics();
    // Tiles narrower than 24 px or shorter than one line of text get no label.
    if (r.width() < 24 || r.height() < fm.height())
        return;
    const QRectF textRect =
        t.IsFolder ? QRectF(r.left() + 3, r.top(), r.width() - 6, 14) : r.adjusted(3, 1, -3, -1);
    // File fills are kind colours rather than palette colours, so their labels are always black.
    p.setPen(t.IsFolder ? pal.color(QPalette::Text) : QColor(Qt::black));
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop,
               fm.elidedText(name, Qt::ElideRight, int(textRect.width())));
}

void SpaceMap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    QFont small = font();
    // One point smaller than the widget font, but never below 7 pt.
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1));
    p.setFont(small);
    // Nothing to lay out: there is no tree, no shown folder, or the shown folder holds zero bytes.
    if (!m_tree || m_top < 0 || m_tree->node(m_top).Bytes <= 0) {
        p.setPen(palette().color(QPalette::Text));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("No files to show"));
        return;
    }
    // Tiles are drawn in list order, so children are painted over the folders that hold them.
    for (const SpaceTile& t : tiles())
        paintTile(p, t);
}

void SpaceMap::resizeEvent(QResizeEvent* event) {
    // Only marks the layout dirty; the next call to tiles() lays it out again for the new
    // rectangle.
    m_dirty = true;
    QWidget::resizeEvent(event);
}

bool SpaceMap::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // A point on no tile gives -1, then an empty text, and so hides the tooltip.
        const QString text = tileText(tileAt(help->pos()));
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // Handled here, so QWidget never shows the widget's own tooltip.
        return true;
    }
    return QWidget::event(event);
}

void SpaceMap::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The first click of a double click zooms too: the double click then
        // means the folder that click chose.
        m_clickedFolder = folderOfTile(tileAt(event->position()));
        zoomTo(m_clickedFolder);
    }
    QWidget::mouseReleaseEvent(event);
}

void SpaceMap::mouseDoubleClickEvent(QMouseEvent* event) {
    // m_clickedFolder was set by the release of the first click, which has already zoomed to it.
    const qint32 node = m_clickedFolder >= 0 ? m_clickedFolder : m_top;
    if (m_tree && node >= 0)
        emit folderActivated(m_tree->node(node).FolderName);
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace QuorvaneGui
