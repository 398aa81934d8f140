#pragma once
// Runs quorvane-cli as the user would, in a home folder of its own, and
// measures it from outside: wall time, CPU time and peak memory of the process.

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace QuorvaneBench {

struct CliResult {
    int status = -1;
    double seconds = 0;    // wall time of the whole process
    long peakKb = 0;       // its maximum resident set
    double cpuSeconds = 0; // user + system time of the process (all its threads)
    QByteArray out, err;
    QJsonObject json; // stdout parsed, when it was one JSON document
};

// `stdinText` is written to the program's standard input.
CliResult runCli(const QString& cli, const QString& home, const QStringList& args,
                 const QByteArray& stdinText = QByteArray());

} // namespace QuorvaneBench
