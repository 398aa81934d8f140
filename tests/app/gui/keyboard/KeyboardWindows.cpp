// The windows the keyboard walks cover. A new window joins every walk with
// one line here: its name and how the main window opens it.

#include "KeyboardWalk.h"

#include "AboutWindow.h"
#include "ExplorerBar.h"
#include "MediaBar.h"

#include "catalogue/Main.h"
#include "common/FieldsChooser.h"
#include "common/ReportGrid.h"
#include "find/CollapsibleGroup.h"
#include "find/Find.h"
#include "find/FindCriteriaPanel.h"
#include "reports/MediumFileList.h"
#include "reports/ReportFiles.h"

#include <QPrintPreviewDialog>
#include <memory>

namespace QuorvaneTest {

namespace {

using QuorvaneGui::MainWindow;

// Every bar of the media bar opened, so that every medium item shows.
QWidget* withEveryGroupOpen(MainWindow& w) {
    NX_ExplorerBar::ExplorerBar* bar = w.mediaBar()->bar();
    for (int i = 0; i < bar->sectionCount(); ++i)
        bar->section(i)->setExpanded(true);
    return &w;
}

QWidget* findWithEveryGroupOpen(MainWindow& w) {
    QuorvaneGui::Find* find = w.openFind();
    for (QuorvaneGui::CollapsibleGroup* group : find->criteria()->groups())
        group->setExpanded(true);
    return find;
}

QWidget* about(MainWindow& w) {
    auto* window = new QuorvaneGui::AboutWindow(QStringLiteral("1.2.3"), &w);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

// The print preview of the open medium; the report lives as long as it.
QWidget* reportPreview(MainWindow& w) {
    auto report = std::make_shared<QuorvaneGui::ReportFiles>(
        QuorvaneGui::loadMediumFileList(w.catalogue(), w.currentMedium().id));
    QPrintPreviewDialog* preview = report->makePreview(&w);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(preview, &QObject::destroyed, [report] {});
    return preview;
}

} // namespace

const QList<KeyboardWindow>& keyboardWindows() {
    static const QList<KeyboardWindow> windows = {
        {"MainWindow", [](MainWindow& w) -> QWidget* { return &w; }},
        {"MainWindowEveryGroupOpen", withEveryGroupOpen},
        {"Find", [](MainWindow& w) -> QWidget* { return w.openFind(); }},
        {"FindEveryGroupOpen", findWithEveryGroupOpen},
        {"About", about},
        {"ReportPreview", reportPreview},
        {"ColumnChooser",
         [](MainWindow& w) -> QWidget* {
             return QuorvaneGui::FieldsChooser::showFor(w.fileGrid());
         }},
    };
    return windows;
}

} // namespace QuorvaneTest
