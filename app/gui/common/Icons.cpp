/*
 * Maps the program's icon keys to icons. A known key takes the desktop theme's icon of its
 * freedesktop name, falling back to a picture in the program's resources. Any unknown key takes
 * the question picture without asking the theme. Results stay in a cache inside the function, so
 * each key is resolved once per run. noticeIcon and mediaTypeIcon only turn a notice kind or
 * medium type into a key and go through the same lookup.
 */
#include "common/Icons.h"

#include <QHash>

namespace QuorvaneGui {

namespace {

struct IconSource {
    const char* themeName;  // freedesktop icon name
    const char* ownPicture; // below :/quorvane/icons/
};

// Built on the first call and kept for the run. Several keys share one picture file, e.g. "16NEW",
// "16PRINT" and "16TEXT" all fall back to document.svg.
const QHash<QString, IconSource>& iconSources() {
    static const QHash<QString, IconSource> sources = {
        {QStringLiteral("16CD"), {"media-optical", "disc.svg"}},
        {QStringLiteral("16CDAUDIO"), {"media-optical-audio", "audio-disc.svg"}},
        {QStringLiteral("16SMART"), {"media-flash", "card.svg"}},
        {QStringLiteral("16NETWORKDISK"), {"network-server", "network.svg"}},
        {QStringLiteral("16HARDDISK"), {"drive-harddisk", "harddisk.svg"}},
        {QStringLiteral("16FLOPPYDISK"), {"media-floppy", "floppy.svg"}},
        {QStringLiteral("16EXTERNAL"), {"drive-removable-media", "removable.svg"}},
        {QStringLiteral("16UNKWON"), {"dialog-question", "question.svg"}},
        {QStringLiteral("16NEW"), {"document-new", "document.svg"}},
        {QStringLiteral("16PRINT"), {"document-print", "document.svg"}},
        {QStringLiteral("16EXCEL"), {"x-office-spreadsheet", "document.svg"}},
        {QStringLiteral("16OPTIONS"), {"preferences-system", "tool.svg"}},
        {QStringLiteral("16TEXT"), {"text-x-generic", "document.svg"}},
        {QStringLiteral("16FILES"), {"dialog-information", "info.svg"}},
        {QStringLiteral("16EXIT"), {"application-exit", "error.svg"}},
        {QStringLiteral("16DELETE"), {"edit-delete", "error.svg"}},
        {QStringLiteral("16FIND"), {"edit-find", "question.svg"}},
        {QStringLiteral("16REFRESH"), {"view-refresh", "disc.svg"}},
        {QStringLiteral("open"), {"folder-open", "folder-open.svg"}},
        {QStringLiteral("close"), {"folder", "folder.svg"}},
        {QStringLiteral("toomuch"), {"dialog-warning", "warning.svg"}},
        {QStringLiteral("su"), {"go-up", "info.svg"}},
        {QStringLiteral("giu"), {"go-down", "info.svg"}},
        {QStringLiteral("lt"), {"go-previous", "info.svg"}},
        {QStringLiteral("32NOTYETGROUPED"), {"folder", "folder.svg"}},
        {QStringLiteral("32SOFTWARE"), {"applications-system", "tool.svg"}},
        {QStringLiteral("32PICTURE"), {"folder-pictures", "folder.svg"}},
        {QStringLiteral("32MUSIC"), {"folder-music", "audio-disc.svg"}},
        {QStringLiteral("32MOVIE"), {"folder-videos", "disc.svg"}},
        {QStringLiteral("32GENERIC"), {"folder", "folder.svg"}},
        {QStringLiteral("32GAME"), {"applications-games", "disc.svg"}},
        {QStringLiteral("32FONT"), {"preferences-desktop-font", "document.svg"}},
        {QStringLiteral("32DOCUMENTS"), {"folder-documents", "document.svg"}},
        {QStringLiteral("32BACKUP"), {"drive-harddisk", "harddisk.svg"}},
        {QStringLiteral("32SECURITY"), {"security-high", "warning.svg"}},
        {QStringLiteral("32CARTOON"), {"face-smile", "folder.svg"}},
        {QStringLiteral("32DRIVER"), {"computer", "tool.svg"}},
        {QStringLiteral("32DEVELOP"), {"applications-development", "tool.svg"}},
        {QStringLiteral("32JOKE"), {"face-laugh", "folder.svg"}},
        {QStringLiteral("info"), {"dialog-information", "info.svg"}},
        {QStringLiteral("warning"), {"dialog-warning", "warning.svg"}},
        {QStringLiteral("error"), {"dialog-error", "error.svg"}},
    };
    return sources;
}

// Joins the resource folder and a file name: "disc.svg" gives ":/quorvane/icons/disc.svg".
QIcon ownPicture(const char* file) {
    return QIcon(QStringLiteral(":/quorvane/icons/") + QLatin1String(file));
}

} // namespace

QIcon quorvaneIcon(const QString& key) {
    // Entries are added on the first request of each key and never removed.
    static QHash<QString, QIcon> cache;
    if (auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    const auto& sources = iconSources();
    const auto source = sources.constFind(key);
    // Example: "16FIND" asks the theme for "edit-find" and falls back to question.svg. A key
    // missing from the table, such as "16find" in other letter case, goes straight to
    // question.svg.
    QIcon icon = source == sources.constEnd() ? ownPicture("question.svg")
                                              : QIcon::fromTheme(QLatin1String(source->themeName),
                                                                 ownPicture(source->ownPicture));
    cache.insert(key, icon);
    return icon;
}

QIcon noticeIcon(QuorvaneSDK::MessageType kind) {
    // Error and Warning have their own keys; every other kind takes the "info" icon.
    switch (kind) {
    case QuorvaneSDK::MessageType::Error:
        return quorvaneIcon(QStringLiteral("error"));
    case QuorvaneSDK::MessageType::Warning:
        return quorvaneIcon(QStringLiteral("warning"));
    default:
        return quorvaneIcon(QStringLiteral("info"));
    }
}

QString mediaTypeIconKey(QuorvaneSDK::MediaType type) {
    using QuorvaneSDK::MediaType;
    // PCMCIA and SmartCard share one key; any type not listed takes "16UNKWON", spelled as the
    // table has it.
    switch (type) {
    case MediaType::CDRom:
        return QStringLiteral("16CD");
    case MediaType::NETWORK:
        return QStringLiteral("16NETWORKDISK");
    case MediaType::Removable:
        return QStringLiteral("16EXTERNAL");
    case MediaType::PCMCIA:
    case MediaType::SmartCard:
        return QStringLiteral("16SMART");
    case MediaType::AudioCD:
        return QStringLiteral("16CDAUDIO");
    case MediaType::FloppyDisk:
        return QStringLiteral("16FLOPPYDISK");
    case MediaType::FixedHD:
        return QStringLiteral("16HARDDISK");
    default:
        return QStringLiteral("16UNKWON");
    }
}

// Goes through quorvaneIcon, so repeated types reuse the cached icon.
QIcon mediaTypeIcon(QuorvaneSDK::MediaType type) {
    return quorvaneIcon(mediaTypeIconKey(type));
}

} // namespace QuorvaneGui
