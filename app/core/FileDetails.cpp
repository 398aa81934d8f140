/*
 * Fills a FileDetails for either a catalogued file or an archive entry through Main, and formats
 * parts of it for the properties view and for JSON. Both readers copy the record's general fields,
 * then readExtras adds the MP3 tags and the text and image previews. One table of captions, field
 * names and getters drives the MP3 data, so the shown rows and the JSON keys come in the same
 * order.
 */
#include "FileDetails.h"

#include "catalogue/Main.h"
#include "foundation/CompressorTypes.h"
#include "foundation/Enums.h"

#include <QLocale>

namespace QuorvaneApp {

using namespace QuorvaneSDK;

namespace {

// One row of the MP3 page: the caption shown, the JSON key, and a function reading the value from
// the tags.
struct Mp3Field {
    const char* caption;
    const char* name;
    QJsonValue (*value)(const MP3Tags&);
};

// The properties view's MP3 page: caption, field name, value.
const Mp3Field kMp3Fields[] = {
    {"Song title:", "Title", [](const MP3Tags& t) { return QJsonValue(t.Title); }},
    {"Artist:", "Artist", [](const MP3Tags& t) { return QJsonValue(t.Artist); }},
    {"Album:", "Album", [](const MP3Tags& t) { return QJsonValue(t.Album); }},
    {"Year:", "Year", [](const MP3Tags& t) { return QJsonValue(t.Year); }},
    {"Comments:", "Comment", [](const MP3Tags& t) { return QJsonValue(t.Comment); }},
    {"Genre:", "Genre", [](const MP3Tags& t) { return QJsonValue(t.Genre); }},
    {"MPEG Version:", "MPEGVersion", [](const MP3Tags& t) { return QJsonValue(t.MPEGVersion); }},
    {"Layer:", "Layer", [](const MP3Tags& t) { return QJsonValue(t.Layer); }},
    {"Bit rate:", "BitRate", [](const MP3Tags& t) { return QJsonValue(t.BitRate); }},
    {"Sample rate:", "SampleRate", [](const MP3Tags& t) { return QJsonValue(t.SampleRate); }},
    {"Padding:", "Padding", [](const MP3Tags& t) { return QJsonValue(double(t.Padding)); }},
    {"Channel m.:", "ChannelMode", [](const MP3Tags& t) { return QJsonValue(t.ChannelMode); }},
    {"Mode ext:", "ModeExtension", [](const MP3Tags& t) { return QJsonValue(t.ModeExtension); }},
    {"Copyright:", "Copyright", [](const MP3Tags& t) { return QJsonValue(t.Copyright); }},
    {"Original:", "Original", [](const MP3Tags& t) { return QJsonValue(t.Original); }},
    {"PlayTime:", "PlayTime", [](const MP3Tags& t) { return QJsonValue(double(t.PlayTime)); }},
};

QString shownValue(const QJsonValue& v) {
    // Booleans show as "True" or "False" and numbers through QString::number, so 245 shows as
    // "245" and 44.1 keeps its decimal.
    if (v.isBool())
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.isDouble())
        return QString::number(v.toDouble());
    return v.toString();
}

void readMp3(Main& main, qint32 id, bool contained, FileDetails& d) {
    // The MP3 calls take a file key and an entry key: an archive entry is asked for with file -1
    // and its own key, a file with its key and entry 0.
    const qint32 file = contained ? -1 : id;
    const qint32 entry = contained ? id : 0;
    if (!main.get_FileHasMP3Info(file, entry))
        return;
    const MP3Tags tags = main.get_FileMP3Info(file, entry);
    d.hasMp3 = true;
    for (const Mp3Field& f : kMp3Fields) {
        const QJsonValue value = f.value(tags);
        d.mp3Json.insert(QLatin1String(f.name), value);
        d.mp3.append({QString::fromLatin1(f.caption), shownValue(value)});
    }
}

GetPreview preview(Main& main, qint32 id, bool contained, Preview kind) {
    ItemPreview item;
    item.Get.Preview = kind;
    (contained ? item.Get.IDFileContained : item.Get.IDFile) = id;
    return main.handle_Preview(item).Get;
}

void readExtras(Main& main, qint32 id, bool contained, FileDetails& d) {
    readMp3(main, id, contained, d);
    d.previewText = preview(main, id, contained, Preview::Text).Text;
    d.image = preview(main, id, contained, Preview::Image).Image;
}

} // namespace

