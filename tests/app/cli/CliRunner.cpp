/*
 * Starts the command-line program as a child process with QUORVANE_HOME pointed at a given home.
 * It runs either as a blocking call that feeds stdin and collects the exit code and output, or as
 * a CliProcess that the test can poll, signal and finish later. runCli and runCliWith both go
 * through run, which builds the environment and starts the binary, directly or behind a launcher.
 * It turns an abnormal exit into exit code -2 and an overlong run into err "timed out". Small file
 * helpers and HomeSwitch, which points this process's QUORVANE_HOME at a home until it is
 * destroyed, sit alongside.
 */
#include "CliRunner.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <sys/stat.h>

namespace QuorvaneTest {

namespace {

// Starts from the whole inherited environment, so PATH and library settings still reach the child;
// only QUORVANE_HOME is replaced.
QProcessEnvironment homeEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVANE_HOME"), home);
    return env;
}

CliResult run(const QString& home, const QStringList& args, const QByteArray& input,
              const QMap<QString, QString>& environment, const QStringList& launcher) {
    QProcess process;
    QProcessEnvironment env = homeEnvironment(home);
    // Extra variables are inserted after the home, so an entry named QUORVANE_HOME in
    // `environment` overrides the `home` argument.
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    // With a launcher, its first element is the program, then its own arguments, the CLI path and
    // args; e.g. {"setpriv","--a"} runs setpriv --a <cli> args.
    if (launcher.isEmpty())
        process.start(QStringLiteral(QUORVANE_CLI_PATH), args);
    else
        process.start(launcher.first(),
                      launcher.mid(1) + QStringList{QStringLiteral(QUORVANE_CLI_PATH)} + args);
    CliResult result;
    // On start failure exitCode keeps its default -1 and err names the binary.
    if (!process.waitForStarted(10000)) {
        result.err = QStringLiteral("cannot start ") + QStringLiteral(QUORVANE_CLI_PATH);
        return result;
    }
    process.write(input);
    // Closing stdin after the write lets a program that reads to end of input stop waiting; with
    // empty input it sees end of input at once.
    process.closeWriteChannel();
    // A run longer than 60 s is killed and reaped; the result then has exitCode -1 and no output.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("timed out");
        return result;
    }
    // An abnormal exit, such as death by signal, is reported as -2, kept apart from -1 (never
    // started or timed out) and from real exit codes.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace

CliResult runCli(const QString& home, const QStringList& args, const QByteArray& input) {
    return run(home, args, input, {}, {});
}

CliResult runCliWith(const QString& home, const QStringList& args,
                     const QMap<QString, QString>& environment, const QStringList& launcher) {
    return run(home, args, {}, environment, launcher);
}

// Stdin is closed right after the start, so the program never waits on input; if the start fails
// within 10 s, started() reports false.
CliProcess::CliProcess(const QString& home, const QStringList& args,
                       std::function<void()> childSetup)
    : m_process(std::make_unique<QProcess>()) {
    m_process->setProcessEnvironment(homeEnvironment(home));
    if (childSetup)
        m_process->setChildProcessModifier(childSetup);
    m_process->start(QStringLiteral(QUORVANE_CLI_PATH), args);
    if (m_process->waitForStarted(10000))
        m_process->closeWriteChannel();
}

CliProcess::~CliProcess() {
    if (running()) {
        m_process->kill();
        m_process->waitForFinished(10000);
    }
}

bool CliProcess::started() const {
    // processId is 0 until the process has started.
    return m_process->processId() > 0;
}

qint64 CliProcess::pid() const {
    return m_process->processId();
}

bool CliProcess::running() const {
    if (m_process->state() == QProcess::NotRunning)
        return false;
    // The state only changes when QProcess gets to look (no event loop here).
    m_process->waitForFinished(0);
    return m_process->state() != QProcess::NotRunning;
}

void CliProcess::sendSignal(int signal) const {
    // Only a process still running is signalled; after its exit the call does nothing.
    if (running())
        ::kill(static_cast<pid_t>(m_process->processId()), signal);
}

CliResult CliProcess::finish(int timeoutMs) {
    CliResult result;
    // waitForFinished also returns false when the process had already ended before the call, so
    // running() decides whether it really timed out.
    if (!m_process->waitForFinished(timeoutMs) && running()) {
        m_process->kill();
        m_process->waitForFinished();
        result.err = QStringLiteral("timed out");
        return result;
    }
    result.exitCode = m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -2;
    result.out = QString::fromUtf8(m_process->readAllStandardOutput());
    result.err = QString::fromUtf8(m_process->readAllStandardError());
    return result;
}

QStringList filesHolding(const QString& folder, const QByteArray& bytes) {
    QStringList found;
    // Hidden files are included and subfolders walked; a file that cannot be opened is skipped,
    // not reported.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(bytes))
            found << path;
    }
    return found;
}

int fileMode(const QString& path) {
    struct stat st {};
    // Keeps the nine permission bits only, e.g. st_mode 0100644 gives 0644 (420); a failing stat
    // gives -1.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The previous value (empty when unset) is kept so the destructor can put it back.
HomeSwitch::HomeSwitch(const QString& home) : m_previous(qgetenv("QUORVANE_HOME")) {
    qputenv("QUORVANE_HOME", home.toUtf8());
}

HomeSwitch::~HomeSwitch() {
    qputenv("QUORVANE_HOME", m_previous);
}

} // namespace QuorvaneTest
