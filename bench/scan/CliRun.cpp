/*
 * Runs a command-line program as a child process whose standard streams are unlinked scratch
 * files, with QUORVANE_HOME set. It waits for the child, then collects its exit status, wall and
 * CPU time, peak resident set and output, and parses stdout as JSON when stdout is one object.
 */
#include "CliRun.h"

#include <QJsonDocument>
#include <QTemporaryFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace QuorvaneBench {
namespace {

QByteArray slurp(int fd) {
    QByteArray data;
    // The child wrote through the shared offset, so reading starts again from the beginning.
    lseek(fd, 0, SEEK_SET);
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        data.append(buffer, n);
    return data;
}

// Unlinked at once, the file lasts only as long as its descriptors, here and in the child; the
// result is -1 when mkstemp fails.
int scratchFile() {
    char name[] = "/tmp/qv-bench-out.XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0)
        unlink(name);
    return fd;
}

} // namespace

CliResult runCli(const QString& cli, const QString& home, const QStringList& args,
                 const QByteArray& stdinText) {
    CliResult r;
    // Output goes to files, so the child never waits on a pipe we do not read.
    const int outFd = scratchFile(), errFd = scratchFile(), inFd = scratchFile();
    if (outFd < 0 || errFd < 0 || inFd < 0)
        return r;
    if (write(inFd, stdinText.constData(), size_t(stdinText.size())) != stdinText.size())
        return r;
    // Rewound so the child, which shares this offset after dup2, reads the text from its start.
    lseek(inFd, 0, SEEK_SET);

    std::vector<QByteArray> argBytes{cli.toLocal8Bit()};
    for (const QString& a : args)
        argBytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray homeBytes = home.toLocal8Bit();

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(inFd, 0);
        dup2(outFd, 1);
        dup2(errFd, 2);
        setenv("QUORVANE_HOME", homeBytes.constData(), 1);
        // execv does no PATH search, so cli must be a path; a failed exec ends the child with
        // status 127.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // If fork fails, status stays -1 and the times stay zero. The rusage is the child's alone.
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.peakKb = usage.ru_maxrss;
        r.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    r.out = slurp(outFd);
    r.err = slurp(errFd);
    close(outFd);
    close(errFd);
    close(inFd);
    const QJsonDocument doc = QJsonDocument::fromJson(r.out);
    if (doc.isObject())
        r.json = doc.object();
    return r;
}

} // namespace QuorvaneBench