std::optional<FileDetails> readFileDetails(Main& main, qint32 id) {
    FileDetails d;
    d.file = main.get_File(id);
    // A record whose id does not match the asked key is treated as not found.
    if (d.file.id != id)
        return std::nullopt;
    const FileQuorvane& f = d.file;
    d.name = f.Name;
    d.typeOfFile = f.Description;
    d.location = f.FolderName;
    d.size = f.Size;
    d.created = f.DateCreated;
    d.modified = f.DateModified;
    d.accessed = f.DateLastAccessed;
    d.attributes = f.Properties;
    d.media = f.Media.Label;
    d.containedCount = main.get_NumberOfContainedFiles(id);
    // Archive contents are read only for a file that contains entries, leaving entries empty and
    // the compressed size 0 otherwise.
    if (d.containedCount > 0) {
        d.entries = main.get_ListOfCompressedContainedFiles(id);
        d.containedCompressedSize = main.get_SumOfCompressedContainedFiles(id);
    }
    readExtras(main, id, false, d);
    return d;
}

std::optional<FileDetails> readContainedDetails(Main& main, qint32 id) {
    FileDetails d;
    d.contained = true;
    bool loadParent = true;
    d.entry = main.get_FileCompressed(id, loadParent);
    if (d.entry.id != id)
        return std::nullopt;
    const FileQuorvaneCompressed& e = d.entry;
    d.name = e.Name;
    d.typeOfFile = e.OptionalDescription;
    d.location = e.FolderName;
    d.size = e.Size;
    d.created = e.DateCreated;
    d.modified = e.DateModified;
    d.accessed = e.DateLastAccessed;
    d.attributes = e.Properties;
    // An entry without its own medium label shows its parent file's, which loadParent asked to be
    // loaded with the entry.
    d.media = e.Media.Label.isEmpty() ? e.ParentFile.Media.Label : e.Media.Label;
    readExtras(main, id, true, d);
    return d;
}

QList<CaptionValue> generalRows(Main& main, const FileDetails& d, QString (*date)(const Date&)) {
    return {
        {QStringLiteral("Name:"), d.name},
        {QStringLiteral("Type of file:"), d.typeOfFile},
        {QStringLiteral("Location:"), d.location},
        {QStringLiteral("Size:"), main.FormatSize(d.size).Formatted},
        {QStringLiteral("Created on:"), date(d.created)},
        {QStringLiteral("Modified on:"), date(d.modified)},
        {QStringLiteral("Accessed on:"), date(d.accessed)},
        {QStringLiteral("Attributes:"), d.attributes},
        {QStringLiteral("Media:"), d.media},
    };
}

QString propertiesDateText(const Date& date) {
    if (date.isNull())
        return QString();
    const QDateTime t = date.toDateTime();
    const QLocale locale;
    // The locale supplies the weekday and month names; hours and minutes are written without
    // leading zeros, seconds always with two digits.
    return locale.toString(t.date(), QStringLiteral("dddd d MMMM yyyy")) + QStringLiteral(", ") +
           locale.toString(t.time(), QStringLiteral("H.m.ss"));
}

QString cutTo45(const QString& text) {
    // A 46-character text becomes its first 45 characters plus "...", 48 in all; 45 or fewer stay
    // as they are.
    return text.size() > 45 ? text.left(45) + QStringLiteral("...") : text;
}

QString containedCountText(qint32 count) {
    return QLocale().toString(count) + QStringLiteral(" files are into this file");
}

bool compressedSizeKnown(const FileDetails& d) {
    // A non-zero stored sum counts as known; otherwise the size is known if any entry's
    // compression type keeps packed sizes, or when there are no entries at all.
    if (d.containedCompressedSize != 0)
        return true;
    for (const FileQuorvaneCompressed& e : d.entries)
        if (CompressorTypes::hasEntryPackedSizes(e.CompressionType))
            return true;
    return d.entries.isEmpty();
}

QString unknownCompressedSizeText() {
    return QStringLiteral("not recorded by this kind of archive");
}

QString attributeLegend() {
    return QStringLiteral("Legenda:\nA = Archive\nC = Compressed\nD = Directory\nH = Hidden\n"
                          "N = Normal\nR = ReadOnly\nS = System\n");
}

void addDetailsJson(QJsonObject& object, const FileDetails& d) {
    // Without MP3 data the key is still written, as JSON null, so MP3Tags is present in every
    // object.
    object.insert(QStringLiteral("MP3Tags"), d.hasMp3 ? QJsonValue(d.mp3Json) : QJsonValue());
    object.insert(QStringLiteral("PreviewText"), d.previewText);
    object.insert(QStringLiteral("HasImagePreview"), !d.image.isNull());
    // The image itself is not written, only whether there is one and its size as width x height,
    // e.g. "640x480".
    if (!d.image.isNull())
        object.insert(QStringLiteral("ImagePreviewSize"),
                      QStringLiteral("%1x%2").arg(d.image.width()).arg(d.image.height()));
}

} // namespace QuorvaneApp
