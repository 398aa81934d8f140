#pragma once
// The command line's side of a cataloguing run: the clean-or-append
// question is answered from the flags (never from stdin), problems are one
// line each on stderr, and on a terminal a live progress line is redrawn at
// most ten times a second.

#include "ScanHost.h"

#include <QElapsedTimer>
#include <QStringList>
#include <functional>

namespace QuorvaneCli {

class CliScanHost : public QuorvaneCataloguing::ScanHost {
public:
    // `cleanOnUpdate`: the answer to "clean the medium first?".
    explicit CliScanHost(bool cleanOnUpdate, bool showProgress);
    ~CliScanHost() override;

    bool askYesNo(const QString& text) override;
    void showPopUp(const QString& text, int secs, QuorvaneSDK::MessageType kind) override;
    void reportProblem(const QString& text) override;
    void progress(const QuorvaneCataloguing::ScanProgress& progress) override;

    // A line on stderr that does not collide with the progress line.
    void printProblem(const QString& text);
    // Removes the progress line (at the end of the run).
    void clearProgress();
    // Called with every progress report (the command stops the run from here).
    void setOnProgress(std::function<void()> callback) { m_onProgress = std::move(callback); }

    // The warnings that ended the run without a medium ("No media found!").
    const QStringList& warnings() const { return m_warnings; }
    int problemCount() const { return m_problems; }

private:
    void draw(const QuorvaneCataloguing::ScanProgress& progress);

    bool m_clean;
    bool m_showProgress;
    bool m_lineShown = false;
    int m_problems = 0;
    QStringList m_warnings;
    QElapsedTimer m_clock;
    qint64 m_lastDraw = -1;
    std::function<void()> m_onProgress;
};

// Columns of the terminal on stderr (80 when unknown).
int terminalColumns();
// The text cut to `width` characters, its start replaced by "..." when cut.
QString shortenedFromLeft(const QString& text, int width);

} // namespace QuorvaneCli
