#pragma once
// The files of a medium that another medium holds, worked out from passes
// over the catalogue's rows in the order they are stored: the medium's own
// rows (their keys into hash sets), the other media's names, sizes and
// dates, each probed against those sets, and every checksum (kept, 16 bytes
// each, and matched once the medium's files are all read). For a medium
// that holds a good part of the catalogue this reads every row once, where
// a lookup of each file's keys in the indexes costs several times that.
// Two connections share the passes, on two threads: one reads the
// checksums while the other reads the medium's rows, then each reads half
// of the other media's rows.
//
// The rule is that of DuplicateStore::unique: another medium's file is a
// copy when the checksums are equal, or, one of the two without checksum,
// when size, name and modification time (as stored) are equal.

#include "catalogue/CopyRow.h"

#include <QStringList>
#include <optional>

namespace QuorvaneSDK {

class Database;

// The medium's non-empty files (folder rows left out), by folder, name
// and key, with those held elsewhere left out of Unique; nothing when a
// read failed. The checksums are read on a second connection beside the
// files (engine/ReadPartner.h), both in a transaction that begins with
// serverSettings on PostgreSQL; inside an open batch all on db.
std::optional<UniqueFiles> uniqueByPasses(Database& db, qint32 IDMedia,
                                          const QStringList& serverSettings);

} // namespace QuorvaneSDK
