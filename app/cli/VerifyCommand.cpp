// verify MEDIUM [--json]: a connected medium against its catalogue.

#include "ArgParser.h"
#include "ChecksumRun.h"
#include "CliErrors.h"
#include "CliScanHost.h"
#include "Commands.h"
#include "CopyOutput.h"
#include "MediumArgument.h"
#include "Output.h"

#include "VerifyJob.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <atomic>
#include <csignal>

namespace QuorvaneCli {

using namespace QuorvaneApp;

namespace {

const char* const kHelp =
    "Usage: quorvane-cli verify MEDIUM [--json]\n"
    "\n"
    "Verifies the connected medium MEDIUM (its ID or label) against its\n"
    "catalogue. Each catalogued file is OK, changed (other size or\n"
    "modification time) or missing; files on the medium the catalogue does\n"
    "not hold are new. Files with a content checksum (see 'checksums') are read\n"
    "again: one with the same size and time but other content is reported as\n"
    "silent corruption. Nothing is written. Ctrl-C stops the reading.\n"
    "\n"
    "Exit status 0 when every file is OK, 3 when differences were found or the\n"
    "medium is not connected, 2 when the verification failed or was stopped.\n";

// This is the job the SIGINT handler stops. It is atomic because the handler reads it
// asynchronously, and it is null outside job.run(), so a Ctrl-C before or after the run touches no
// job.
std::atomic<VerifyJob*> g_job{nullptr};

// The first Ctrl-C asks the job to stop and puts back the default action, so a second Ctrl-C ends
// the program at once.
void onInterrupt(int) {
    if (VerifyJob* job = g_job.load())
        job->stop();
    std::signal(SIGINT, SIG_DFL);
}

// Each finding is the catalogue row's JSON with State, Path and Detail added; the per-state counts
// come from o.count rather than from counting the array.
QJsonObject outcomeJson(const VerifyOutcome& o, const QJsonObject& medium) {
    QJsonArray findings;
    for (const VerifyFinding& f : o.findings) {
        QJsonObject row = copyJson(f.row);
        row.insert(QStringLiteral("State"), stateName(f.state));
        row.insert(QStringLiteral("Path"), f.path);
        row.insert(QStringLiteral("Detail"), f.detail);
        findings.append(row);
    }
    using State = VerifyFinding::State;
    return QJsonObject{
        {QStringLiteral("Medium"), medium},
        {QStringLiteral("Folder"), o.folder},
        {QStringLiteral("OK"), o.ok},
        {QStringLiteral("ContentChecked"), o.contentChecked},
        {QStringLiteral("WithoutChecksum"), o.withoutChecksum},
        {QStringLiteral("Changed"), o.count(State::Changed)},
        {QStringLiteral("SilentCorruption"), o.count(State::Corrupted)},
        {QStringLiteral("Missing"), o.count(State::Missing)},
        {QStringLiteral("New"), o.count(State::New)},
        {QStringLiteral("Unreadable"), o.count(State::Unreadable)},
        {QStringLiteral("UnreadableFolders"), QJsonArray::fromStringList(o.unreadableFolders)},
        {QStringLiteral("Findings"), findings},
        {QStringLiteral("Seconds"), o.seconds}};
}

// Prints one line per finding as "state  path (detail)", with the parenthesis only when the detail
// is non-empty, then the unreadable folders, then one summary line.
void printText(const VerifyOutcome& o, const QString& medium) {
    using State = VerifyFinding::State;
    for (const VerifyFinding& f : o.findings)
        printOut(QStringLiteral("%1  %2%3")
                     .arg(stateName(f.state), f.path,
                          f.detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(f.detail)));
    for (const QString& folder : o.unreadableFolders)
        printOut(QStringLiteral("unreadable folder  ") + folder);
    printOut(QStringLiteral("%1 at %2: %3 OK (%4 with their content read again), %5 changed, %6 "
                            "silent corruption, %7 missing, %8 new, %9 unreadable")
                 .arg(medium, o.folder)
                 .arg(o.ok)
                 .arg(o.contentChecked)
                 .arg(o.count(State::Changed))
                 .arg(o.count(State::Corrupted))
                 .arg(o.count(State::Missing))
                 .arg(o.count(State::New))
                 .arg(o.count(State::Unreadable)));
}

// The progress line of the content read again, on a terminal.
class Progress : public ChecksumJob::Listener {
public:
    // The fixed part of the line is built first and the current file is shortened from the left
    // into the rest: with 80 columns and a 40-character line, room is 39.
    void progress(const ChecksumProgress& p) override {
        const QString line =
            QStringLiteral("reading again: %1 of %2, %3/s  ")
                .arg(bytesText(p.bytes), bytesText(p.bytesTotal), bytesText(p.bytesPerSecond));
        const int room = terminalColumns() - 1 - int(line.size());
        // The leading escape returns to the start of the line and clears it, so each report
        // overwrites the previous one instead of scrolling.
        const QByteArray text =
            (QStringLiteral("\r\033[K") + line + shortenedFromLeft(p.currentFile, room))
                .left(terminalColumns() + 3)
                .toUtf8();
        // Written to stderr and flushed at once, so the progress shows while reading and never
        // mixes with the results on stdout.
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        std::fflush(stderr);
        m_shown = true;
    }
    // Erases the line only when one was drawn, so nothing is written when the listener was never
    // set.
    void clear() {
        if (m_shown)
            std::fputs("\r\033[K", stderr);
        m_shown = false;
    }

private:
    bool m_shown = false;
};

} // namespace

int runVerify(const QStringList& args) {
    const ParsedArgs a = parseArgs(args, {{QStringLiteral("json")}});
    if (a.has(QStringLiteral("help")))
        return printHelp(kHelp);
    if (a.positionals.size() != 1)
        throw UsageError(QStringLiteral("verify needs one MEDIUM (try --help)"));
    CliSession session;
    const qint32 id = mediumByArgument(session, a.positionals.first());
    VerifyJob job(session.main(), id);
    Progress progress;
    // The listener is set only on a terminal; with stderr redirected, a script gets no escape
    // sequences.
    if (isatty(STDERR_FILENO) == 1)
        job.setListener(&progress);
    // g_job is set before the handler goes in, so a Ctrl-C always finds the job. Both are undone
    // right after run() and before the local job goes out of scope, so the handler never reaches a
    // destroyed job.
    g_job.store(&job);
    std::signal(SIGINT, onInterrupt);
    const VerifyOutcome o = job.run();
    g_job.store(nullptr);
    std::signal(SIGINT, SIG_DFL);
    // The last progress line is erased before any message or result is printed.
    progress.clear();
    using Result = VerifyOutcome::Result;
    // A medium that is not connected is a "no" answer, not a failure, so it gets its own error
    // type and exit status.
    if (o.result == Result::NotConnected)
        throw NoAnswer(o.message);
    if (o.result == Result::Failed)
        throw WorkError(o.message);
    const MediaStates media(session);
    if (a.has(QStringLiteral("json")))
        printJson(QJsonDocument(outcomeJson(o, media.json(id))));
    else
        printText(o, media.describe(id));
    // A stopped run still prints what it found, then ends as a failure, so a script cannot take a
    // partial check for a complete one.
    if (o.result == Result::Stopped)
        throw WorkError(QStringLiteral("stopped; what is listed was found before the stop"));
    return o.allOk() ? ExitOk : ExitNo;
}

} // namespace QuorvaneCli
