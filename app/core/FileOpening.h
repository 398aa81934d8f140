#pragma once
// Opening what the catalogue found with the desktop's own applications. An
// entry of an archive is first extracted, confined, into a folder of its
// own below <base>/Temp/; nothing is ever written next to the archive.

#include "foundation/Records.h"

#include <QString>

#include <optional>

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
// the program reported a failure. Waits up to ten seconds for the program's
// answer: a window starts the opener and asks later instead.
bool openWithDesktop(const QString& path, QString* error);

// The desktop's opener running for one path.
struct DesktopOpener {
    qint64 pid = 0;
    QString program;
    QString path;
};
// Starts the opener for `path` without waiting; nothing, with the reason in
// *error, when no opener is installed or it could not be started.
std::optional<DesktopOpener> startDesktopOpener(const QString& path, QString* error);
// Whether the opener has ended, without waiting: nothing while it runs;
// else true when it opened the path, false with the reason in *error.
std::optional<bool> desktopOpenerEnded(const DesktopOpener& opener, QString* error);

} // namespace QuorvaneApp
