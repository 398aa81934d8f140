/*
 * Sorts a file extension into one of seven kinds and gives each kind a key and a display title. A
 * lookup lower-cases the extension and drops one leading dot. It then tries a fixed table of known
 * extensions, and after that a per-process cache of answers from the MIME database. A MIME type is
 * classed by its name prefix and by the types it inherits.
 */
#include "catalogue/FileKinds.h"

#include "analysis/ExtensionMimeType.h"

#include <QHash>
#include <QMimeType>
#include <QMutex>

namespace QuorvaneSDK {

namespace {

struct KindNames {
    FileKind kind;
    const char* key;
    const char* title;
};

// fileKindKey and fileKindTitle index this array by the kind's integer value, so entry i must hold
// the kind whose value is i.
constexpr KindNames kNames[] = {
    {FileKind::Images, "images", "Images"},       {FileKind::Audio, "audio", "Audio"},
    {FileKind::Video, "video", "Video"},          {FileKind::Documents, "documents", "Documents"},
    {FileKind::Archives, "archives", "Archives"}, {FileKind::Programs, "programs", "Programs"},
    {FileKind::Other, "other", "Other"},
};

// The extensions whose kind must not depend on the desktop's MIME database:
// the types the catalogue itself recognises and reads, and common ones the
// database files elsewhere (an .iso is an archive here, a .exe a program).
const QHash<QString, FileKind>& ownTable() {
    // Built once on first use and never changed afterwards, so lookups read it without a lock.
    // Keys are lower case without a dot, matching the normalised form in fileKindOfExtension. An
    // extension added under two kinds keeps the later one.
    static const QHash<QString, FileKind> table = [] {
        QHash<QString, FileKind> t;
        const auto add = [&t](FileKind kind, std::initializer_list<const char*> exts) {
            for (const char* e : exts)
                t.insert(QString::fromLatin1(e), kind);
        };
        add(FileKind::Images, {"jpg", "jpeg", "jpe", "gif", "bmp", "tif", "tiff", "png", "webp",
                               "heic", "heif", "svg", "ico", "psd", "raw", "cr2", "nef", "dng"});
        add(FileKind::Audio, {"mp3", "wav", "flac", "ogg", "oga", "opus", "m4a", "aac", "wma",
                              "aif", "aiff", "mid", "midi", "ape"});
        add(FileKind::Video, {"avi", "mkv", "mp4", "m4v", "mov", "mpg", "mpeg", "wmv", "webm",
                              "flv", "vob", "ts", "3gp", "ogv"});
        add(FileKind::Documents, {"txt",  "ini", "doc",  "docx", "odt", "rtf",  "pdf", "htm",
                                  "html", "xls", "xlsx", "ods",  "ppt", "pptx", "odp", "csv",
                                  "md",   "xml", "json", "epub", "mdb", "nfo",  "log"});
        add(FileKind::Archives, {"zip", "rar", "arj", "7z", "tar", "gz", "tgz", "bz2", "tbz2", "xz",
                                 "txz", "zst", "cab", "iso", "lzh", "lha", "z"});
        add(FileKind::Programs,
            {"exe", "dll", "com", "msi", "bat", "cmd", "sys", "so",  "sh", "bin", "app",
             "apk", "deb", "rpm", "jar", "vbp", "vbg", "frm", "ocx", "py", "pl"});
        return t;
    }();
    return table;
}

// Returns true for the first listed name that the type is or inherits from.
bool inheritsAny(const QMimeType& type, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (type.inherits(QString::fromLatin1(n)))
            return true;
    return false;
}

// The order of the checks decides types that match several branches. A shell script's type
// inherits text/plain, but the Programs check comes before Documents, so it is classed as a
// program.
FileKind kindOfMimeType(const QMimeType& type) {
    if (!type.isValid())
        return FileKind::Other;
    const QString name = type.name();
    if (name.startsWith(u"image/"))
        return FileKind::Images;
    if (name.startsWith(u"audio/"))
        return FileKind::Audio;
    if (name.startsWith(u"video/"))
        return FileKind::Video;
    if (inheritsAny(type, {"application/x-executable", "application/x-sharedlib",
                           "application/x-msdownload", "application/x-ms-dos-executable",
                           "application/x-shellscript", "application/x-desktop"}))
        return FileKind::Programs;
    if (inheritsAny(type, {"application/zip", "application/x-tar", "application/gzip",
                           "application/x-bzip", "application/x-xz", "application/x-7z-compressed",
                           "application/vnd.rar", "application/x-cd-image", "application/zstd",
                           "application/x-compress", "application/x-lzma"}))
        return FileKind::Archives;
    // The inherits test also catches types descended from text/plain whose names don't start with
    // text/.
    if (name.startsWith(u"text/") || name == u"application/pdf" ||
        name.startsWith(u"application/vnd.oasis.opendocument.") ||
        name.startsWith(u"application/vnd.openxmlformats-officedocument.") ||
        name.startsWith(u"application/vnd.ms-") || name == u"application/msword" ||
        inheritsAny(type, {"text/plain"}))
        return FileKind::Documents;
    return FileKind::Other;
}

} // namespace

// Built once, in the order of kNames.
const QList<FileKind>& allFileKinds() {
    static const QList<FileKind> kinds = [] {
        QList<FileKind> k;
        for (const KindNames& n : kNames)
            k.append(n.kind);
        return k;
    }();
    return kinds;
}

QString fileKindKey(FileKind kind) {
    return QString::fromLatin1(kNames[int(kind)].key);
}

QString fileKindTitle(FileKind kind) {
    return QString::fromLatin1(kNames[int(kind)].title);
}

FileKind fileKindOfExtension(const QString& extension) {
    // Example: ".JPG" loses its dot and becomes "jpg" before any lookup.
    const QString ext =
        (extension.startsWith(u'.') ? extension.mid(1) : extension).trimmed().toLower();
    // An empty extension never reaches the MIME database.
    if (ext.isEmpty())
        return FileKind::Other;
    if (const auto it = ownTable().constFind(ext); it != ownTable().constEnd())
        return it.value();
    // The MIME database is slow next to a hash lookup and a catalogue has
    // few distinct extensions: each is asked once per process.
    static QMutex mutex;
    static QHash<QString, FileKind> asked;
    // The lock is held across the MIME query, so two threads asking for one new extension query it
    // only once. Every cache miss is serialised.
    const QMutexLocker lock(&mutex);
    if (const auto it = asked.constFind(ext); it != asked.constEnd())
        return it.value();
    // Answers are cached even when they come out Other, so an unknown extension is asked only
    // once.
    const FileKind kind = kindOfMimeType(ExtensionMime::typeFor(ext));
    asked.insert(ext, kind);
    return kind;
}

} // namespace QuorvaneSDK
