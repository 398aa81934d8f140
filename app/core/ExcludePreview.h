#pragma once
// What a set of exclude rules would pass over in a folder, before a scan:
// the folders and files the rules match and everything below the folders
// they match, with their sizes. Reads only the file system (never the
// catalogue), so a window can run it on any thread while the user types.

#include "ExcludeRules.h"

#include <QString>

#include <functional>

namespace QuorvaneApp {

struct ExcludePreview {
    qint64 folders = 0;   // excluded folders and the folders inside them
    qint64 files = 0;     // excluded files and the files inside excluded folders
    double bytes = 0;     // the sizes of those files
    qint64 entries = 0;   // entries looked at
    bool complete = true; // false: stopped, or the entry limit was reached
    bool readable = true; // false: the root folder could not be read
};

// Walks `root` as a scan would (symbolic links are not followed) and counts
// what `rules` pass over. `stop` (may be empty) is asked between entries;
// after `entryLimit` entries the walk ends with complete false.
ExcludePreview previewExcludes(const QString& root, const QuorvaneCataloguing::ExcludeRules& rules,
                               const std::function<bool()>& stop = {},
                               qint64 entryLimit = 2'000'000);

// "would skip 3 folders, 120 files (1.2 GB)" ("at least" when incomplete).
QString previewText(const ExcludePreview& preview);

} // namespace QuorvaneApp
