/*
 * Runs a ChecksumJob for one medium on the calling thread. When stderr is a terminal, it draws the
 * job's progress on a single rewritten stderr line. Ctrl-C asks the job to stop; the job is
 * published to the SIGINT handler through g_job only for the length of the run.
 */
#include "ChecksumRun.h"

#include "CliScanHost.h"
#include "Output.h"

#include "ContentJobs.h"

#include <QLocale>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace QuorvaneCli {

using namespace QuorvaneApp;

namespace {

std::atomic<ChecksumJob*> g_job{nullptr};

void onInterrupt(int) {
    if (ChecksumJob* job = g_job.load())
        job->stop();
    // Back to the default action, so a second Ctrl-C ends the process at once.
    std::signal(SIGINT, SIG_DFL);
}

void writeErr(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

class Progress : public ChecksumJob::Listener {
public:
    explicit Progress(bool show) : m_show(show) {}
    ~Progress() override { clear(); }
    void progress(const ChecksumProgress& p) override {
        if (!m_show)
            return;
        // Example: 50 of 200 bytes gives 25; a total of 0 shows 100.
        const int percent = p.bytesTotal > 0 ? int(100.0 * p.bytes / p.bytesTotal) : 100;
        const QString counts =
            QStringLiteral("%1 of %2 (%3%), %4 of %5 files, %6/s, %7 left  ")
                .arg(bytesText(p.bytes), bytesText(p.bytesTotal))
                .arg(percent)
                .arg(p.files)
                .arg(p.filesTotal)
                .arg(bytesText(p.bytesPerSecond), readableDuration(p.secondsLeft));
        // The columns left for the current file after the counts, keeping the last column free;
        // the whole line is cut to that width too, so it never wraps and \r can rewrite it.
        const int room = terminalColumns() - 1 - int(counts.size());
        // "\r\033[K" moves to the start of the line and erases it before the new text is drawn.
        writeErr(QStringLiteral("\r\033[K") +
                 (counts + shortenedFromLeft(p.currentFile, room)).left(terminalColumns() - 1));
        m_shown = true;
    }
    void problem(const QString& text) override {
        // The progress line is erased first so the message starts on a clean line.
        clear();
        printMessage(text);
    }
    void clear() {
        if (m_shown)
            writeErr(QStringLiteral("\r\033[K"));
        m_shown = false;
    }

private:
    bool m_show;
    bool m_shown = false;
};

} // namespace

QString bytesText(double bytes) {
    return QLocale::c().formattedDataSize(qint64(bytes), 1, QLocale::DataSizeSIFormat);
}

ChecksumOutcome runChecksumJob(CliSession& session, qint32 IDMedia) {
    ChecksumJob job(session.main(), IDMedia);
    // Only a terminal on stderr gets the progress line, so redirected output carries no escape
    // codes.
    Progress progress(isatty(STDERR_FILENO) == 1);
    job.setListener(&progress);
    g_job.store(&job);
    std::signal(SIGINT, onInterrupt);
    // Its destructor unpublishes the job and restores the default handler even when run() throws;
    // declared after job, it runs before job is destroyed.
    struct Release {
        ~Release() {
            g_job.store(nullptr);
            std::signal(SIGINT, SIG_DFL);
        }
    } release;
    const ChecksumOutcome o = job.run();
    progress.clear();
    return o;
}

QJsonObject checksumJson(const ChecksumOutcome& o) {
    using Result = ChecksumOutcome::Result;
    const QString result = o.result == Result::Done           ? QStringLiteral("done")
                           : o.result == Result::Stopped      ? QStringLiteral("stopped")
                           : o.result == Result::NotConnected ? QStringLiteral("not connected")
                                                              : QStringLiteral("failed");
    // BytesPerSecond is 0 when no time was measured, rather than a division by zero.
    return QJsonObject{
        {QStringLiteral("Result"), result},
        {QStringLiteral("Message"), o.message},
        {QStringLiteral("FilesRead"), o.filesRead},
        {QStringLiteral("BytesRead"), o.bytesRead},
        {QStringLiteral("PassedOver"), o.passedOver},
        {QStringLiteral("Seconds"), o.seconds},
        {QStringLiteral("BytesPerSecond"), o.seconds > 0 ? o.last.bytes / o.seconds : 0.0},
        {QStringLiteral("Files"), o.counts.files},
        {QStringLiteral("FilesWithChecksum"), o.counts.withChecksum},
        {QStringLiteral("Bytes"), o.counts.bytes},
        {QStringLiteral("BytesWithChecksum"), o.counts.bytesWithChecksum}};
}

} // namespace QuorvaneCli
