/*
 * Opens and tracks the cataloguing windows of one owner window. The new-catalogue dialog and the
 * scanning window are each held through a QPointer, so a window that deletes itself on close
 * leaves a null pointer rather than a dangling one. The dialog's Start request goes through
 * startScan, which refuses a second run while one is going. Drive information windows are not
 * tracked: each deletes itself on close.
 */
#include "CataloguingWindows.h"

#include "DriveInfo.h"
#include "NewCatalogueDialog.h"
#include "Notify.h"
#include "ScanningWindow.h"

namespace QuorvaneGui {

using QuorvaneSDK::MessageType;

CataloguingWindows::CataloguingWindows(CataloguingContext context, QObject* parent)
    : QObject(parent), m_context(std::move(context)) {
}

CataloguingWindows::~CataloguingWindows() {
    delete m_newCatalog;
    delete m_scanning; // stops a run still going; what was written stays
}

ScanningWindow* CataloguingWindows::scanningWindow() const {
    return m_scanning;
}

NewCatalogueDialog* CataloguingWindows::newCatalog() const {
    return m_newCatalog;
}

bool CataloguingWindows::isScanning() const {
    return m_scanning && m_scanning->ScanningInProcess();
}

NewCatalogueDialog* CataloguingWindows::openNewCatalog(bool update,
                                                       const QuorvaneSDK::Media& current) {
    // Id 0 means no medium is selected: warn, and close any dialog left open from before.
    if (update && current.id == 0) {
        notify(QStringLiteral("Please select a catalog before updating"), 10, MessageType::Warning);
        if (m_newCatalog)
            m_newCatalog->close();
        return nullptr;
    }
    // A dialog closed already goes when events next run: a new one is made.
    if (m_newCatalog && !m_newCatalog->isVisible())
        m_newCatalog = nullptr;
    if (!m_newCatalog) {
        m_newCatalog = new NewCatalogueDialog(m_context, m_context.owner);
        m_newCatalog->setAttribute(Qt::WA_DeleteOnClose);
        // Closed once its run has started; refused (another run goes on),
        // it keeps the folder, label, group and description typed.
        connect(m_newCatalog, &NewCatalogueDialog::startRequested, this,
                [this](const QuorvaneApp::ScanRequest& request) {
                    // Held as a QPointer so the close below is skipped if the dialog has been
                    // deleted by the time startScan returns.
                    QPointer<NewCatalogueDialog> dialog = m_newCatalog;
                    ScanningWindow* run = startScan(request);
                    // Checksums are asked for only after a run that ended Done with a stored
                    // medium id, and not after any other outcome.
                    if (run && request.checksums)
                        connect(run, &ScanningWindow::runEnded, this,
                                [this](const QuorvaneApp::ScanOutcome& o) {
                                    if (o.result == QuorvaneApp::ScanOutcome::Result::Done &&
                                        o.media.id > 0)
                                        emit checksumsWanted(o.media.id);
                                });
                    if (run && dialog)
                        dialog->close();
                });
    }
    m_newCatalog->set_MediaUpdate(update, current);
    m_newCatalog->show();
    m_newCatalog->raise();
    m_newCatalog->activateWindow();
    return m_newCatalog;
}

ScanningWindow* CataloguingWindows::startScan(QuorvaneApp::ScanRequest request) {
    if (isScanning()) {
        // One run at a time: the new one would compete for the same rows.
        notify(QStringLiteral("A disk is being catalogued: wait for its end or stop it first."), 10,
               MessageType::Warning);
        m_scanning->raise();
        return nullptr;
    }
    // Drops the previous run's window if it is still open; when it closed itself the pointer is
    // already null and the delete does nothing.
    delete m_scanning;
    m_scanning = new ScanningWindow(m_context, m_context.owner);
    m_scanning->setAttribute(Qt::WA_DeleteOnClose);
    m_scanning->setRequest(std::move(request));
    // Emitted before AddFiles, so followers can connect to the window before its run begins.
    emit scanStarted(m_scanning);
    m_scanning->AddFiles();
    return m_scanning;
}

DriveInfo* CataloguingWindows::openDriveInfo(qint32 mediaId) {
    if (mediaId == 0) {
        notify(QStringLiteral("Please select at least one drive!"), 10, MessageType::Warning);
        return nullptr;
    }
    auto* window = new DriveInfo(m_context, m_context.owner);
    window->set_LocalDrive(mediaId);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace QuorvaneGui
