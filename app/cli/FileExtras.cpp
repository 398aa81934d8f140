/*
 * Collects a catalogued file's MP3 tags and its text and image previews into a FileExtras, then
 * renders them as JSON members or as aligned text. readFileExtras fills the struct through readMp3
 * and readPreviews, while addExtrasJson and printExtras only read it. The id names a file, or an
 * archive entry when contained is set. One field table supplies both the JSON names and the text
 * captions, so both forms list the tags in the same order.
 */
#include "FileExtras.h"

#include "CliErrors.h"
#include "Output.h"

#include "catalogue/Main.h"
#include "foundation/Enums.h"

namespace QuorvaneCli {

using namespace QuorvaneSDK;

namespace {

// A table row: the text caption, the JSON member name, and a function that takes the value from
// the tags.
struct Mp3Field {
    const char* caption;
    const char* name;
    QJsonValue (*value)(const MP3Tags&);
};

// The properties window's MP3 page: caption, field name, value.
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

// Booleans become "True" or "False", numbers go through QString::number (128.0 gives "128"), and
// anything else goes through toString.
QString shownValue(const QJsonValue& v) {
    if (v.isBool())
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.isDouble())
        return QString::number(v.toDouble());
    return v.toString();
}

void readMp3(Main& main, qint32 id, bool contained, FileExtras& extras) {
    // A contained entry is addressed as file -1 with the entry id, a plain file as its id with
    // entry 0; for example, id 42 contained gives (-1, 42).
    const qint32 file = contained ? -1 : id;
    const qint32 entry = contained ? id : 0;
    // Without MP3 information the extras stay untouched and hasMp3 remains false.
    if (!main.get_FileHasMP3Info(file, entry))
        return;
    const MP3Tags tags = main.get_FileMP3Info(file, entry);
    extras.hasMp3 = true;
    // Every field is added to both the JSON object and the caption list, in table order.
    for (const Mp3Field& f : kMp3Fields) {
        const QJsonValue value = f.value(tags);
        extras.mp3Json.insert(QLatin1String(f.name), value);
        extras.mp3.append({QString::fromLatin1(f.caption), shownValue(value)});
    }
}

GetPreview preview(Main& main, qint32 id, bool contained, Preview kind) {
    ItemPreview item;
    item.Get.Preview = kind;
    (contained ? item.Get.IDFileContained : item.Get.IDFile) = id;
    return main.handle_Preview(item).Get;
}

void readPreviews(Main& main, qint32 id, bool contained, FileExtras& extras) {
    // Text and image come from two separate preview requests.
    extras.previewText = preview(main, id, contained, Preview::Text).Text;
    extras.image = preview(main, id, contained, Preview::Image).Image;
}

} // namespace

FileExtras readFileExtras(CatalogueSession& session, qint32 id, bool contained) {
    FileExtras extras;
    readMp3(session.main(), id, contained, extras);
    readPreviews(session.main(), id, contained, extras);
    return extras;
}

void addExtrasJson(QJsonObject& object, const FileExtras& extras) {
    // MP3Tags is JSON null for a file with no MP3 information; ImagePreviewSize is written only
    // when an image exists, for example "640x480".
    object.insert(QStringLiteral("MP3Tags"),
                  extras.hasMp3 ? QJsonValue(extras.mp3Json) : QJsonValue());
    object.insert(QStringLiteral("PreviewText"), extras.previewText);
    object.insert(QStringLiteral("HasImagePreview"), !extras.image.isNull());
    if (!extras.image.isNull())
        object.insert(QStringLiteral("ImagePreviewSize"),
                      QStringLiteral("%1x%2").arg(extras.image.width()).arg(extras.image.height()));
}

void printExtras(const FileExtras& extras) {
    QString text;
    if (extras.hasMp3) {
        for (const auto& [caption, value] : extras.mp3)
            text += caption.leftJustified(18) + value + QLatin1Char('\n');
    } else {
        text += QStringLiteral("MP3:              Not an MP3 file\n");
    }
    text +=
        QStringLiteral("Image preview:    %1\n")
            .arg(
                extras.image.isNull()
                    ? QStringLiteral("none")
                    : QStringLiteral("%1x%2").arg(extras.image.width()).arg(extras.image.height()));
    // An empty text preview prints "none"; otherwise the text follows on its own lines.
    if (extras.previewText.isEmpty()) {
        text += QStringLiteral("Text preview:     none\n");
    } else {
        text += QStringLiteral("Text preview:\n") + extras.previewText + QLatin1Char('\n');
    }
    printOut(text);
}

} // namespace QuorvaneCli
