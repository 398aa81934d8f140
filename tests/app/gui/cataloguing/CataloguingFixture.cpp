/*
 * Implements the cataloguing fixture's helpers. SetUp gives each test full scan settings and a
 * fresh temporary folder, after the browser fixture's own setup has run. The other helpers drive
 * the main window's Manager menu, find the visible new-catalogue dialog, wait on a scanning
 * window, and read rows or notices back. startFromDialog chains managerAction and shownDialog, so
 * it returns null at the first step that finds nothing. The window it returns is whatever the
 * cataloguing windows hold as their scanning window once Start is clicked.
 */
#include "CataloguingFixture.h"

#include "StoredRows.h"
#include "TestEnvironment.h"

#include "cataloguing/CataloguingWindows.h"
#include "cataloguing/FolderBrowser.h"
#include "cataloguing/NewCatalogueDialog.h"
#include "foundation/Impostazioni.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>

namespace QuorvaneTest {

using namespace QuorvaneGui;

void CataloguingTest::SetUp() {
    BrowserTest::SetUp();
    // A skipped engine or a failed base setup leaves nothing to configure, so the settings and the
    // folder are not made.
    if (IsSkipped() || HasFatalFailure())
        return;
    state.settings = fullSettings();
    tree = makeTempFolder(QStringLiteral("qv-gui-scan"));
}

QuorvaneSDK::SetUp CataloguingTest::fullSettings() {
    // Starting from the stored values keeps the defaults for every field not set below.
    QuorvaneSDK::SetUp s = QuorvaneSDK::Impostazioni().get_Values(true);
    s.ScanCompressedFiles = true;
    s.CreateWordIndex = true;
    s.ImportPreviewText = true;
    s.ImportPreviewImage = true;
    s.ScanSubFolders = true;
    s.ScanOnlyFolders = false;
    return s;
}

QAction* CataloguingTest::managerAction(const QString& text) {
    QMenu* manager = window().menuBar()->findChild<QMenu*>(QStringLiteral("menu_Manager"));
    if (!manager)
        return nullptr;
    for (QAction* a : manager->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

NewCatalogueDialog* CataloguingTest::shownDialog() {
    // Only a visible dialog counts, so a hidden dialog left over from an earlier trigger is passed
    // over.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<NewCatalogueDialog*>(top); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

ScanningWindow* CataloguingTest::startFromDialog(const QString& folder, const QString& label) {
    QAction* action = managerAction(QStringLiteral("New"));
    // A menu without a "New" entry yields null before anything is triggered.
    if (!action)
        return nullptr;
    action->trigger();
    NewCatalogueDialog* dialog = shownDialog();
    if (!dialog)
        return nullptr;
    dialog->folderChosen(folder);
    if (!label.isEmpty())
        dialog->findChild<QLineEdit*>(QStringLiteral("Text_DiskLabel"))->setText(label);
    dialog->findChild<QPushButton*>(QStringLiteral("Command_Start"))->click();
    return window().cataloguing()->scanningWindow();
}

bool CataloguingTest::waitForEnd(ScanningWindow* window) {
    if (!window)
        return false;
    // A run that is already over returns at once: a spy made now would never see runEnded and
    // would wait the full 60 s.
    if (!window->ScanningInProcess())
        return true;
    QSignalSpy ended(window, &ScanningWindow::runEnded);
    return ended.wait(60000);
}

QStringList CataloguingTest::rows(const QString& query) {
    return QuorvaneTest::queryRows(db(), query);
}

QStringList CataloguingTest::mediumRows(qint32 media) {
    return QuorvaneTest::storedMediumRows(db(), media);
}

QStringList CataloguingTest::noticeTexts() const {
    QStringList texts;
    for (const RecordingPresenter::PopUp& p : presenter.popUps)
        texts << p.text;
    return texts;
}

} // namespace QuorvaneTest
