#include "CliScanHost.h"

#include "Output.h"

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace QuorvaneCli {

using namespace QuorvaneCataloguing;
using QuorvaneSDK::MessageType;

namespace {

constexpr qint64 kRedrawMs = 100;

void writeErr(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

int terminalColumns() {
    struct winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

QString shortenedFromLeft(const QString& text, int width) {
    if (width <= 0)
        return QString();
    if (text.size() <= width)
        return text;
    if (width <= 3)
        return text.right(width);
    return QStringLiteral("...") + text.right(width - 3);
}

CliScanHost::CliScanHost(bool cleanOnUpdate, bool showProgress)
    : m_clean(cleanOnUpdate), m_showProgress(showProgress) {
    m_clock.start();
}

CliScanHost::~CliScanHost() {
    clearProgress();
}

bool CliScanHost::askYesNo(const QString&) {
    return m_clean;
}

void CliScanHost::showPopUp(const QString& text, int, MessageType kind) {
    // Warnings are the engine's reasons for ending a run without a medium;
    // errors are files it passed over (a damaged archive).
    if (kind == MessageType::Warning)
        m_warnings.append(text.simplified());
    else
        reportProblem(text);
}

void CliScanHost::reportProblem(const QString& text) {
    ++m_problems;
    printProblem(text.simplified());
}

void CliScanHost::printProblem(const QString& text) {
    clearProgress();
    printMessage(text);
}

void CliScanHost::progress(const ScanProgress& p) {
    if (m_onProgress)
        m_onProgress();
    if (!m_showProgress)
        return;
    const qint64 now = m_clock.elapsed();
    if (m_lastDraw >= 0 && now - m_lastDraw < kRedrawMs)
        return;
    m_lastDraw = now;
    draw(p);
}

void CliScanHost::draw(const ScanProgress& p) {
    const double seconds = m_clock.elapsed() / 1000.0;
    const QString counts = QStringLiteral("%1 files, %2 archived, %3 files/s, %4 s  ")
                               .arg(p.files)
                               .arg(p.archivedFiles)
                               .arg(seconds > 0 ? qRound(p.files / seconds) : 0)
                               .arg(qint64(seconds));
    // One column is left free so the terminal never wraps the line.
    const int room = terminalColumns() - 1 - int(counts.size());
    const QString line =
        (counts + shortenedFromLeft(p.LabelProgress, room)).left(terminalColumns() - 1);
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
