#include "FileExport.h"

#include "RecordJson.h"

#include "catalogue/Main.h"

#include <algorithm>

namespace QuorvaneApp {

using namespace QuorvaneSDK;

namespace {

// The files of a medium (of one folder when `folder` is not empty) through
// the catalogue's search, every date and size.
QList<FileQuorvane> filesOfMedium(Main& main, const Media& media, const QString& folder) {
    SearchCriteria criteria;
    criteria.Media = media;
    criteria.FolderName = folder;
    criteria.Date.IgnoreThis = true;
    criteria.Size.IgnoreThis = true;
    QList<FileQuorvane> files = main.search(criteria);
    // Binary order of the names, whatever the server's collation.
    std::stable_sort(files.begin(), files.end(), [](const FileQuorvane& a, const FileQuorvane& b) {
        return a.FolderName != b.FolderName ? a.FolderName < b.FolderName : a.Name < b.Name;
    });
    return files;
}

} // namespace

QList<FileQuorvane> mediaFiles(Main& main, const Media& media) {
    return filesOfMedium(main, media, QString());
}

QList<FileQuorvane> folderFiles(Main& main, const Media& media, const QString& folder) {
    QList<FileQuorvane> files = filesOfMedium(main, media, folder);
    // The search matches a folder name with fewer than two "/" as a part of
    // the name: only the folder itself is wanted.
    files.removeIf([&folder](const FileQuorvane& f) { return f.FolderName != folder; });
    return files;
}

qsizetype eachFolderFile(Main& main, const Media& media, const QString& folder,
                         const std::function<void(const FileQuorvane&)>& file) {
    SearchCriteria criteria;
    criteria.Media = media;
    criteria.FolderName = folder;
    criteria.Date.IgnoreThis = true;
    criteria.Size.IgnoreThis = true;
    qsizetype count = 0;
    main.search_Each(criteria, false, false, [&](const FileQuorvane& f) {
        // As in folderFiles: the folder itself, not names that contain it.
        if (f.FolderName != folder)
            return;
        ++count;
        file(f);
    });
    return count;
}

QString csvField(const QString& value) {
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString filesCsv(const QList<FileQuorvane>& files) {
    QString out = QStringLiteral("id,Media,FolderName,Name,Extension,Size,DateCreated,DateModified,"
                                 "DateLastAccessed,Properties,Description\r\n");
    for (const FileQuorvane& f : files) {
        const QStringList fields{QString::number(f.id),
                                 f.Media.Label,
                                 f.FolderName,
                                 f.Name,
                                 f.Extension,
                                 QString::number(f.Size, 'f', 0),
                                 dateText(f.DateCreated),
                                 dateText(f.DateModified),
                                 dateText(f.DateLastAccessed),
                                 f.Properties,
                                 f.Description};
        QStringList cells;
        for (const QString& v : fields)
            cells.append(csvField(v));
        out += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return out;
}

QJsonArray filesJson(const QList<FileQuorvane>& files) {
    QJsonArray array;
    for (const FileQuorvane& f : files)
        array.append(fileJson(f));
    return array;
}

} // namespace QuorvaneApp
