#include "FolderSource.h"

#include "catalogue/Main.h"

namespace QuorvaneGui {

FolderSource catalogueFolderSource(QuorvaneSDK::Main& main) {
    return [&main](const QuorvaneSDK::Media& medium) {
        // Each row is the medium's label followed by a catalogue folder name;
        // the tree keys its nodes by the folder name alone. A label may hold
        // "/" itself, so the prefix goes by its length, not by a search.
        QStringList folders = main.get_MediaFolders(medium);
        for (QString& row : folders) {
            if (row.startsWith(medium.Label))
                row.remove(0, medium.Label.size());
        }
        return folders;
    };
}

} // namespace QuorvaneGui
