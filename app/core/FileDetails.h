#pragma once
// What the properties view shows about one catalogued file or one entry of
// an archive: the general data, the archive's contents, the MP3 data and
// the stored previews, read through the catalogue API. Both front ends
// show it; only their layout differs.

#include "foundation/Records.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <optional>

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneApp {

using CaptionValue = QPair<QString, QString>;

struct FileDetails {
    bool contained = false;
    QuorvaneSDK::FileQuorvane file;            // when !contained
    QuorvaneSDK::FileQuorvaneCompressed entry; // when contained (its ParentFile loaded)

    // The general data, from either record.
    QString name;
    QString typeOfFile; // Description of a file, OptionalDescription of an entry
    QString location;   // FolderName
    double size = 0;
    QuorvaneSDK::Date created, modified, accessed;
    QString attributes;
    QString media; // the medium's label

    // An archive's contents (files only; 0 and empty otherwise).
    qint32 containedCount = 0;
    qint64 containedCompressedSize = 0;
    QList<QuorvaneSDK::FileQuorvaneCompressed> entries;

    // The MP3 data, in the window's order of captions ("Song title:" ...).
    bool hasMp3 = false;
    QList<CaptionValue> mp3;
    QJsonObject mp3Json; // the same under the record's field names

    QString previewText;
    QImage image;
};

// nullopt when no file (entry) has that key.
std::optional<FileDetails> readFileDetails(QuorvaneSDK::Main& main, qint32 idFile);
std::optional<FileDetails> readContainedDetails(QuorvaneSDK::Main& main, qint32 idFileContained);

// The general rows ("Name:", "Type of file:", "Location:", "Size:",
// "Created on:", "Modified on:", "Accessed on:", "Attributes:", "Media:"),
// sizes through FormatSize and dates through `date`.
QList<CaptionValue> generalRows(QuorvaneSDK::Main& main, const FileDetails& details,
                                QString (*date)(const QuorvaneSDK::Date&));

// The properties view's date: weekday, day, month name, year, then
// h.m.ss, in the user's language ("Sunday 13 December 2026, 5.07.09").
QString propertiesDateText(const QuorvaneSDK::Date& date);
// A text longer than 45 characters as its first 45 and "...".
QString cutTo45(const QString& text);
// "1,500 files are into this file" (the user's digit grouping).
QString containedCountText(qint32 count);

// Whether containedCompressedSize means something: false for an archive
// whose format keeps no packed size per entry (7z, cab, compressed tar).
bool compressedSizeKnown(const FileDetails& d);
// The text shown for a compressed size that is not known.
QString unknownCompressedSizeText();
// The attribute legend ("Legenda:", "A = Archive", ...), one per line.
QString attributeLegend();

// The MP3 data, previews and counts added to a JSON object.
void addDetailsJson(QJsonObject& object, const FileDetails& details);

} // namespace QuorvaneApp
