/*
 * Runs one cataloguing pass and reports it as a ScanOutcome. run() with connection settings opens
 * its own CatalogueSession, and the session overload hands its Main on, so all three meet in
 * run(Main&). That overload checks the start path and the medium to update, then picks a label. It
 * builds a ScanJobHost and ScanEngine that share the job's stop flag, pause gate and listener,
 * runs AddFiles, then gathers the counts and picks a Result. readableStart, defaultLabel and
 * labelOrDefault are static and use no job state.
 */
#include "ScanJob.h"

#include "CatalogueSession.h"
#include "ExcludeSettings.h"
#include "ScanJobHost.h"

#include "NX_DiskFileInfo_.h"
#include "ScanEngine.h"
#include "catalogue/Main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace QuorvaneApp {

using namespace QuorvaneSDK;
using QuorvaneCataloguing::ScanEngine;

// Copies base and overwrites only the fields whose override holds a value. For example,
// archives=false with every other override nullopt changes ScanCompressedFiles alone.
SetUp runSettings(const SetUp& base, const ScanOverrides& o) {
    SetUp s = base;
    const auto apply = [](bool& field, const std::optional<bool>& value) {
        if (value)
            field = *value;
    };
    apply(s.ScanCompressedFiles, o.archives);
    apply(s.CreateWordIndex, o.words);
    apply(s.ImportPreviewText, o.textPreviews);
    apply(s.ImportPreviewImage, o.imagePreviews);
    apply(s.ScanSubFolders, o.subFolders);
    apply(s.ScanOnlyFolders, o.onlyFolders);
    return s;
}

ScanJob::ScanJob(ScanRequest request) : m_request(std::move(request)) {
}

ScanJob::~ScanJob() = default;

std::optional<QString> ScanJob::readableStart(const QString& given, QString* error) {
    // A relative path is resolved against the current directory and then cleaned, so "a/../b" run
    // from /data becomes /data/b.
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(given));
    const QByteArray raw = QFile::encodeName(path);
    // The error code is passed in, not read inside, so the message names the errno of the call
    // that failed.
    const auto fail = [&](int code) -> std::optional<QString> {
        if (error)
            *error = QStringLiteral("cannot read %1: %2")
                         .arg(given, QString::fromLocal8Bit(std::strerror(code)));
        return std::nullopt;
    };
    // An audio disc is read through its device.
    if (path.startsWith(QLatin1String("/dev/")) && !QFileInfo(path).isDir()) {
        // A device path is only checked with access(); it is not opened here.
        if (access(raw.constData(), R_OK) != 0)
            return fail(errno);
        return path;
    }
    // opendir shows that the folder can be listed, not just that it exists. A regular file outside
    // /dev fails here.
    DIR* dir = opendir(raw.constData());
    if (!dir)
        return fail(errno);
    closedir(dir);
    return path;
}

QString ScanJob::defaultLabel(const QString& path) {
    return labelOrDefault(NX_DiskFileInfo::NX_DiskFileInfo_().GetUnityInfo(path).UnityLabel);
}

QString ScanJob::labelOrDefault(const QString& volumeLabel) {
    if (!volumeLabel.trimmed().isEmpty())
        return volumeLabel;
    // bounded(10000) gives 0 to 9999. A whitespace-only label also gets the default, while a
    // non-blank label is returned untrimmed.
    return QStringLiteral("[NoLabel_%1]").arg(QRandomGenerator::global()->bounded(10000));
}

ScanOutcome ScanJob::run(const QuorvaneSDK::ConnectionParameters& settings) {
    // Database and Main are made here, on the run's thread.
    CatalogueSession session;
    if (!session.open(settings, SessionOptions{false, false})) {
        ScanOutcome o;
        o.result = ScanOutcome::Result::NoCatalogue;
        o.failure = session.failure();
        o.reason = session.failure().message();
        return o;
    }
    return run(session);
}

ScanOutcome ScanJob::run(CatalogueSession& session) {
    return run(session.main());
}

