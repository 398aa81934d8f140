#pragma once
// Runs quorvane-cli as a process with its own QUORVANE_HOME, and seeds the
// catalogue that home selects through the SDK.

#include "foundation/Records.h"

#include <QJsonDocument>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;

namespace QuorvaneTest {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
    QJsonDocument json() const { return QJsonDocument::fromJson(out.toUtf8()); }
    QStringList errLines() const { return err.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// Runs the program with `home` as QUORVANE_HOME, `input` on stdin (closed
// after it), and waits at most 60 s.
CliResult runCli(const QString& home, const QStringList& args, const QByteArray& input = {});

// The same with more environment variables, and the program started
// through `launcher` when given (e.g. setpriv and its arguments).
CliResult runCliWith(const QString& home, const QStringList& args,
                     const QMap<QString, QString>& environment, const QStringList& launcher = {});

// A run of the program that goes on while the test acts on it (stops it,
// kills it, takes the catalogue away). `childSetup` runs in the child
// before the program starts (limits, signal dispositions).
class CliProcess {
public:
    CliProcess(const QString& home, const QStringList& args, std::function<void()> childSetup = {});
    ~CliProcess(); // kills a run still going
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    bool started() const;
    qint64 pid() const;
    bool running() const;
    void sendSignal(int signal) const;
    // Waits for the end (at most timeoutMs; killed then, err "timed out").
    CliResult finish(int timeoutMs = 60000);

private:
    std::unique_ptr<QProcess> m_process;
};

// Files below `folder` whose bytes hold `bytes`.
QStringList filesHolding(const QString& folder, const QByteArray& bytes);

// The permission bits of a file (-1 when it is missing).
int fileMode(const QString& path);

// Points QUORVANE_HOME of this process at `home` while it lives, so the
// SDK works on the catalogue the program uses.
class HomeSwitch {
public:
    explicit HomeSwitch(const QString& home);
    ~HomeSwitch();

private:
    QByteArray m_previous;
};

} // namespace QuorvaneTest
