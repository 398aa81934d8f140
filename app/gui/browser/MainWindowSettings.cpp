// The main window's way to the control panel.

#include "MainWindow.h"

#include "catalogue/Main.h"
#include "settings/ControlPanel.h"

namespace QuorvaneGui {

ControlPanel* MainWindow::openControlPanel() {
    for (auto* open : findChildren<ControlPanel*>(QString(), Qt::FindDirectChildrenOnly))
        if (open->isVisible()) {
            open->raise();
            open->activateWindow();
            return open;
        }
    auto* panel = new ControlPanel(m_state.settings, main().database(), this);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWorker(&worker());
    // A new database setting takes effect at the next start: the program ends.
    connect(panel, &ControlPanel::endProgramRequested, this, &MainWindow::exitSequence,
            Qt::QueuedConnection);
    panel->show();
    return panel;
}

} // namespace QuorvaneGui
