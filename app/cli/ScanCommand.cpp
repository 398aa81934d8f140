// scan PATH ...: catalogues a folder tree as a new medium, or again into a
// medium already catalogued (--update ID with --clean or --append).

#include "ArgParser.h"
#include "CatalogueSession.h"
#include "CliErrors.h"
#include "CliScanHost.h"
#include "Commands.h"
#include "MediaEdit.h"
#include "Output.h"
#include "RecordJson.h"

#include "NX_DiskFileInfo_.h"
#include "ScanEngine.h"
#include "foundation/Impostazioni.h"
#include "foundation/Messages.h"
#include "foundation/StorageFault.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace QuorvaneCli {

using namespace QuorvaneSDK;

namespace {

const char* const kHelp =
    "Usage: quorvane-cli scan PATH [--label L] [--group G] [--description D] [--json]\n"
    "       quorvane-cli scan PATH --update ID (--clean | --append) [--json]\n"
    "         [--archives|--no-archives] [--words|--no-words]\n"
    "         [--text-previews|--no-text-previews] [--image-previews|--no-image-previews]\n"
    "         [--subfolders|--no-subfolders] [--only-folders|--files] [--mp3|--no-mp3]\n"
    "\n"
    "Catalogues the folder tree below PATH as a new medium: label L (default: the\n"
    "volume's label, or \"[NoLabel_n]\"), group G, description D. With --update,\n"
    "the files go into medium ID, which keeps its label, group and description:\n"
    "--clean removes what was catalogued of it first, --append keeps the folders\n"
    "not read again (the folders read are replaced).\n"
    "\n"
    "The switches decide for this run only (archive listing, word index, text\n"
    "and image previews, sub-folders, folders without their files); without\n"
    "them the settings of Quorvane.ini apply (see 'quorvane-cli settings').\n"
    "MP3 tags are always read unless --no-mp3 is given; with every kind of\n"
    "content analysis off, no file is opened (only names, sizes and dates).\n"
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

constexpr int kShownErrors = 5;

volatile std::sig_atomic_t g_interrupted = 0;

void onInterrupt(int) {
    g_interrupted = 1;
    // A second Ctrl-C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
}

struct Switch {
    const char* on;
    const char* off;
    bool SetUp::*field;
};

const Switch kSwitches[] = {
    {"archives", "no-archives", &SetUp::ScanCompressedFiles},
    {"words", "no-words", &SetUp::CreateWordIndex},
    {"text-previews", "no-text-previews", &SetUp::ImportPreviewText},
    {"image-previews", "no-image-previews", &SetUp::ImportPreviewImage},
    {"subfolders", "no-subfolders", &SetUp::ScanSubFolders},
    {"only-folders", "files", &SetUp::ScanOnlyFolders},
};

QList<OptionSpec> scanOptions() {
    QList<OptionSpec> options{{QStringLiteral("label"), true},
                              {QStringLiteral("group"), true},
                              {QStringLiteral("description"), true},
                              {QStringLiteral("update"), true},
                              {QStringLiteral("clean")},
                              {QStringLiteral("append")},
                              {QStringLiteral("json")},
                              {QStringLiteral("mp3")},
                              {QStringLiteral("no-mp3")}};
    for (const Switch& s : kSwitches) {
        options.append({QLatin1String(s.on)});
        options.append({QLatin1String(s.off)});
    }
    return options;
}

struct ScanRequest {
    QString path;
    QString label, group, description;
    qint32 updateId = 0;
    bool clean = false;
    bool json = false;
    bool mp3 = true;
    SetUp settings;
};

// The settings of Quorvane.ini with this run's switches applied.
SetUp runSettings(const ParsedArgs& a) {
    SetUp settings = Impostazioni().get_Values(true);
    for (const Switch& s : kSwitches) {
        const bool on = a.has(QLatin1String(s.on));
        const bool off = a.has(QLatin1String(s.off));
        if (on && off)
            throw UsageError(QStringLiteral("--%1 and --%2 exclude each other")
                                 .arg(QLatin1String(s.on), QLatin1String(s.off)));
        if (on || off)
            settings.*s.field = on;
    }
    return settings;
}

void checkUpdateOptions(const ParsedArgs& a, ScanRequest& r) {
    const bool clean = a.has(QStringLiteral("clean"));
    const bool append = a.has(QStringLiteral("append"));
    if (!a.has(QStringLiteral("update"))) {
        if (clean || append)
            throw UsageError(QStringLiteral("--clean and --append go with --update ID"));
        return;
    }
    r.updateId = parseId(a.value(QStringLiteral("update")), QStringLiteral("--update"));
    if (clean == append)
        throw UsageError(
            QStringLiteral("--update needs --clean (catalogue the medium afresh) or --append "
                           "(keep the folders not read again)"));
    for (const char* kept : {"label", "group", "description"})
        if (a.has(QLatin1String(kept)))
            throw UsageError(QStringLiteral("--update keeps the medium's label, group and "
                                            "description; change them with 'quorvane-cli media'"));
    r.clean = clean;
}

ScanRequest parseScan(const QStringList& args) {
    const ParsedArgs a = parseArgs(args, scanOptions());
    ScanRequest r;
    if (a.has(QStringLiteral("help"))) {
        r.path.clear();
        return r;
    }
    if (a.positionals.size() != 1)
        throw UsageError(QStringLiteral("scan needs one PATH (try --help)"));
    r.path = a.positionals.first();
    if (r.path.trimmed().isEmpty())
        throw UsageError(QStringLiteral("scan needs a PATH that is not empty"));
    r.label = a.value(QStringLiteral("label")).trimmed();
    r.group = a.value(QStringLiteral("group")).trimmed();
    r.description = a.value(QStringLiteral("description"));
    r.json = a.has(QStringLiteral("json"));
    if (a.has(QStringLiteral("mp3")) && a.has(QStringLiteral("no-mp3")))
        throw UsageError(QStringLiteral("--mp3 and --no-mp3 exclude each other"));
    r.mp3 = !a.has(QStringLiteral("no-mp3"));
    checkUpdateOptions(a, r);
    r.settings = runSettings(a);
    return r;
}

// The start folder as an absolute path; WorkError when it cannot be read
// (before anything is written, so no empty medium is left behind).
QString readableStart(const QString& given) {
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(given));
    const QByteArray raw = QFile::encodeName(path);
    // An audio disc is read through its device.
    if (path.startsWith(QLatin1String("/dev/")) && !QFileInfo(path).isDir()) {
        if (access(raw.constData(), R_OK) != 0)
            throw WorkError(QStringLiteral("cannot read %1: %2")
                                .arg(given, QString::fromLocal8Bit(std::strerror(errno))));
        return path;
    }
    DIR* dir = opendir(raw.constData());
    if (!dir)
        throw WorkError(QStringLiteral("cannot read %1: %2")
                            .arg(given, QString::fromLocal8Bit(std::strerror(errno))));
    closedir(dir);
    return path;
}

