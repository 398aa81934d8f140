#include "DiskFiles.h"

#include "TreeReader.h"

#include <QFile>

#include <algorithm>
#include <ctime>
#include <sys/stat.h>

namespace QuorvaneApp {

using namespace QuorvaneSDK;
using QuorvaneCataloguing::TreeItem;
using QuorvaneCataloguing::TreeReader;

Date catalogueDate(qint64 seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm parts {};
    if (!localtime_r(&t, &parts))
        return Date();
    return Date::fromExactParts(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                                parts.tm_hour, parts.tm_min, parts.tm_sec);
}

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
            row.FolderName = QLatin1Char('/') + path.join(QLatin1Char('/')) +
                             (path.isEmpty() ? QString() : QStringLiteral("/"));
            row.FileName = QFile::decodeName(item.name);
            row.Size = qint64(item.facts.size);
            row.Modified = catalogueDate(item.facts.modified);
            out.files.append(row);
        }
    }
    return out;
}

} // namespace QuorvaneApp
