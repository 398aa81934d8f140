/*
 * Writes the folder tree the journey catalogues and lists the words its text files hold.
 * writeJourneyTree makes each file through write, which creates the parent folders first.
 * journeyTreeWords takes its words from the same kTexts rows and from kInnerText, so a change to a
 * text changes both the tree and the words it is compared against.
 */
#include "JourneyTree.h"

#include "Mp3Fixture.h"
#include "ZipTestWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

namespace QuorvaneTest {

namespace {

// Each row is a path below the root and that file's contents.
const char* const kTexts[][2] = {
    {"readme.txt", "A trip through the hills and the sea\n"},
    {"letters/report.txt", "quarterly numbers for the walking club\n"},
    {"letters/old/note.txt", "zebra crossing near the harbour\n"},
};
const char* const kInnerText = "inner words of the archive";

// The parent folders are made first, so letters/old/note.txt gets its folders. A file that does
// not open is left unwritten, without an error.
void write(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
}

void writePicture(const QString& path) {
    QImage picture(64, 48, QImage::Format_RGB32);
    // The painter is ended before the image is saved, so the gradient is fully painted into it.
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 48);
    sky.setColorAt(0, QColor(0x40, 0x90, 0xe0));
    sky.setColorAt(1, QColor(0xf0, 0xe0, 0xa0));
    painter.fillRect(picture.rect(), sky);
    painter.end();
    QDir().mkpath(QFileInfo(path).absolutePath());
    picture.save(path, "JPG");
}

} // namespace

void writeJourneyTree(const QString& root) {
    for (const auto& text : kTexts)
        write(root + QLatin1Char('/') + QLatin1String(text[0]), text[1]);
    write(root + QStringLiteral("/big.bin"), QByteArray(30000, 'b'));
    writePicture(root + QStringLiteral("/photos/beach.jpg"));
    // The archive holds a folder entry "docs/" with no data, and the text file below it.
    write(root + QStringLiteral("/photos/pack.zip"),
          makeRawZip({rawEntry("docs/", ""), rawEntry("docs/inner.txt", kInnerText)}));
    write(root + QStringLiteral("/music/song.mp3"),
          Mp3Fixture::frames(10, 417) + Mp3Fixture::id3v1("Song", "Band", "Disc"));
    // The empty folder needs its own mkpath, because write only makes folders for the files it
    // writes.
    QDir().mkpath(root + QStringLiteral("/empty"));
}

QStringList journeyTreeWords() {
    QStringList words;
    for (const auto& text : kTexts)
        words += QString::fromLatin1(text[1]).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    words += QString::fromLatin1(kInnerText).split(QLatin1Char(' '));
    for (QString& word : words)
        word = word.trimmed().toLower();
    // Words that several texts share, such as "the", are kept only once.
    words.removeDuplicates();
    words.sort();
    return words;
}

} // namespace QuorvaneTest