// As the new-catalogue dialog proposes it: the volume's label, or a
// numbered "[NoLabel_n]".
QString defaultLabel(const QString& path) {
    const QString volume = NX_DiskFileInfo::NX_DiskFileInfo_().GetUnityInfo(path).UnityLabel;
    if (!volume.trimmed().isEmpty())
        return volume;
    return QStringLiteral("[NoLabel_%1]").arg(QRandomGenerator::global()->bounded(10000));
}

// The catalogue's error reports during the run: counted, each distinct
// text told once (a lost server would otherwise repeat it for every file).
// The first error after which the catalogue takes no more writes (a lost
// server, a full disk, a lock held past the wait) stops the run; it is told
// once, in the run's last line, and what follows from it is not told.
class RunErrors {
public:
    RunErrors(CliScanHost& host, QuorvaneCataloguing::ScanEngine& engine) {
        m_connection = QObject::connect(
            &Messages::shared(), &Messages::Errors,
            [this, &host, &engine](ErrorObject& e, const QString&, const QString& routine,
                                   const QString&, bool, const QString&) {
                ++m_count;
                if (m_fault != StorageFault::None)
                    return;
                const QString text = e.Description.simplified();
                m_fault = storageFaultOf(e, routine);
                if (m_fault != StorageFault::None) {
                    m_faultReason = text;
                    engine.set_AddingProcess(false);
                    return;
                }
                if (!m_seen.contains(text) && m_seen.size() < kShownErrors) {
                    m_seen.append(text);
                    host.printProblem(QStringLiteral("catalogue error: ") + text);
                }
            });
    }
    ~RunErrors() { QObject::disconnect(m_connection); }
    int count() const { return m_count; }
    // "the catalogue's disk is full (database or disk is full)", or empty.
    QString fault() const {
        if (m_fault == StorageFault::None)
            return QString();
        QString reason = m_faultReason;
        if (reason.endsWith(QLatin1String(" ()")))
            reason.chop(3); // the client library's empty SQLSTATE
        return reason.isEmpty()
                   ? storageFaultText(m_fault)
                   : storageFaultText(m_fault) + QStringLiteral(" (") + reason + QLatin1Char(')');
    }

private:
    QMetaObject::Connection m_connection;
    int m_count = 0;
    QStringList m_seen;
    StorageFault m_fault = StorageFault::None;
    QString m_faultReason;
};

