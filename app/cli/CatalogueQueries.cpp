#include "CatalogueQueries.h"

#include "CliErrors.h"

#include "foundation/PreparedStatement.h"

#include <algorithm>

namespace QuorvaneCli {

using namespace QuorvaneSDK;

namespace {

Recordset run(PreparedStatement& query, const QString& what) {
    clearSdkError();
    std::optional<Recordset> rs = query.query();
    if (!rs)
        throw WorkError(withSdkReason(QStringLiteral("cannot read %1").arg(what)));
    return *rs;
}

// The files of a medium (of one folder when `folder` is not empty) as the
// browser lists them: through the catalogue's search, every date and size.
QList<FileQuorvane> filesOfMedium(CatalogueSession& session, const Media& media,
                                  const QString& folder) {
    SearchCriteria criteria;
    criteria.Media = media;
    criteria.FolderName = folder;
    criteria.Date.IgnoreThis = true;
    criteria.Size.IgnoreThis = true;
    QList<FileQuorvane> files = session.main().search(criteria);
    // Binary order of the names, the same on both engines whatever the
    // server's collation.
    std::stable_sort(files.begin(), files.end(), [](const FileQuorvane& a, const FileQuorvane& b) {
        return a.FolderName != b.FolderName ? a.FolderName < b.FolderName : a.Name < b.Name;
    });
    return files;
}

} // namespace

QStringList mediaFolders(CatalogueSession& session, qint32 mediaId) {
    PreparedStatement query = session.db().prepare(
        QStringLiteral("SELECT DISTINCT FolderName FROM Files WHERE IDMedia = ?"),
        QStringLiteral("quorvane-cli.mediaFolders"));
    query.bind(0, mediaId);
    Recordset rs = run(query, QStringLiteral("the folders of medium %1").arg(mediaId));
    QStringList folders;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        folders.append(rs.text(QStringLiteral("FolderName")));
    std::sort(folders.begin(), folders.end());
    return folders;
}

QList<FileQuorvane> folderFiles(CatalogueSession& session, const Media& media,
                                const QString& folder) {
    QList<FileQuorvane> files = filesOfMedium(session, media, folder);
    // The search matches a folder name with fewer than two "/" as a part of
    // the name: only the folder itself is wanted.
    files.removeIf([&folder](const FileQuorvane& f) { return f.FolderName != folder; });
    return files;
}

QList<FileQuorvane> mediaFiles(CatalogueSession& session, const Media& media) {
    return filesOfMedium(session, media, QString());
}

} // namespace QuorvaneCli
