/*
 * Delete-on-close is set before the menu pops up, so each menu frees itself.
 */
#include "common/ContextMenu.h"

#include <QMenu>

namespace QuorvaneGui {

void popUpContextMenu(QMenu* menu, const QPoint& globalPos) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

} // namespace QuorvaneGui
