#pragma once
// The trees the scan benchmark catalogues, made the same way on every run
// (fixed seed) and kept between runs in a folder of their own.
//
// Metadata tree: `files` files in `folders` folders of depth 1 to 8, names
// in mixed case with blanks, apostrophes and non-ASCII letters, sizes 0 to
// 64 KiB (mostly small; sparse, so the tree costs inodes, not disk),
// varied dates. Media tree: ZIPs (one nested), MP3s, JPEGs, text files and
// a few others, for runs with content analysis.

#include <string>

namespace QuorvaneBench {

struct TreeShape {
    int files = 200000;
    int folders = 10000;
    unsigned seed = 20261212;
};

// Makes the metadata tree below `root` unless a complete one of the same
// shape is there already. Returns the number of files, -1 on failure.
long makeMetadataTree(const std::string& root, const TreeShape& shape);

// Makes the media tree below `root` unless it is there already. Returns the
// number of files, -1 on failure.
long makeMediaTree(const std::string& root, unsigned seed = 20261212);

} // namespace QuorvaneBench
