/*
 * Writes the shared scan fixture tree. writeScanTree creates six files through writeTreeFile,
 * which makes each missing parent folder first, so "sub/deeper" needs no separate step. It then
 * pins alpha.txt's modification time with setModified, so date searches have one file of known age
 * while the others carry the time they were written.
 */
#include "ScanTree.h"

#include "Mp3Fixture.h"
#include "ZipTestWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace QuorvaneTest {

void writeTreeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // When the file can't be opened nothing is written and no error is reported, so a failure
    // shows up only later as a missing file.
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

bool setModified(const QString& path, int year, int month, int day, int hour) {
    // The date is read as local time and turned into seconds since the epoch. Both access and
    // modification time get that value; flags 0 means a symlink's target is changed.
    const QDateTime when(QDate(year, month, day), QTime(hour, 0));
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = when.toSecsSinceEpoch();
    times[0].tv_nsec = times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

void writeScanTree(const QString& root) {
    writeTreeFile(root + "/alpha.txt", "alpha zebra words\n");
    setModified(root + "/alpha.txt", 2001, 2, 3, 10);
    writeTreeFile(root + "/pack.zip",
                  makeRawZip({rawEntry("docs/", ""), rawEntry("docs/note.txt", "inner words")}));
    writeTreeFile(root + "/song.mp3",
                  Mp3Fixture::frames(10, 417) + Mp3Fixture::id3v1("Song", "Band", "Disc"));
    writeTreeFile(root + "/big.bin", QByteArray(30000, 'b'));
    writeTreeFile(root + "/sub/report.txt", "quarterly numbers\n");
    writeTreeFile(root + "/sub/deeper/c.dat", "abc");
}

} // namespace QuorvaneTest
