#pragma once
// What the cataloguing windows need from the program: the catalogue object
// of the user-interface thread, the settings record in memory (the walk
// switches are toggled there and written back at exit), the catalogue
// worker and media list of the main window, and who answers questions.
// The windows tell what they did by signals, which the window that opens
// them follows.

#include "foundation/Records.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneApp {
class CatalogueWorker;
}

namespace QuorvaneGui {

class MediaListModel;

struct CataloguingContext {
    QuorvaneSDK::Main* main = nullptr;      // the user-interface thread's catalogue
    QuorvaneSDK::SetUp* settings = nullptr; // the program's record in memory
    QWidget* owner = nullptr;               // the main window
    // The thread of the windows' catalogue reads (may be null: not read).
    QuorvaneApp::CatalogueWorker* worker = nullptr;
    // The catalogue's media as the main window read them (may be null).
    MediaListModel* mediaList = nullptr;
    // A Yes/No question; true for Yes (default: the program's question box).
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> ask;
};

// The question through the context's asker, else the program's question box.
bool askUser(const CataloguingContext& context, QWidget* parent, const QString& text,
             const QString& title = QString());

// The group picker's list: the groups of the context's media list (none
// without one).
std::function<QStringList()> catalogueGroups(const CataloguingContext& context);

} // namespace QuorvaneGui
