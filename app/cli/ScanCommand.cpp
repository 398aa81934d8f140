// scan PATH ...: catalogues a folder tree as a new medium, or again into a
// medium already catalogued (--update ID with --clean or --append).

#include "ArgParser.h"
#include "ChecksumRun.h"
#include "CliErrors.h"
#include "CliScanHost.h"
#include "CliSession.h"
#include "Commands.h"
#include "Output.h"

#include "ChangeReportOutput.h"
#include "ExcludeSettings.h"
#include "RecordJson.h"
#include "ScanJob.h"

#include "foundation/Impostazioni.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace QuorvaneCli {

using namespace QuorvaneSDK;
using QuorvaneApp::mediaJson;

namespace {

// Printed by runScan when parseScan returns an empty path, which happens only for --help.
const char* const kHelp =
    "Usage: quorvane-cli scan PATH [--label L] [--group G] [--description D] [--json]\n"
    "       quorvane-cli scan PATH --update ID (--changes [--dry-run] [--quick] | --clean |\n"
    "         --append)\n"
    "         [--json]\n"
    "         [--archives|--no-archives] [--words|--no-words]\n"
    "         [--text-previews|--no-text-previews] [--image-previews|--no-image-previews]\n"
    "         [--subfolders|--no-subfolders] [--only-folders|--files] [--mp3|--no-mp3]\n"
    "         [--checksums]\n"
    "\n"
    "Catalogues the folder tree below PATH as a new medium: label L (default: the\n"
    "volume's label, or \"[NoLabel_n]\"), group G, description D. With --update,\n"
    "the files go into medium ID, which keeps its label, group and description:\n"
    "--clean removes what was catalogued of it first, --append keeps the folders\n"
    "not read again (the folders read are replaced). --changes compares the tree\n"
    "with what is catalogued (by folder and name; a file of unchanged size and\n"
    "modification time keeps its row, tags, words, previews and archive\n"
    "entries), prints what was added, changed, removed and moved, then writes\n"
    "only that: new and changed files are analysed, a file found in another\n"
    "folder with the same name, size and time keeps its row. --dry-run prints\n"
    "the changes and writes nothing. --quick takes the files of a folder as\n"
    "unchanged without looking at them when the folder was not modified since it\n"
    "was catalogued and holds as many entries (the report lists those folders);\n"
    "a file rewritten in place does not touch its folder, so --quick misses it.\n"
    "A medium whose scan was stopped is marked\n"
    "incomplete ('quorvane-cli media'); an update completes it.\n"
    "\n"
    "The switches decide for this run only (archive listing, word index, text\n"
    "and image previews, sub-folders, folders without their files); without\n"
    "them the settings of Quorvane.ini apply (see 'quorvane-cli settings').\n"
    "MP3 tags are always read unless --no-mp3 is given; with every kind of\n"
    "content analysis off, no file is opened (only names, sizes and dates).\n"
    "--checksums reads the content checksum (XXH3-128) of every file: of each\n"
    "file content analysis opens right after it is analysed (the disk is read\n"
    "once), of the others once the tree is catalogued (see 'quorvane-cli\n"
    "checksums', which goes on with a reading that was stopped).\n"
    "\n"
    "Exclude rules (the syntax of .gitignore: *.tmp, cache/ for folders only,\n"
    "**/.git, /build from the medium's root, !keep.tmp to take back, # comments)\n"
    "pass entries over; an excluded folder is not entered. The global rules of\n"
    "Quorvane.ini (section [Exclude]; by default lost+found/, .Trash-*/,\n"
    "$RECYCLE.BIN/, System Volume Information/ and a few more) apply unless\n"
    "--no-default-excludes is given. --exclude (repeatable) and --exclude-from\n"
    "(one rule a line; its rules come before those of --exclude) are the\n"
    "medium's own rules: they are stored with it, and an update that gives no\n"
    "exclude option follows them again; one that gives any replaces them.\n"
    "--exclude-ignore-case matches letters without regard to case.\n"
    "\n"
    "On a terminal a progress line is shown on stderr; at the end a summary on\n"
    "stdout (--json: one JSON document). Files the run passes over are told on\n"
    "stderr, one line each. Ctrl-C stops the run; what was written stays.\n"
    "When the catalogue takes no more rows (the server went away, the disk is\n"
    "full, another program kept it locked for more than 5 s) the run stops with\n"
    "one line saying why; what was committed stays, and the same scan with\n"
    "--update ID --append completes it.\n"
    "Exit status 2 when PATH cannot be read, the medium cannot be stored or the\n"
    "catalogue reported errors.\n";

// The job Ctrl-C stops (its stop() is a lock-free atomic store).
std::atomic<QuorvaneApp::ScanJob*> g_job{nullptr};

// Only an atomic load and the job's stop() are done here. When no job is registered, whether
// before the job is stored or after it was cleared, the interrupt only restores the default
// action.
void onInterrupt(int) {
    if (QuorvaneApp::ScanJob* job = g_job.load())
        job->stop();
    // A second Ctrl-C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
}

// One pair of command-line switches for one ScanOverrides field: the on name sets the field to
// true, the off name sets it to false.
struct Switch {
    const char* on;
    const char* off;
    std::optional<bool> QuorvaneApp::ScanOverrides::*field;
};

// "files" is the off switch of onlyFolders, so --files sets onlyFolders to false. This table is
// the single list that scanOptions and settingsOfRun both walk.
const Switch kSwitches[] = {
    {"archives", "no-archives", &QuorvaneApp::ScanOverrides::archives},
    {"words", "no-words", &QuorvaneApp::ScanOverrides::words},
    {"text-previews", "no-text-previews", &QuorvaneApp::ScanOverrides::textPreviews},
    {"image-previews", "no-image-previews", &QuorvaneApp::ScanOverrides::imagePreviews},
    {"subfolders", "no-subfolders", &QuorvaneApp::ScanOverrides::subFolders},
    {"only-folders", "files", &QuorvaneApp::ScanOverrides::onlyFolders},
};

// Options marked true take a value. Each switch pair is appended from kSwitches. mp3 and no-mp3
// are listed on their own because they set the request's readMp3Tags, not a ScanOverrides field.
QList<OptionSpec> scanOptions() {
    QList<OptionSpec> options{{QStringLiteral("label"), true},
                              {QStringLiteral("group"), true},
                              {QStringLiteral("description"), true},
                              {QStringLiteral("update"), true},
                              {QStringLiteral("clean")},
                              {QStringLiteral("changes")},
                              {QStringLiteral("dry-run")},
                              {QStringLiteral("quick")},
                              {QStringLiteral("append")},
                              {QStringLiteral("json")},
                              {QStringLiteral("mp3")},
                              {QStringLiteral("no-mp3")},
                              {QStringLiteral("exclude"), true},
                              {QStringLiteral("exclude-from"), true},
                              {QStringLiteral("no-default-excludes")},
                              {QStringLiteral("exclude-ignore-case")},
                              {QStringLiteral("checksums")}};
    for (const Switch& s : kSwitches) {
        options.append({QLatin1String(s.on)});
        options.append({QLatin1String(s.off)});
    }
    return options;
}

// json and checksums stay outside the request because runScan uses them for output and for the
// checksum run after the scan. checksums is also copied into the request.
struct ScanCommand {
    QuorvaneApp::ScanRequest request;
    bool json = false;
    bool checksums = false;
};

// The settings of Quorvane.ini with this run's switches applied.
SetUp settingsOfRun(const ParsedArgs& a) {
    // A pair with neither switch given leaves its field empty, so the Quorvane.ini value applies;
    // --no-words, for example, sets words to false. Giving both switches of a pair is a
    // UsageError.
    QuorvaneApp::ScanOverrides overrides;
    for (const Switch& s : kSwitches) {
        const bool on = a.has(QLatin1String(s.on));
        const bool off = a.has(QLatin1String(s.off));
        if (on && off)
            throw UsageError(QStringLiteral("--%1 and --%2 exclude each other")
                                 .arg(QLatin1String(s.on), QLatin1String(s.off)));
        if (on || off)
            overrides.*s.field = on;
    }
    return QuorvaneApp::runSettings(Impostazioni().get_Values(true), overrides);
}

// --dry-run and --quick imply --changes. Without --update, any of --changes, --dry-run, --quick,
// --clean or --append is refused. With it, exactly one of clean, append and byChanges must hold:
// "--update 5 --dry-run --append" counts 2 and is refused.
void checkUpdateOptions(const ParsedArgs& a, QuorvaneApp::ScanRequest& r) {
    const bool clean = a.has(QStringLiteral("clean"));
    const bool append = a.has(QStringLiteral("append"));
    r.dryRun = a.has(QStringLiteral("dry-run"));
    r.quick = a.has(QStringLiteral("quick"));
    r.byChanges = a.has(QStringLiteral("changes")) || r.dryRun || r.quick;
    if (!a.has(QStringLiteral("update"))) {
        if (clean || append || r.byChanges)
            throw UsageError(QStringLiteral(
                "--changes, --dry-run, --quick, --clean and --append go with --update ID"));
        return;
    }
    r.updateId = parseId(a.value(QStringLiteral("update")), QStringLiteral("--update"));
    if (int(clean) + int(append) + int(r.byChanges) != 1)
        throw UsageError(QStringLiteral(
            "--update needs one of --changes (write only what changed), --clean (catalogue the "
            "medium afresh) or --append (keep the folders not read again)"));
    // A new label, group or description is refused with --update, since the medium keeps its own.
    for (const char* kept : {"label", "group", "description"})
        if (a.has(QLatin1String(kept)))
            throw UsageError(QStringLiteral("--update keeps the medium's label, group and "
                                            "description; change them with 'quorvane-cli media'"));
    // Append is not stored as a flag; it is the case where cleanOnUpdate is false and byChanges is
    // false.
    r.cleanOnUpdate = clean;
}

// The medium's rules when the command gives any exclude option.
void parseExcludes(const ParsedArgs& a, QuorvaneApp::ScanRequest& r) {
    // With no exclude option, r.excludes is left untouched. Giving any of them builds a whole new
    // set, so --exclude-ignore-case alone yields no rules of its own, with the global rules on.
    const QStringList options{QStringLiteral("exclude"), QStringLiteral("exclude-from"),
                              QStringLiteral("no-default-excludes"),
                              QStringLiteral("exclude-ignore-case")};
    if (std::none_of(options.begin(), options.end(), [&](const QString& o) { return a.has(o); }))
        return;
    MediumExcludes e;
    // Files are read in the order given, and an unreadable file stops the command with
    // readExcludeFile's message. With a file holding "*.tmp" and "--exclude cache/", the rules are
    // {"*.tmp", "cache/"}.
    for (const QString& file : a.lists.value(QStringLiteral("exclude-from"))) {
        QString error;
        const std::optional<QStringList> lines = QuorvaneApp::readExcludeFile(file, &error);
        if (!lines)
            throw WorkError(error);
        e.rules += *lines;
    }
    e.rules += a.lists.value(QStringLiteral("exclude"));
    e.globalExcludes = !a.has(QStringLiteral("no-default-excludes"));
    e.ignoreCase = a.has(QStringLiteral("exclude-ignore-case"));
    r.excludes = e;
}

// On --help a default command is returned, whose empty path runScan reads as a request for help.
// Otherwise the checks run in order: the path, then mp3, then the update options, then the exclude
// files (which are read here), then the ini settings.
ScanCommand parseScan(const QStringList& args) {
    const ParsedArgs a = parseArgs(args, scanOptions());
    ScanCommand c;
    QuorvaneApp::ScanRequest& r = c.request;
    if (a.has(QStringLiteral("help")))
        return c;
    if (a.positionals.size() != 1)
        throw UsageError(QStringLiteral("scan needs one PATH (try --help)"));
    r.path = a.positionals.first();
    if (r.path.trimmed().isEmpty())
        throw UsageError(QStringLiteral("scan needs a PATH that is not empty"));
    // Label and group are trimmed, the description is kept as given.
    r.label = a.value(QStringLiteral("label")).trimmed();
    r.group = a.value(QStringLiteral("group")).trimmed();
    r.description = a.value(QStringLiteral("description"));
    c.json = a.has(QStringLiteral("json"));
    c.checksums = a.has(QStringLiteral("checksums"));
    r.checksums = c.checksums;
    if (a.has(QStringLiteral("mp3")) && a.has(QStringLiteral("no-mp3")))
        throw UsageError(QStringLiteral("--mp3 and --no-mp3 exclude each other"));
    // --mp3 only takes part in the conflict check, since tags are read unless --no-mp3 is given.
    r.readMp3Tags = !a.has(QStringLiteral("no-mp3"));
    checkUpdateOptions(a, r);
    parseExcludes(a, r);
    r.settings = settingsOfRun(a);
    return c;
}

// Counts what the rules passed over, together with the rules the run actually used.
QJsonObject excludedJson(const QuorvaneApp::ScanOutcome& o) {
    return QJsonObject{{QStringLiteral("Files"), o.excludedFiles},
                       {QStringLiteral("Folders"), o.excludedFolders},
                       {QStringLiteral("Bytes"), o.excludedBytes},
                       {QStringLiteral("Rules"), QJsonArray::fromStringList(o.excludes.rules)},
                       {QStringLiteral("GlobalRules"), o.excludes.globalExcludes},
                       {QStringLiteral("IgnoreCase"), o.excludes.ignoreCase}};
}

// JSON mode prints one document. It holds Changes only when the outcome has a report, and
// Checksums only when checksums were read after the scan, together with what was read during the
// scan. Text mode prints a line for every part that has something to report.
void printSummary(const QuorvaneApp::ScanOutcome& o, bool json,
                  const std::optional<QuorvaneApp::ChecksumOutcome>& checksums) {
    if (json) {
        QJsonObject summary{{QStringLiteral("Media"), mediaJson(o.media, false)},
                            {QStringLiteral("Files"), o.counts.files},
                            {QStringLiteral("Folders"), o.counts.folders},
                            {QStringLiteral("ArchivedFiles"), o.counts.archivedFiles},
                            {QStringLiteral("Seconds"), o.seconds},
                            {QStringLiteral("WalkSeconds"), o.walkSeconds},
                            {QStringLiteral("IndexSeconds"), o.indexSeconds},
                            {QStringLiteral("Problems"), o.problems},
                            {QStringLiteral("Errors"), o.errors},
                            {QStringLiteral("Stopped"), o.stopped},
                            {QStringLiteral("Excluded"), excludedJson(o)}};
        if (o.changes) {
            summary.insert(QStringLiteral("Changes"), changeReportJson(*o.changes));
            summary.insert(QStringLiteral("ChangesApplied"), o.changesApplied);
        }
        if (checksums) {
            QJsonObject read = checksumJson(*checksums);
            read.insert(QStringLiteral("FilesDuringScan"), o.checksumFiles);
            read.insert(QStringLiteral("BytesDuringScan"), o.checksumBytes);
            summary.insert(QStringLiteral("Checksums"), read);
        }
        printJson(QJsonDocument(summary));
        return;
    }
    // Seconds are shown with one decimal, so 12.34 prints as "12.3".
    printOut(QStringLiteral("medium %1 \"%2\": %3 files, %4 folders, %5 archived files in %6 s")
                 .arg(o.media.id)
                 .arg(o.media.Label)
                 .arg(o.counts.files)
                 .arg(o.counts.folders)
                 .arg(o.counts.archivedFiles)
                 .arg(o.seconds, 0, 'f', 1));
    if (o.excludedFiles > 0 || o.excludedFolders > 0)
        printOut(QStringLiteral("passed over by the exclude rules: %1 files (%2 bytes), %3 folders")
                     .arg(o.excludedFiles)
                     .arg(qint64(o.excludedBytes))
                     .arg(o.excludedFolders));
    // When files were checksummed during analysis, the line splits the reading into during and
    // after the scan; otherwise only the after-scan reading is told.
    if (checksums && o.checksumFiles > 0)
        printOut(QStringLiteral("checksums of %1 files read (%2) as they were analysed, of %3 "
                                "more (%4) after the scan in %5 s")
                     .arg(o.checksumFiles)
                     .arg(bytesText(o.checksumBytes))
                     .arg(checksums->filesRead)
                     .arg(bytesText(checksums->bytesRead))
                     .arg(checksums->seconds, 0, 'f', 1));
    else if (checksums)
        printOut(QStringLiteral("checksums of %1 files read (%2) in %3 s")
                     .arg(checksums->filesRead)
                     .arg(bytesText(checksums->bytesRead))
                     .arg(checksums->seconds, 0, 'f', 1));
}

// The run, with Ctrl-C stopping it at the next entry (what was written is
// committed); a second Ctrl-C ends the program.
QuorvaneApp::ScanOutcome runJob(QuorvaneApp::ScanJob& job, CliSession& session, bool json) {
    // The progress line is drawn only when stderr is a terminal.
    CliScanHost host(isatty(STDERR_FILENO) == 1);
    // The report goes out before anything is written (JSON: with the summary).
    if (!json)
        host.onChanges = [&host](const QuorvaneCataloguing::ChangeReport& report) {
            host.clearProgress();
            printOut(changeReportText(report));
        };
    job.setListener(&host);
    const QuorvaneApp::ScanOutcome o = job.run(session);
    host.clearProgress();
    // The listener is a local of this function and is gone after the return, so it is detached
    // from the job, which outlives it.
    job.setListener(nullptr);
    return o;
}

} // namespace

