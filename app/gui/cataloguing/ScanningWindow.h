#pragma once
// The scanning window: catalogues one medium with the scan job on a thread
// of its own and shows its progress (last file, last archived file, the
// counters and the elapsed seconds, refreshed while files flow). Its one
// button reads "C&ancel" while the run goes on (asking before it stops the
// run; what was written stays) and "&OK" once it has ended. When the run
// ends the main window shows the medium. The window cannot be closed from
// its frame while the run goes on.

#include "CataloguingLinks.h"

#include "ScanMetaTypes.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

class QLabel;
class QPushButton;
class QTimer;

namespace QuorvaneGui {

class ScanRunner;

class ChangeReportWindow;

class ScanningWindow : public QDialog {
    Q_OBJECT
public:
    explicit ScanningWindow(CataloguingContext context, QWidget* parent = nullptr);
    ~ScanningWindow() override;

    // Stores the run to make; starts nothing. An update by changes writes
    // only what changed, after the change report window (Apply/Cancel);
    // any other update asks whether to clean the medium. The settings are
    // the program's, taken when the run starts.
    void setRequest(QuorvaneApp::ScanRequest request) { m_request = std::move(request); }
    const QuorvaneApp::ScanRequest& request() const { return m_request; }
    // Shows the window and starts the run; returns at once (runEnded tells
    // the end). In update mode the medium is read on the windows' worker
    // first (the button cancels while it is read), then the window asks
    // whether to clean it, or closes when it is no longer there.
    void AddFiles();
    // The medium to update is being read.
    bool isChecking() const { return m_checking; }
    // The change report window while it waits for Apply or Cancel.
    ChangeReportWindow* changeReport() const;

    void ResetCounters();
    // True: the button reads "C&ancel" and answers Escape; false: "&OK" and Enter.
    void set_ScanningInProcess(bool value);
    bool ScanningInProcess() const { return m_scanning; }
    // What the button does now (the stop question, or closing the window).
    void clickButton();

    QPushButton* button() const { return m_button; }
    QLabel* titleLabel() const { return m_title; }
    // The outcome of the last run (valid after runEnded).
    const QuorvaneApp::ScanOutcome& outcome() const { return m_outcome; }
    // Progress reports at most every `ms` (default 100).
    void setProgressInterval(int ms);

signals:
    // The run has ended (finished, stopped or failed) and the window shows
    // it; the main window shows the medium written.
    void runEnded(const QuorvaneApp::ScanOutcome& outcome);
    // The user closed the finished window with its button.
    void closedByUser();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildLayout();
    void checkMediumToUpdate();
    void askHowToUpdate(const QuorvaneSDK::Media& stored);
    void abandonUpdate();
    void startRun();
    void colourTitle();
    void showProgress(const QuorvaneApp::ScanProgressInfo& info);
    void refreshElapsed();
    void onEnded(const QuorvaneApp::ScanOutcome& outcome);
    void showChanges(const QuorvaneCataloguing::ChangeReport& report);
    void finishWith(const QString& title, const QColor& colour);

    CataloguingContext m_context;
    ScanRunner* m_runner;
    QuorvaneApp::ScanRequest m_request;
    QuorvaneApp::ScanOutcome m_outcome;
    bool m_scanning = false;
    bool m_started = false;
    bool m_checking = false;
    QElapsedTimer m_clock;
    QTimer* m_elapsedTimer;
    QLabel* m_title;
    QLabel* m_progress;
    QLabel* m_archivedProgress;
    QLabel* m_fileCounter;
    QLabel* m_archivedCounter;
    QLabel* m_elapsed;
    QPushButton* m_button;
    QPointer<ChangeReportWindow> m_report;
};

} // namespace QuorvaneGui