ScanOutcome ScanJob::run(Main& main) {
    ScanOutcome o;
    QString error;
    // Both checks come before the host and engine exist, so BadStart and UnknownMedium write
    // nothing.
    const std::optional<QString> start = readableStart(m_request.path, &error);
    if (!start) {
        o.result = ScanOutcome::Result::BadStart;
        o.reason = error;
        return o;
    }
    // get_Media's id is compared with the request; any other id means no such medium.
    if (m_request.updateId > 0 &&
        main.get_Media(QString(), QString(), m_request.updateId, false).id != m_request.updateId) {
        o.result = ScanOutcome::Result::UnknownMedium;
        o.reason = QStringLiteral("no medium with ID %1").arg(m_request.updateId);
        return o;
    }
    QString label = m_request.label;
    // Only a new medium (updateId 0) gets a default label; an update keeps whatever was given.
    if (m_request.updateId == 0 && label.isEmpty())
        label = defaultLabel(*start);

    // The host and engine refer to each other. The engine takes the host at construction, and
    // attach() then gives the host the engine so it can halt it on a stop or a storage fault.
    ScanJobHost host(main.database(), m_request.cleanOnUpdate, m_stop, m_gate, m_listener,
                     m_progressMs);
    host.setDryRun(m_request.dryRun);
    ScanEngine engine(main, host);
    host.attach(&engine);
    engine.setStopFlag(&m_stop);
    engine.setSettings(m_request.settings);
    engine.setReadMp3Tags(m_request.readMp3Tags);
    engine.setChecksums(m_request.checksums);
    // With no globalExcludes in the request, the rules from globalExcludeRules() apply.
    engine.setGlobalExcludes(m_request.globalExcludes.value_or(globalExcludeRules()));
    engine.setMediumExcludes(m_request.excludes);
    engine.setUpdateByChanges(m_request.byChanges);
    engine.setQuick(m_request.quick);
    engine.setInfo(label, m_request.group, m_request.description, *start, m_request.updateId > 0,
                   m_request.updateId);
    // A stop that came before AddFiles returns Stopped with started still false.
    if (m_stop.load()) {
        o.result = ScanOutcome::Result::Stopped;
        o.stopped = true;
        return o;
    }
    QElapsedTimer timer;
    timer.start();
    o.started = true;
    engine.AddFiles();
    // The last state reaches the listener, however soon after the one before it came.
    host.flushProgress();

    o.media = engine.media();
    // The last progress supplies bytes and the current names. The file, folder and archive counts
    // are then replaced by the engine's final totals, because that progress may predate the last
    // entries.
    o.counts = host.lastProgress();
    o.counts.files = engine.filesScanned();
    o.counts.folders = engine.foldersScanned();
    o.counts.archivedFiles = engine.archivedFilesScanned();
    o.counts.elapsedMs = timer.elapsed();
    // Taken from the same timer as elapsedMs, so for example 2500 ms gives 2.5 seconds.
    o.seconds = timer.elapsed() / 1000.0;
    o.walkSeconds = engine.walkMs() / 1000.0;
    o.indexSeconds = engine.indexMs() / 1000.0;
    o.checksumFiles = engine.checksumFiles();
    o.checksumBytes = engine.checksumBytes();
    o.problems = host.problemCount();
    o.errors = host.errorCount();
    o.fault = host.fault();
    o.stopped = m_stop.load();
    o.excludes = engine.mediumExcludes();
    o.excludedFiles = engine.excludedFiles();
    o.excludedFolders = engine.excludedFolders();
    o.excludedBytes = engine.excludedBytes();
    // A change report exists only for an update by changes that produced a stored medium.
    if (m_request.byChanges && m_request.updateId > 0 && o.media.id != 0) {
        o.changes = engine.changeReport();
        o.changesApplied = engine.changesApplied();
    }
    // No medium takes precedence over a fault, and a fault over a stop; otherwise the default Done
    // stands. The reason is the fault text, else the warnings joined with "; ", else "no reason
    // given".
    if (o.media.id == 0) {
        o.result = ScanOutcome::Result::NoMedium;
        o.reason = !o.fault.isEmpty()          ? o.fault
                   : host.warnings().isEmpty() ? QStringLiteral("no reason given")
                                               : host.warnings().join(QStringLiteral("; "));
    } else if (!o.fault.isEmpty()) {
        o.result = ScanOutcome::Result::StorageFault;
    } else if (m_stop.load()) {
        o.result = ScanOutcome::Result::Stopped;
    }
    return o;
}

} // namespace QuorvaneApp
