#pragma once
// The folder names of a medium.

#include "CliSession.h"

#include <QStringList>

namespace QuorvaneCli {

// Every folder name of the medium, sorted.
QStringList mediaFolders(CliSession& session, qint32 mediaId);

} // namespace QuorvaneCli
