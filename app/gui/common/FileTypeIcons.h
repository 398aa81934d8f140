#pragma once
// The picture of a file by its extension, for the file grids and the find
// results: the desktop theme's icon of the file's MIME type, or, where the
// theme has none, a small picture of our own for its kind of file (images,
// audio, video, documents, archives, programs, other). Kept per extension.
// Use on the user-interface thread.

#include <QIcon>
#include <QString>

namespace QuorvaneGui {

// The extension with or without its dot, in any letter case.
QIcon fileTypeIcon(const QString& extension);
// Our own picture of the extension's kind, whatever the theme holds.
QIcon fileKindIcon(const QString& extension);

} // namespace QuorvaneGui
