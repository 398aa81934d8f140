#pragma once
// The cataloguing windows of one main window: the new-catalogue dialog and
// the scanning window (one of each at a time), and a new drive information
// window for each request.

#include "CataloguingLinks.h"

#include "ScanJob.h"

#include <QObject>
#include <QPointer>

namespace QuorvaneGui {

class DriveInfo;
class ScanningWindow;
class NewCatalogueDialog;

class CataloguingWindows : public QObject {
    Q_OBJECT
public:
    explicit CataloguingWindows(CataloguingContext context, QObject* parent = nullptr);
    ~CataloguingWindows() override;

    // "New" (update false) and "Update" for the medium `current`. Without a
    // medium to update the warning is shown and no dialog stays open.
    NewCatalogueDialog* openNewCatalog(bool update, const QuorvaneSDK::Media& current);
    // "Info": a new window for the medium; null (after a warning) when there is none.
    DriveInfo* openDriveInfo(qint32 mediaId);
    // The scanning window of the run going on or last shown (null when none).
    ScanningWindow* scanningWindow() const;
    NewCatalogueDialog* newCatalog() const;
    bool isScanning() const;

    // Starts a run as the dialog's Start does; null (after a warning)
    // while another run goes on.
    ScanningWindow* startScan(QuorvaneApp::ScanRequest request);

signals:
    // A scanning window was made for a run (tests and benchmarks follow it).
    void scanStarted(QuorvaneGui::ScanningWindow* window);
    // A run from the dialog with "Checksums" on has catalogued a medium completely.
    void checksumsWanted(qint32 mediaId);

private:
    CataloguingContext m_context;
    QPointer<NewCatalogueDialog> m_newCatalog;
    QPointer<ScanningWindow> m_scanning;
};

} // namespace QuorvaneGui
