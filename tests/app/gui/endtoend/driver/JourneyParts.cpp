/*
 * Shared helpers for the desktop journey. need() turns a condition into a ready result together
 * with its missing text, and small finders locate the main file list and the control panel's
 * switches. The task-item ready and act factories capture the shared Seen record, so a later step
 * reads the main window that an earlier step stored. planDesktopJourney chains the three parts on
 * one Seen.
 */
#include "JourneyParts.h"

#include "Itinerary.h"
#include "Ui.h"

#include <QTableView>
#include <QToolButton>

namespace EndToEnd {

bool need(bool condition, QString& missing, const QString& what) {
    // On success, missing is left as Journey cleared it.
    if (!condition)
        missing = what;
    return condition;
}

QTableView* mainFileList(const SeenPtr& seen) {
    // main is a QPointer, so a main window that has been deleted gives null here, not a dangling
    // pointer.
    return seen->main ? part<QTableView>(seen->main->centralWidget(),
                                         QStringLiteral("ReportControl_Files"))
                      : nullptr;
}

bool rowShows(const QAbstractItemModel* model, int row, const QString& text) {
    for (int column = 0; column < model->columnCount(); ++column)
        if (model->index(row, column).data().toString() == text)
            return true;
    return false;
}

QWidget* controlPanel() {
    return shownWindow(QStringLiteral("PannelloDiControllo"));
}

QToolButton* panelSwitch(int index) {
    return part<QToolButton>(controlPanel(), QStringLiteral("ButtonPlus_Options_%1").arg(index));
}

Journey::Act clickTask(const SeenPtr& seen, const QString& key) {
    // If the item is gone by the time the act runs, no click happens; the next step's check then
    // waits until it times out.
    return [seen, key] {
        if (QToolButton* item = taskItem(seen->main, key))
            click(item);
    };
}

Journey::Ready taskReady(const SeenPtr& seen, const QString& key) {
    return [seen, key](QString& missing) {
        return need(taskItem(seen->main, key) != nullptr, missing,
                    QStringLiteral("no task item ") + key);
    };
}

Journey::Ready windowClosed(const QString& name) {
    return [name](QString& missing) {
        return need(!shownWindow(name), missing, name + QStringLiteral(" is still shown"));
    };
}

void planDesktopJourney(Journey& journey, const Itinerary& way) {
    // One Seen for all three parts. The closures hold it by shared pointer, so it outlives this
    // call.
    auto seen = std::make_shared<Seen>();
    planCataloguing(journey, seen, way);
    planBrowsing(journey, seen, way);
    planPrintingAndLeaving(journey, seen, way);
}

} // namespace EndToEnd
