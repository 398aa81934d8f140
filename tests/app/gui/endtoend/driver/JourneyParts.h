#pragma once
// Pieces the steps of the journey share: what one step found for a later
// one, and the common waits and acts.

#include "Journey.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class QAbstractItemModel;
class QTableView;
class QToolButton;

namespace EndToEnd {

struct Itinerary;

struct Seen {
    QPointer<QMainWindow> main;
    QPointer<QWidget> find;
    bool imagePreviewsBefore = false;
};
using SeenPtr = std::shared_ptr<Seen>;

// `condition`, with `what` as what is missing when it is false.
bool need(bool condition, QString& missing, const QString& what);
// The file list of the main window (the find window has one of that name too).
QTableView* mainFileList(const SeenPtr& seen);
// Whether a cell of the row shows exactly `text`.
bool rowShows(const QAbstractItemModel* model, int row, const QString& text);
// A switch of the open control panel ("ButtonPlus_Options_N").
QToolButton* panelSwitch(int index);
QWidget* controlPanel();

// Clicks a task item of the media bar; ready when the item is there.
Journey::Act clickTask(const SeenPtr& seen, const QString& key);
Journey::Ready taskReady(const SeenPtr& seen, const QString& key);
// Ready once no window of that name is shown.
Journey::Ready windowClosed(const QString& name);

// Up to the end of the scan.
void planCataloguing(Journey& j, const SeenPtr& seen, const Itinerary& way);
// Browsing, properties and find.
void planBrowsing(Journey& j, const SeenPtr& seen, const Itinerary& way);
// Printing, the setting changed and the way out.
void planPrintingAndLeaving(Journey& j, const SeenPtr& seen, const Itinerary& way);

} // namespace EndToEnd