struct RunOutcome {
    Media media;
    qint32 files = 0, folders = 0, archived = 0;
    double seconds = 0, walkSeconds = 0, indexSeconds = 0;
    int problems = 0, errors = 0;
    bool stopped = false;
    QString fault; // why the catalogue took no more writes (empty when it did)
};

void printSummary(const RunOutcome& o, bool json) {
    if (json) {
        printJson(QJsonDocument(QJsonObject{{QStringLiteral("Media"), mediaJson(o.media, false)},
                                            {QStringLiteral("Files"), o.files},
                                            {QStringLiteral("Folders"), o.folders},
                                            {QStringLiteral("ArchivedFiles"), o.archived},
                                            {QStringLiteral("Seconds"), o.seconds},
                                            {QStringLiteral("WalkSeconds"), o.walkSeconds},
                                            {QStringLiteral("IndexSeconds"), o.indexSeconds},
                                            {QStringLiteral("Problems"), o.problems},
                                            {QStringLiteral("Errors"), o.errors},
                                            {QStringLiteral("Stopped"), o.stopped}}));
        return;
    }
    printOut(QStringLiteral("medium %1 \"%2\": %3 files, %4 folders, %5 archived files in %6 s")
                 .arg(o.media.id)
                 .arg(o.media.Label)
                 .arg(o.files)
                 .arg(o.folders)
                 .arg(o.archived)
                 .arg(o.seconds, 0, 'f', 1));
}

RunOutcome runEngine(CatalogueSession& session, const ScanRequest& r, const QString& start) {
    CliScanHost host(r.clean, isatty(STDERR_FILENO) == 1);
    QuorvaneCataloguing::ScanEngine engine(session.main(), host);
    engine.setSettings(r.settings);
    engine.setReadMp3Tags(r.mp3);
    engine.setInfo(r.label, r.group, r.description, start, r.updateId > 0, r.updateId);
    host.setOnProgress([&engine] {
        if (g_interrupted) {
            engine.set_AddingProcess(false);
            engine.set_ScanningInProcess(false);
        }
    });
    RunErrors errors(host, engine);
    if (g_interrupted)
        throw WorkError(QStringLiteral("stopped before the scan began"));
    QElapsedTimer timer;
    timer.start();
    engine.AddFiles();
    host.clearProgress();

    RunOutcome o;
    o.media = engine.media();
    o.files = engine.filesScanned();
    o.folders = engine.foldersScanned();
    o.archived = engine.archivedFilesScanned();
    o.seconds = timer.elapsed() / 1000.0;
    o.walkSeconds = engine.walkMs() / 1000.0;
    o.indexSeconds = engine.indexMs() / 1000.0;
    o.problems = host.problemCount();
    o.errors = errors.count();
    o.stopped = g_interrupted != 0;
    o.fault = errors.fault();
    if (o.media.id == 0)
        throw WorkError(QStringLiteral("the medium could not be stored: ") +
                        (!o.fault.isEmpty()          ? o.fault
                         : host.warnings().isEmpty() ? QStringLiteral("no reason given")
                                                     : host.warnings().join(QStringLiteral("; "))));
    return o;
}

} // namespace

int runScan(const QStringList& args) {
    ScanRequest r = parseScan(args);
    if (r.path.isEmpty())
        return printHelp(kHelp);
    const QString start = readableStart(r.path);
    // From here Ctrl-C stops the run at the next file, so that what was
    // written is committed; a second Ctrl-C ends the program.
    g_interrupted = 0;
    std::signal(SIGINT, onInterrupt);
    CatalogueSession session;
    if (r.updateId > 0 && !mediaExists(session, r.updateId))
        throw WorkError(QStringLiteral("no medium with ID %1").arg(r.updateId));
    if (r.updateId == 0 && r.label.isEmpty())
        r.label = defaultLabel(start);
    const RunOutcome o = runEngine(session, r, start);
    printSummary(o, r.json);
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
    return ExitOk;
}

} // namespace QuorvaneCli
