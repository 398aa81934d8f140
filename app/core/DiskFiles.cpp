/*
 * Walks a folder tree with TreeReader, whose items come in batches, and turns each file item
 * marked known into a CopyRow, rebuilding its folder name from a running list of folder names.
 * Folders with an open error are collected as full paths, and a stop request returns at once with
 * stopped set and the rows gathered so far.
 */
#include "DiskFiles.h"

#include "ScanText.h"
#include "TreeReader.h"

#include <QFile>

#include <algorithm>

namespace QuorvaneApp {

using namespace QuorvaneSDK;
using QuorvaneCataloguing::TreeItem;
using QuorvaneCataloguing::TreeReader;

DiskFiles readDiskFiles(const QString& folder, const std::atomic<bool>* stop) {
    DiskFiles out;
    TreeReader reader(QFile::encodeName(folder), TreeReader::Options{});
    // The folder names from the start down to the one whose entries come now.
    QStringList path;
    while (std::optional<std::vector<TreeItem>> items = reader.next()) {
        for (const TreeItem& item : *items) {
            if (stop && stop->load()) {
                reader.stop();
                out.stopped = true;
                return out;
            }
            if (item.kind == TreeItem::Kind::Folder) {
                // A folder of depth d follows its parent, at depth d - 1.
                while (path.size() > std::max(0, item.depth - 1))
                    path.removeLast();
                if (item.depth > 0)
                    path.append(QFile::decodeName(item.name));
                if (item.openError != 0)
                    out.unreadable.append(folder + QLatin1Char('/') + path.join(QLatin1Char('/')));
                continue;
            }
            if (item.kind != TreeItem::Kind::File || !item.known)
                continue;
            CopyRow row;
            // With [a, b] the folder name is "/a/b/"; with an empty list it is "/" rather than
            // "//".
            row.FolderName = QLatin1Char('/') + path.join(QLatin1Char('/')) +
                             (path.isEmpty() ? QString() : QStringLiteral("/"));
            row.FileName = QFile::decodeName(item.name);
            row.Size = qint64(item.facts.size);
            row.Modified = QuorvaneCataloguing::localDate(item.facts.modified);
            out.files.append(row);
        }
    }
    return out;
}

} // namespace QuorvaneApp
