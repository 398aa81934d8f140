#pragma once
// The pictures of the browser: media-type icons, group pictures, task icons
// and the tree's folder pictures. Taken from the desktop's icon theme where
// one fits, otherwise small pictures drawn here.

#include "foundation/Enums.h"

#include <QIcon>
#include <QString>

namespace QuorvaneGui::BrowserIcons {

// The theme to look in when the desktop names none (offscreen, bare X servers).
void useFallbackThemeIfNone();

QIcon mediaType(QuorvaneSDK::MediaType type);
// A group picture by its position (0 to 16; others give the generic one).
QIcon groupPicture(int index);
// A task item's icon by its key ("New", "Update" ... "Exit").
QIcon task(const QString& key);
// "close", "open", "toomuch".
QIcon named(const QString& key);
// The picture of the task bar.
QIcon taskBar();
// `base` with a green dot in its lower right corner: a medium connected now.
QIcon connected(const QIcon& base);

} // namespace QuorvaneGui::BrowserIcons
