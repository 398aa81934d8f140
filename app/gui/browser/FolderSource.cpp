#include "FolderSource.h"

#include "catalogue/Main.h"

namespace QuorvaneGui {

QStringList catalogueFolders(QuorvaneSDK::Main& main, const QuorvaneSDK::Media& medium) {
    // Each row is the medium's label followed by a catalogue folder name;
    // the tree keys its nodes by the folder name alone. A label may hold
    // "/" itself, so the prefix goes by its length, not by a search.
    QStringList folders = main.get_MediaFolders(medium);
    for (QString& row : folders) {
        if (row.startsWith(medium.Label))
            row.remove(0, medium.Label.size());
    }
    return folders;
}

QString mediumRootFolder(const QStringList& folders) {
    const QChar separator = QLatin1Char('/');
    QString root;
    for (const QString& folder : folders) {
        if (root.isNull()) {
            root = folder.endsWith(separator) ? folder : folder + separator;
            continue;
        }
        // Up one level at a time until the folder lies below it.
        while (root.size() > 1 && !folder.startsWith(root))
            root.truncate(root.lastIndexOf(separator, root.size() - 2) + 1);
    }
    if (root.isEmpty() || !root.startsWith(separator))
        return QString(separator);
    return root;
}

} // namespace QuorvaneGui
