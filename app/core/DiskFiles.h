#pragma once
// The files below a folder on disk as catalogue rows: folder names start
// with "/" at `folder` ("/" itself, "/sub/", ...), sizes and modification
// times as a scan records them. Read the way a scan reads (links not
// followed, folders that cannot be opened passed over and told).

#include "catalogue/CopyRow.h"

#include <QStringList>
#include <atomic>

namespace QuorvaneApp {

struct DiskFiles {
    QList<QuorvaneSDK::CopyRow> files;
    QStringList unreadable; // folders that could not be opened
    bool stopped = false;
};

DiskFiles readDiskFiles(const QString& folder, const std::atomic<bool>* stop = nullptr);

} // namespace QuorvaneApp
