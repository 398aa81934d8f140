/*
 * Draws the command line's view of a cataloguing run on stderr. Each progress report becomes one
 * line that is redrawn in place, and a problem message first wipes that line so the two never
 * share a row. m_lineShown records whether a line is on screen, so clearProgress writes only when
 * there is something to erase. clearProgress is called by problem, by the destructor and at the
 * end of the run. Progress is drawn only when the host was built with showProgress set.
 */
#include "CliScanHost.h"

#include "Output.h"

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace QuorvaneCli {

namespace {

void writeErr(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

// The ioctl asks about stderr, because that is where the progress line goes. It fails when stderr
// is not a terminal (a pipe or a file), and a zero width is also treated as unknown.
int terminalColumns() {
    struct winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

// Keeps the end of the text, which for a path is the file name. For example, "/a/b/c.txt" at width
// 6 gives "...txt", while at width 2 it gives "xt" with no dots, since three dots would not fit.
QString shortenedFromLeft(const QString& text, int width) {
    if (width <= 0)
        return QString();
    if (text.size() <= width)
        return text;
    if (width <= 3)
        return text.right(width);
    return QStringLiteral("...") + text.right(width - 3);
}

CliScanHost::CliScanHost(bool showProgress) : m_showProgress(showProgress) {
}

CliScanHost::~CliScanHost() {
    clearProgress();
}

void CliScanHost::problem(const QString& text) {
    clearProgress();
    printMessage(text);
}

void CliScanHost::progress(const QuorvaneApp::ScanProgressInfo& info) {
    if (m_showProgress)
        draw(info);
}

void CliScanHost::draw(const QuorvaneApp::ScanProgressInfo& p) {
    const double seconds = p.elapsedMs / 1000.0;
    // The files-per-second figure is 0 until some time has passed, which avoids a division by
    // zero. Elapsed seconds are truncated to whole seconds.
    const QString counts = QStringLiteral("%1 files, %2 archived, %3 files/s, %4 s  ")
                               .arg(p.files)
                               .arg(p.archivedFiles)
                               .arg(seconds > 0 ? qRound(p.files / seconds) : 0)
                               .arg(qint64(seconds));
    // One column is left free so the terminal never wraps the line.
    const int room = terminalColumns() - 1 - int(counts.size());
    const QString line =
        (counts + shortenedFromLeft(p.currentFile, room)).left(terminalColumns() - 1);
    // "\r" returns to column 0 and "\033[K" erases to the end of the line, so a shorter line
    // leaves no leftovers of the longer one before it.
    writeErr(QStringLiteral("\r\033[K") + line);
    m_lineShown = true;
}

void CliScanHost::clearProgress() {
    if (!m_lineShown)
        return;
    writeErr(QStringLiteral("\r\033[K"));
    m_lineShown = false;
}

} // namespace QuorvaneCli
