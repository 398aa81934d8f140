#pragma once
// Where the folder tree learns the folders of a medium: the catalogue folder
// names ("/", "/a/", "/a/b/") in order, folders without files included.
// Called on the catalogue worker's thread with the worker's catalogue
// object; throws (std::exception) when the catalogue cannot be read.

#include "foundation/Records.h"

#include <QStringList>
#include <functional>

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneGui {

using FolderSource =
    std::function<QStringList(QuorvaneSDK::Main& main, const QuorvaneSDK::Media& medium)>;

// The catalogue's folder list of a medium through the catalogue object.
QStringList catalogueFolders(QuorvaneSDK::Main& main, const QuorvaneSDK::Media& medium);

// The medium's own root among its catalogue folders: the deepest folder that
// holds all of them, which is where its scan started ("/" for a whole
// volume). The scan stores folder names from the volume's root, so a medium
// made of one folder would otherwise show every level above that folder.
QString mediumRootFolder(const QStringList& folders);

} // namespace QuorvaneGui
