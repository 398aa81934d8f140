#pragma once
// The files of a medium that another medium holds, worked out from passes
// over the catalogue's rows in the order they are stored: the medium's own
// rows first (their keys into hash sets), then the other media's names,
// sizes and dates, each probed against those sets, then every checksum
// (the medium's own to its files; the others kept, 16 bytes each, and
// matched once the medium's are all read). For a medium that holds a good
// part of the catalogue this reads every row once, where a lookup of each
// file's keys in the indexes costs several times that.
//
// The rule is that of DuplicateStore::unique: another medium's file is a
// copy when the checksums are equal, or, one of the two without checksum,
// when size, name and modification time (as stored) are equal.

#include "catalogue/CopyRow.h"

#include <optional>

namespace QuorvaneSDK {

class Database;

// The medium's non-empty files (folder rows left out), by folder, name
// and key, with those held elsewhere left out of Unique; nothing when a
// read failed.
std::optional<UniqueFiles> uniqueByPasses(Database& db, qint32 IDMedia);

} // namespace QuorvaneSDK
