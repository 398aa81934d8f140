#pragma once
// A context menu made for one request: shown at a point and deleted once it
// closes (chosen, cancelled, or clicked away), after the entry chosen has
// run. What an entry does never deletes the menu itself: catalogue work runs
// on a worker and a question box runs a loop of its own, neither of which
// deletes what was closed before it.

class QMenu;
class QPoint;

namespace QuorvaneGui {

void popUpContextMenu(QMenu* menu, const QPoint& globalPos);

} // namespace QuorvaneGui
