// Listing a tar.zst of many entries and a 7z of fewer through the
// libarchive-backed reader, against `bsdtar -tf` on the same files in the
// same run. Prints the best of several runs of each and the reader's speed
// as a ratio of bsdtar's (1.0 = as fast; the target is at least 0.8).
// Usage: bench_archive_formats [tar-entries=100000] [7z-entries=10000] [runs=5]

#include "archives/LibArchiveReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace QuorvaneSDK;

namespace {

// `entries` small files in folders of 100, written straight to disk.
bool writeTree(const QString& root, int entries) {
    for (int i = 0; i < entries; ++i) {
        const QString folder = QStringLiteral("%1/folder%2").arg(root).arg(i / 100);
        if (i % 100 == 0 && !QDir().mkpath(folder))
            return false;
        const QByteArray path =
            QFile::encodeName(QStringLiteral("%1/file%2.txt").arg(folder).arg(i));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        static const char payload[] = "catalogue entry payload\n";
        const bool written = ::write(fd, payload, sizeof payload - 1) == sizeof payload - 1;
        ::close(fd);
        if (!written)
            return false;
    }
    return true;
}

bool runBsdtar(const QStringList& args, const QString& folder = QString()) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("bsdtar"), args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Best {
    double reader = 1e9;
    double bsdtar = 1e9;
    qint64 entries = 0;
};

Best measure(const QString& path, int runs) {
    Best best;
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        timer.start();
        runBsdtar({QStringLiteral("-tf"), path});
        best.bsdtar = qMin(best.bsdtar, timer.nsecsElapsed() / 1e9);

        // Opening counts: it reads the head and looks into the stream.
        timer.start();
        const std::unique_ptr<ArchiveReader> reader = ArchiveReader::open(path);
        if (!reader)
            return best;
        qint64 listed = 0;
        reader->list([&listed](const ArchiveEntry&) {
            ++listed;
            return true;
        });
        best.reader = qMin(best.reader, timer.nsecsElapsed() / 1e9);
        best.entries = listed;
    }
    return best;
}

void report(const char* what, const Best& b) {
    std::printf("%-8s %7lld entries: reader %.3f s, bsdtar -tf %.3f s, speed ratio %.2f\n", what,
                static_cast<long long>(b.entries), b.reader, b.bsdtar, b.bsdtar / b.reader);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int tarEntries = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int sevenZipEntries = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    QTemporaryDir dir;
    const QString tree = dir.path() + QStringLiteral("/tree");
    const QString small = dir.path() + QStringLiteral("/small");
    const QString tarZst = dir.path() + QStringLiteral("/many.tar.zst");
    const QString sevenZip = dir.path() + QStringLiteral("/many.7z");
    QElapsedTimer timer;
    timer.start();
    if (!writeTree(tree, tarEntries) || !writeTree(small, sevenZipEntries) ||
        !runBsdtar({"--zstd", "-cf", tarZst, "."}, tree) ||
        !runBsdtar({"--format", "7zip", "-cf", sevenZip, "."}, small)) {
        std::fprintf(stderr, "could not write the archives (is bsdtar installed?)\n");
        return 1;
    }
    std::printf("made both archives in %.1f s\n", timer.elapsed() / 1000.0);
    report("tar.zst", measure(tarZst, runs));
    report("7z", measure(sevenZip, runs));
    return 0;
}
