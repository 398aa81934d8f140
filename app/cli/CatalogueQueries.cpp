/*
 * Reads the distinct folder names stored for one medium and returns them sorted. A failed query
 * becomes a WorkError that carries the SDK's reason.
 */
#include "CatalogueQueries.h"

#include "CliErrors.h"

#include "foundation/PreparedStatement.h"

#include <algorithm>

namespace QuorvaneCli {

using namespace QuorvaneSDK;

namespace {

Recordset run(PreparedStatement& query, const QString& what) {
    // Cleared first so that the reason attached below is one this query reported.
    clearSdkError();
    std::optional<Recordset> rs = query.query();
    if (!rs)
        throw WorkError(withSdkReason(QStringLiteral("cannot read %1").arg(what)));
    return *rs;
}

} // namespace

QStringList mediaFolders(CliSession& session, qint32 mediaId) {
    PreparedStatement query = session.db().prepare(
        QStringLiteral("SELECT DISTINCT FolderName FROM Files WHERE IDMedia = ?"),
        QStringLiteral("quorvane-cli.mediaFolders"));
    query.bind(0, mediaId);
    Recordset rs = run(query, QStringLiteral("the folders of medium %1").arg(mediaId));
    QStringList folders;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        folders.append(rs.text(QStringLiteral("FolderName")));
    // Sorted here by QString comparison (UTF-16 code units), not by the database's collation.
    std::sort(folders.begin(), folders.end());
    return folders;
}

} // namespace QuorvaneCli
