#pragma once
// Opening what the catalogue found with the desktop's own applications. An
// entry of an archive is first extracted, confined, into a folder of its
// own below <base>/Temp/; nothing is ever written next to the archive.

#include "foundation/Records.h"

#include <QString>

namespace QuorvaneApp {

// The prefix of the folders extractForOpening() makes below <base>/Temp/.
inline QString openFolderPrefix() {
    return QStringLiteral("open-");
}

// Extracts the catalogued entry out of the archive at `archivePath` (found
// by its stored folder and name; of entries that share them, the first)
// into a fresh folder, and makes it read-only. Folders of earlier
// opens older than a day are removed first. The file written, or "" with
// the reason in *error.
QString extractForOpening(const QString& archivePath,
                          const QuorvaneSDK::FileQuorvaneCompressed& entry, QString* error);

// Opens `path` with the desktop's default application: xdg-open, else
// "gio open". False with the reason in *error when neither is installed or
// the program reported a failure.
bool openWithDesktop(const QString& path, QString* error);

} // namespace QuorvaneApp
