/*
 * Adds the duplicates, checksum, verify and compare steps to a screenshot tour. Each action step
 * opens a window from the main window and waits for its content, and the step after it shoots the
 * screen. The next action first closes the previous content window, so each shot shows a single
 * one. Media are found by their label.
 */
#include "ScreenshotContent.h"

#include "MainWindow.h"

#include "PresenceMonitor.h"
#include "duplicates/DuplicatesWindow.h"
#include "duplicates/JobReportWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QTreeView>

namespace QuorvaneGui {

namespace {

qint32 mediumLabelled(MainWindow* w, const QString& label) {
    // Returns 0 when no medium carries the label.
    for (const QuorvaneSDK::MediumLocation& m : w->presence()->media())
        if (m.Label == label)
            return m.IDMedia;
    return 0;
}

// Lets events run until `signal` of `sender` comes (at most a minute).
template <typename Sender, typename Signal>
void waitFor(Sender* sender, Signal signal) {
    // The loop quits on the signal or after 60 s, whichever comes first. The timer is tied to the
    // loop, so it cannot fire into a finished loop.
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

void closeContentWindows() {
    // Only visible duplicate and report windows are closed.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() &&
            (qobject_cast<DuplicatesWindow*>(top) || qobject_cast<JobReportWindow*>(top)))
            top->close();
}

// Shows the report of a window just opened once its job has ended.
void waitReport(JobReportWindow* window) {
    // Null or already finished windows are not waited on, since reportShown would not come.
    if (window && window->isRunning())
        waitFor(window, &JobReportWindow::reportShown);
}

} // namespace

void addContentSteps(const AddTourStep& add, const ShootTour& shoot, MainWindow* w) {
    add(100, [w] {
        DuplicatesWindow* window = w->openDuplicates();
        // Groups exist in the model only after groupsShown, so the first three are expanded after
        // it.
        waitFor(window, &DuplicatesWindow::groupsShown);
        for (int g = 0; g < 3; ++g)
            window->tree()->expand(window->model()->index(g, 0));
    });
    add(600, [shoot] { shoot(QStringLiteral("10-duplicates")); });
    add(100, [w] {
        closeContentWindows();
        waitReport(w->computeChecksums(mediumLabelled(w, QStringLiteral("Manuals"))));
    });
    add(500, [shoot] { shoot(QStringLiteral("11-checksums")); });
    add(100, [w] {
        closeContentWindows();
        waitReport(w->verifyMedium(mediumLabelled(w, QStringLiteral("Holiday photos"))));
    });
    add(500, [shoot] { shoot(QStringLiteral("12-verify-report")); });
    add(100, [w] {
        closeContentWindows();
        // Compares the Manuals medium with the Backup disk medium.
        waitReport(w->compareMedium(mediumLabelled(w, QStringLiteral("Manuals")),
                                    mediumLabelled(w, QStringLiteral("Backup disk"))));
    });
    add(500, [shoot] { shoot(QStringLiteral("13-compare-report")); });
    // The last step closes the final report window.
    add(100, closeContentWindows);
}

} // namespace QuorvaneGui
