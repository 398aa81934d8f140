#pragma once
// Fixtures of the archive formats read through libarchive: archives of a
// small tree written by bsdtar (7z, tar, tar.gz/bz2/xz/zst, ISO 9660), the
// committed cabinet (written once by gcab, which cannot be scripted for
// every machine's dates), an encrypted 7z written by 7zz, a hand-made tar
// writer for names no tool writes, and bsdtar's own listing to compare with.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace QuorvaneTest {

struct ArchiveKind {
    const char* name;       // test name
    const char* extension;  // "tar.gz"
    QStringList bsdtarArgs; // what bsdtar is told to write it; empty for the cab
};

// One of each format: 7z, tar, tar.gz, tar.bz2, tar.xz, tar.zst, iso, cab.
QList<ArchiveKind> archiveKinds();

// The tree every archive holds: docs/readme.txt, docs/deep/notes.txt,
// root.txt (200 bytes) and empty.txt, all modified at sampleTime().
struct SampleFile {
    QString path;
    QByteArray data;
};
QList<SampleFile> sampleFiles();
// Two days ago, on a whole minute (recent enough for bsdtar to show the time).
QDateTime sampleTime();
// Writes the tree into `folder`.
bool writeSampleTree(const QString& folder);

// Writes the archive of `kind` holding `folder`'s tree to `archivePath`
// (the cab is copied from the committed fixture). "" or the reason.
QString makeArchive(const ArchiveKind& kind, const QString& folder, const QString& archivePath);

// The committed cabinet (sampleFiles() as they were when it was made).
QString committedCab();

// The entries bsdtar -tvf lists: "path|size|Mon d hh:mm" for every
// regular file, sorted; empty with `error` set when bsdtar fails.
QStringList bsdtarFiles(const QString& archivePath, QString* error = nullptr);

// Runs a program; its exit code (-1 when it could not start).
int runTool(const QString& program, const QStringList& args, QString* output = nullptr,
            const QString& workingFolder = QString());
// True when the program is on PATH.
bool haveTool(const QString& program);

// A ustar archive written by hand: names stored exactly as given.
struct TarMember {
    QByteArray name;
    QByteArray data;
    char type = '0'; // '5' folder, '2' symbolic link
    qint64 claimedSize = -1;
};
QByteArray makeTar(const QList<TarMember>& members);

} // namespace QuorvaneTest

// Skips when a tool the fixtures need is missing, except in CI, where
// scripts/setup test installs it.
#define QUORVANE_REQUIRE_TOOL(program)                                                             \
    do {                                                                                           \
        if (!QuorvaneTest::haveTool(program)) {                                                    \
            if (QuorvaneTest::runningInCi())                                                       \
                FAIL() << program << " is missing: scripts/setup test installs it";                \
            GTEST_SKIP() << program << " is missing (scripts/setup test installs it)";             \
        }                                                                                          \
    } while (false)
