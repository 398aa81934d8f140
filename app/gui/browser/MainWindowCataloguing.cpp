// The main window's cataloguing entries ("New", "Update", "Info"). The
// window follows each scan's end by its signals; the drive information
// window calls back through the links.

#include "MainWindow.h"

#include "Asker.h"

#include "cataloguing/CataloguingWindows.h"
#include "cataloguing/DriveInfo.h"
#include "cataloguing/NewCatalogueDialog.h"
#include "cataloguing/ScanningWindow.h"

#include <QTabWidget>

namespace QuorvaneGui {

namespace {

class MainWindowLinks : public BrowserLinks {
public:
    explicit MainWindowLinks(MainWindow& window) : m_window(window) {}
    void Bar_RemoveSub(qint32 MediaID) override { m_window.Bar_RemoveSub(MediaID); }
    void Bar_CreateSub(const QuorvaneSDK::Media& media) override { m_window.Bar_CreateSub(media); }
    void Bar_CreateBarGroup(const QString& MediaGroup) override {
        m_window.Bar_CreateBarGroup(MediaGroup);
    }
    void mediumChanged(qint32 MediaID) override { m_window.mediumChanged(MediaID); }
    void openStatistics(qint32 MediaID) override { m_window.openStatistics(MediaID); }

private:
    MainWindow& m_window;
};

// Owned by the main window; keeps the links as long as the windows that use them.
class OwnedCataloguingWindows : public CataloguingWindows {
public:
    OwnedCataloguingWindows(MainWindow& window, CataloguingContext context,
                            std::unique_ptr<MainWindowLinks> links)
        : CataloguingWindows(std::move(context), &window), m_links(std::move(links)) {}
    ~OwnedCataloguingWindows() override = default;

private:
    std::unique_ptr<MainWindowLinks> m_links;
};

// A run that wrote a medium (finished, stopped or cut short by the
// catalogue's storage): the bar and the view show it as it is now.
void showCatalogued(MainWindow& window, const QuorvaneApp::ScanOutcome& outcome) {
    using Result = QuorvaneApp::ScanOutcome::Result;
    if (outcome.result != Result::Done && outcome.result != Result::Stopped &&
        outcome.result != Result::StorageFault)
        return;
    window.Bar_RemoveSub(outcome.media.id);
    window.Bar_CreateSub(outcome.media);
    window.select_Media(outcome.media);
    window.Bar_RemoveBarGroupEmpty();
    window.UpdateCaption();
    window.tabs()->setCurrentIndex(0);
}

} // namespace

CataloguingWindows* MainWindow::cataloguing() {
    if (!m_cataloguing) {
        auto links = std::make_unique<MainWindowLinks>(*this);
        CataloguingContext context;
        context.main = &main();
        context.settings = &m_state.settings;
        context.links = links.get();
        context.owner = this;
        context.worker = &worker();
        context.mediaList = m_mediaList;
        Asker* asker = m_asker;
        context.ask = [asker](QWidget* parent, const QString& title, const QString& text) {
            return asker->askYesNo(parent, title, text);
        };
        m_cataloguing = new OwnedCataloguingWindows(*this, context, std::move(links));
        connect(m_cataloguing, &CataloguingWindows::checksumsWanted, this,
                [this](qint32 mediaId) { computeChecksums(mediaId); });
        connect(m_cataloguing, &CataloguingWindows::scanStarted, this, [this](ScanningWindow* run) {
            connect(run, &ScanningWindow::runEnded, this,
                    [this](const QuorvaneApp::ScanOutcome& o) { showCatalogued(*this, o); });
            connect(run, &ScanningWindow::closedByUser, this, [this] {
                show();
                raise();
                activateWindow();
            });
        });
    }
    return m_cataloguing;
}

NewCatalogueDialog* MainWindow::openNewCatalog(bool update) {
    return cataloguing()->openNewCatalog(update, m_current);
}

DriveInfo* MainWindow::openDriveInfo(qint32 mediaId) {
    return cataloguing()->openDriveInfo(mediaId);
}

} // namespace QuorvaneGui
