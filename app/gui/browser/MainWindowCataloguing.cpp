// The main window's cataloguing entries ("New", "Update", "Info"): the
// cataloguing windows call back into the window through these links.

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
    void Bar_RemoveBarGroupEmpty() override { m_window.Bar_RemoveBarGroupEmpty(); }
    bool select_Media(const QuorvaneSDK::Media& media) override {
        return m_window.select_Media(media);
    }
    void UpdateCaption() override { m_window.UpdateCaption(); }
    void mediumChanged(qint32 MediaID) override { m_window.mediumChanged(MediaID); }
    void showFirstTab() override { m_window.tabs()->setCurrentIndex(0); }
    void showMainWindow() override {
        m_window.show();
        m_window.raise();
        m_window.activateWindow();
    }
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
