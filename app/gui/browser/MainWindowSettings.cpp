// The main window's way to the control panel.

#include "MainWindow.h"

#include "catalogue/Main.h"
#include "settings/PannelloDiControllo.h"

namespace QuorvaneGui {

PannelloDiControllo* MainWindow::openControlPanel() {
    for (auto* open : findChildren<PannelloDiControllo*>(QString(), Qt::FindDirectChildrenOnly))
        if (open->isVisible()) {
            open->raise();
            open->activateWindow();
            return open;
        }
    auto* panel = new PannelloDiControllo(m_state.settings, main().database(), this);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWorker(&worker());
    // A new database setting takes effect at the next start: the program ends.
    connect(panel, &PannelloDiControllo::endProgramRequested, this, &MainWindow::exitSequence,
            Qt::QueuedConnection);
    panel->show();
    return panel;
}

} // namespace QuorvaneGui
