#pragma once
// The folder names of a medium (a read the catalogue API has no call for;
// values bound as parameters) and the files of a folder or of a whole
// medium through the catalogue's search (folder rows left out).

#include "CatalogueSession.h"

#include <QStringList>

namespace QuorvaneCli {

// Every folder name of the medium, sorted.
QStringList mediaFolders(CatalogueSession& session, qint32 mediaId);
// The files of one folder (exact folder name), by name.
QList<QuorvaneSDK::FileQuorvane>
folderFiles(CatalogueSession& session, const QuorvaneSDK::Media& media, const QString& folder);
// Every file of the medium, by folder and name.
QList<QuorvaneSDK::FileQuorvane> mediaFiles(CatalogueSession& session,
                                            const QuorvaneSDK::Media& media);

} // namespace QuorvaneCli