// Parses the options, checks that PATH can be read, and registers the job for Ctrl-C before the
// catalogue is opened. It then runs the scan and maps results that scanned nothing to WorkError.
// Checksums are read only after a complete run. The summary is printed before any failure is
// thrown, so it is shown even when the exit status reports a problem.
int runScan(const QStringList& args) {
    const ScanCommand c = parseScan(args);
    const QuorvaneApp::ScanRequest& r = c.request;
    if (r.path.isEmpty())
        return printHelp(kHelp);
    // Checked before the catalogue is opened: nothing is written for a
    // start that cannot be read.
    QString unreadable;
    if (!QuorvaneApp::ScanJob::readableStart(r.path, &unreadable))
        throw WorkError(unreadable);
    QuorvaneApp::ScanJob job(r);
    // Registered before the session opens, so Ctrl-C can stop the job from the start.
    g_job.store(&job);
    std::signal(SIGINT, onInterrupt);
    struct Release {
        // release is declared after job, so it is destroyed first. The handler then never sees a
        // destroyed job on any exit, including a thrown error.
        ~Release() { g_job.store(nullptr); }
    } release;
    CliSession session;
    using Result = QuorvaneApp::ScanOutcome::Result;
    const QuorvaneApp::ScanOutcome o = runJob(job, session, c.json);
    // These results mean nothing was scanned, and each becomes a WorkError. Every other result
    // goes on to the checks below.
    switch (o.result) {
    case Result::BadStart:
    case Result::UnknownMedium:
        throw WorkError(o.reason);
    case Result::NoMedium:
        throw WorkError(QStringLiteral("the medium could not be stored: ") + o.reason);
    case Result::NoCatalogue:
        throw WorkError(failureText(o.failure));
    default:
        break;
    }
    if (!o.started)
        throw WorkError(QStringLiteral("stopped before the scan began"));
    // Checksums are read once the tree is catalogued completely.
    std::optional<QuorvaneApp::ChecksumOutcome> checksums;
    // Checksums run only after a run with no fault, no catalogue errors and no stop, and never for
    // a dry run. The finished scan job is unregistered first so that an interrupt no longer
    // reaches it.
    const bool complete = o.fault.isEmpty() && o.errors == 0 && !o.stopped;
    if (c.checksums && complete && !r.dryRun) {
        g_job.store(nullptr);
        checksums = runChecksumJob(session, o.media.id);
    }
    // In a dry run in text mode, the report comes before the summary and a closing line follows
    // it.
    if (!c.json && r.dryRun && o.changes)
        printOut(changeReportText(*o.changes));
    printSummary(o, c.json, checksums);
    if (!c.json && r.dryRun && o.changes)
        printOut(QStringLiteral("dry run: nothing was written"));
    // Failures are reported in this order: the fault that stopped writing, then catalogue errors,
    // then a user stop, then unread checksums, then files passed over by the checksums.
    if (!o.fault.isEmpty())
        throw WorkError(QStringLiteral("the scan of %1 stopped: %2; what was committed stays in "
                                       "medium %3, and 'quorvane-cli scan %1 --update %3 "
                                       "--append' completes it")
                            .arg(r.path, o.fault)
                            .arg(o.media.id));
    if (o.errors > 0)
        throw WorkError(QStringLiteral("the catalogue reported %1 error(s); the scan of %2 is "
                                       "incomplete (full reports in QuorvaneSDK.log)")
                            .arg(o.errors)
                            .arg(r.path));
    if (o.stopped)
        throw WorkError(QStringLiteral("stopped; what was catalogued so far stays in medium %1")
                            .arg(o.media.id));
    if (checksums && checksums->result != QuorvaneApp::ChecksumOutcome::Result::Done)
        throw WorkError(
            QStringLiteral("the checksums were not all read (%1); 'quorvane-cli "
                           "checksums %2' goes on with them")
                .arg(checksums->message.isEmpty() ? QStringLiteral("stopped") : checksums->message)
                .arg(o.media.id));
    if (checksums && checksums->passedOver > 0)
        throw WorkError(QStringLiteral("%1 file(s) passed over by the checksums (see above)")
                            .arg(checksums->passedOver));
    return ExitOk;
}

} // namespace QuorvaneCli
