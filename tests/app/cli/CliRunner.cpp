#include "CliRunner.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace QuorvaneTest {

namespace {

CliResult run(const QString& home, const QStringList& args, const QByteArray& input,
              const QMap<QString, QString>& environment, const QStringList& launcher) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVANE_HOME"), home);
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    if (launcher.isEmpty())
        process.start(QStringLiteral(QUORVANE_CLI_PATH), args);
    else
        process.start(launcher.first(),
                      launcher.mid(1) + QStringList{QStringLiteral(QUORVANE_CLI_PATH)} + args);
    CliResult result;
    if (!process.waitForStarted(10000)) {
        result.err = QStringLiteral("cannot start ") + QStringLiteral(QUORVANE_CLI_PATH);
        return result;
    }
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("timed out");
        return result;
    }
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

HomeSwitch::HomeSwitch(const QString& home) : m_previous(qgetenv("QUORVANE_HOME")) {
    qputenv("QUORVANE_HOME", home.toUtf8());
}

HomeSwitch::~HomeSwitch() {
    qputenv("QUORVANE_HOME", m_previous);
}

} // namespace QuorvaneTest
