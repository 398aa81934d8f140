/*
 * Creates the archive fixtures the tests compare against. writeSampleTree puts the sample files
 * into a folder with one fixed modification time, and makeArchive then runs bsdtar in that folder
 * to pack them, or copies the committed cabinet when the kind has no bsdtar arguments. bsdtarFiles
 * turns bsdtar's own listing into sorted "path|size|date" strings to compare with. runTool is the
 * one process runner behind both. makeTar writes ustar bytes by hand, so names and sizes are
 * stored exactly as given.
 */
#include "ArchiveFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <utime.h>

namespace QuorvaneTest {

// The cab's empty argument list is what makeArchive reads as "copy the committed file".
QList<ArchiveKind> archiveKinds() {
    return {{"SevenZip", "7z", {"--format", "7zip", "-cf"}},
            {"Tar", "tar", {"-cf"}},
            {"TarGz", "tar.gz", {"-czf"}},
            {"TarBz2", "tar.bz2", {"-cjf"}},
            {"TarXz", "tar.xz", {"-cJf"}},
            {"TarZst", "tar.zst", {"--zstd", "-cf"}},
            {"Iso9660", "iso", {"--format", "iso9660", "-cf"}},
            {"Cab", "cab", {}}};
}

QList<SampleFile> sampleFiles() {
    return {{"docs/readme.txt", "read me please"},
            {"docs/deep/notes.txt", "deep notes here"},
            {"root.txt", QByteArray(200, 'x')},
            {"empty.txt", ""}};
}

QDateTime sampleTime() {
    const QDateTime now = QDateTime::currentDateTime().addDays(-2);
    // Seconds and milliseconds are dropped, so the whole-second times set by utime match the
    // "hh:mm" that bsdtar lists.
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
}

bool writeSampleTree(const QString& folder) {
    const qint64 when = sampleTime().toSecsSinceEpoch();
    for (const SampleFile& f : sampleFiles()) {
        const QString path = folder + "/" + f.path;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // A failed open or a short write ends the tree with false.
        if (!file.open(QIODevice::WriteOnly) || file.write(f.data) != f.data.size())
            return false;
        file.close();
        // Access and modification times are both set to the same second.
        const struct utimbuf times { time_t(when), time_t(when) };
        if (::utime(QFile::encodeName(path).constData(), &times) != 0)
            return false;
    }
    return true;
}

QString committedCab() {
    return QStringLiteral(QUORVANE_ARCHIVE_FIXTURES "/sample.cab");
}

QString makeArchive(const ArchiveKind& kind, const QString& folder, const QString& archivePath) {
    if (kind.bsdtarArgs.isEmpty()) {
        // The old file is removed first, since QFile::copy does not overwrite an existing file.
        QFile::remove(archivePath);
        return QFile::copy(committedCab(), archivePath) ? QString()
                                                        : QStringLiteral("cannot copy the cab");
    }
    QStringList args = kind.bsdtarArgs;
    // The names are relative to `folder`, the working folder, and bsdtar recurses into docs.
    args << archivePath << "docs"
         << "root.txt"
         << "empty.txt";
    QString output;
    return runTool("bsdtar", args, &output, folder) == 0 ? QString() : output;
}

QStringList bsdtarFiles(const QString& archivePath, QString* error) {
    QString output;
    if (runTool("bsdtar", {"-tvf", archivePath}, &output) != 0) {
        if (error)
            *error = output;
        return {};
    }
    // -rw-r--r--  0 root   root       14 May  6  2024 docs/readme.txt
    static const QRegularExpression line(QStringLiteral(
        "^-\\S*\\s+\\d+\\s+\\S+\\s+\\S+\\s+(\\d+)\\s+(\\w{3}\\s+\\d+\\s+\\S+) (.*)$"));
    QStringList files;
    for (const QString& text : output.split('\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch())
            files << m.captured(3) + "|" + m.captured(1) + "|" + m.captured(2).simplified();
    }
    // Sorting makes the result independent of the order the archive stores its entries in.
    files.sort();
    return files;
}

int runTool(const QString& program, const QStringList& args, QString* output,
            const QString& workingFolder) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, args);
    // A program that does not start, or does not finish within 120 s, gives -1, and the output is
    // left unchanged.
    if (!process.waitForStarted() || !process.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromUtf8(process.readAll());
    // A crash also gives -1, not its exit code.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool haveTool(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

namespace {

void putOctal(QByteArray& header, int offset, int width, qint64 value) {
    // The value becomes width-1 octal digits, padded with zeros, with a NUL in the last byte. For
    // width 8, 0644 gives "0000644" and a NUL. Longer values keep only their low digits.
    const QByteArray digits = QByteArray::number(value, 8).rightJustified(width - 1, '0');
    header.replace(offset, width - 1, digits.right(width - 1));
    header[offset + width - 1] = '\0';
}

} // namespace

QByteArray makeTar(const QList<TarMember>& members) {
    QByteArray out;
    for (const TarMember& m : members) {
        QByteArray header(512, '\0');
        // Names longer than 100 bytes are cut, since no prefix field is written.
        header.replace(0, qMin<qsizetype>(m.name.size(), 100), m.name.left(100));
        putOctal(header, 100, 8, m.type == '5' ? 0755 : 0644);
        putOctal(header, 108, 8, 0);
        putOctal(header, 116, 8, 0);
        // claimedSize lets the header state a size other than the data written.
        const qint64 size = m.claimedSize >= 0 ? m.claimedSize : m.data.size();
        // Folders and links state size 0.
        putOctal(header, 124, 12, m.type == '0' ? size : 0);
        // Every member gets the same fixed modification time.
        putOctal(header, 136, 12, 1700000000);
        header[156] = m.type;
        if (m.type == '2')
            header.replace(157, qMin<qsizetype>(m.data.size(), 100), m.data.left(100));
        header.replace(257, 6, QByteArray("ustar\0", 6));
        header.replace(263, 2, "00");
        // The checksum is summed with its own field set to eight spaces. It is then written as six
        // digits, a NUL and a space.
        header.replace(148, 8, "        ");
        qint64 sum = 0;
        for (const char c : std::as_const(header))
            sum += quint8(c);
        putOctal(header, 148, 7, sum);
        header[155] = ' ';
        out += header;
        if (m.type == '0') {
            out += m.data;
            // Data is padded to a 512-byte multiple from its real size. For 14 bytes the padding
            // is 498; for 512 bytes it is 0, thanks to the outer % 512.
            out += QByteArray((512 - m.data.size() % 512) % 512, '\0');
        }
    }
    // Two zero blocks end the archive.
    out += QByteArray(1024, '\0');
    return out;
}

} // namespace QuorvaneTest
