#pragma once
// Runs quorvane-cli as a process with its own QUORVANE_HOME, and seeds the
// catalogue that home selects through the SDK.

#include "foundation/Records.h"

#include <QJsonDocument>
#include <QMap>
#include <QString>
#include <QStringList>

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
