/*
 * Provides small text, date and folder helpers. Folders are built under baseFolder() with forward
 * slashes only, and CleanSqlText also cleans the input of get_FolderOfPath.
 */
#include "foundation/Helpers.h"

#include "foundation/BaseFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace QuorvaneSDK {

namespace {

// OLE date of 1900-01-01 00:00 and the first day after 9999-12-31.
constexpr double kJan1900 = 2.0;
constexpr double kAfter9999 = 2958466.0;

// Only the space character is trimmed, unlike QString::trimmed, which also drops other whitespace.
QString trimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u' ')
        ++start;
    while (end > start && text[end - 1] == u' ')
        --end;
    return text.mid(start, end - start);
}

QString subFolderOf(int kind) {
    switch (static_cast<AppFolder>(kind)) {
    case AppFolder::Export:
        return QStringLiteral("Export");
    case AppFolder::Temp:
        return QStringLiteral("Temp");
    case AppFolder::Help:
        return QStringLiteral("Help");
    case AppFolder::Sound:
        return QStringLiteral("Sound");
    case AppFolder::Uncompress:
        return QStringLiteral("Uncompress");
    default:
        // An unknown kind gives no subfolder, so get_AppFolder returns the base folder itself.
        return QString();
    }
}

} // namespace

QString CleanSqlText(const QString& text) {
    // Most names need no change: hand the same (shared) text back.
    const qsizetype size = text.size();
    // Fast path: when neither end is a space and none of the characters 0, 1, 9, 10 or 13 appears,
    // the input comes back unchanged.
    bool clean = size == 0 || (text.front() != u' ' && text.back() != u' ');
    for (qsizetype i = 0; clean && i < size; ++i) {
        const char16_t u = text[i].unicode();
        clean = !(u <= 13 && (u == 0 || u == 1 || u == 9 || u == 10 || u == 13));
    }
    if (clean)
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0 || u == 1 || u == 9 || u == 10 || u == 13)
            continue;
        out.append(c);
    }
    // Example: " a\tb \r\n" loses the tab and the line break, giving " ab ", which is then trimmed
    // to "ab".
    return trimBlanks(out);
}

Date ClampDate1900(const Date& date) {
    const double d = date.toDouble();
    // A NaN, infinite, pre-1900 or post-9999 value becomes 1900-01-01; for example, 0.0 becomes
    // 2.0.
    if (!std::isfinite(d) || d < kJan1900 || d >= kAfter9999)
        return Date(kJan1900);
    return date;
}

QString get_AppFolder(AppFolder kind) {
    return get_AppFolder(static_cast<int>(kind));
}

QString get_AppFolder(int kind) {
    const QString sub = subFolderOf(kind);
    const QString folder = baseFolder() + u'/' + (sub.isEmpty() ? QString() : sub + u'/');
    // mkpath runs when the folder lists no files, which includes a folder not yet created; on a
    // folder that already exists it just succeeds.
    if (QDir(folder).isEmpty(QDir::Files | QDir::Hidden | QDir::System))
        QDir().mkpath(folder);
    return folder;
}

QString get_FolderOfPath(const QString& path) {
    const QString clean = CleanSqlText(path);
    // Only '/' counts as a separator: "C:/a/b.txt" gives "C:/a/", and a path without a slash gives
    // an empty string.
    const qsizetype slash = clean.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    return clean.left(slash + 1);
}

QString add_TrailingSlash(const QString& path) {
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

bool exists_File(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // False for directories and for paths that do not exist.
    return info.isFile();
}

bool make_Folder(const QString& path) {
    if (path.isEmpty())
        return false;
    // mkdir creates one level only, so it fails when the parent folder is missing.
    return QDir().mkdir(path);
}

void delete_File(const QString& path) {
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace QuorvaneSDK
