#pragma once
// The command line's side of a cataloguing run: problems are one line each
// on stderr, and on a terminal a live progress line is redrawn with every
// report of the job (at most ten times a second).

#include "ScanJob.h"

#include <QElapsedTimer>

#include <functional>

namespace QuorvaneCli {

class CliScanHost : public QuorvaneApp::ScanJob::Listener {
public:
    explicit CliScanHost(bool showProgress);
    ~CliScanHost() override;

    void progress(const QuorvaneApp::ScanProgressInfo& info) override;
    void problem(const QString& text) override;
    // Told the changes an update found, before they are applied.
    std::function<void(const QuorvaneCataloguing::ChangeReport&)> onChanges;
    bool confirmChanges(const QuorvaneCataloguing::ChangeReport& report) override {
        if (onChanges)
            onChanges(report);
        return true;
    }

    // Removes the progress line (at the end of the run).
    void clearProgress();

private:
    void draw(const QuorvaneApp::ScanProgressInfo& info);

    bool m_showProgress;
    bool m_lineShown = false;
};

// Columns of the terminal on stderr (80 when unknown).
int terminalColumns();
// The text cut to `width` characters, its start replaced by "..." when cut.
QString shortenedFromLeft(const QString& text, int width);

} // namespace QuorvaneCli
