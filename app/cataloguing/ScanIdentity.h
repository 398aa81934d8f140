#pragma once
// The identity a run records for its medium: the volume the start folder
// lies on and where the folder names of the run lie inside it.

#include "VolumePlace.h"
#include "catalogue/MediumIdentity.h"

namespace QuorvaneCataloguing {

// `start`: the scanned folder (absolute, without links); `catalogueRoot`:
// the absolute folder its folder names start from (the mount point the
// volume information gave, "/" when none); `place`: where `start` lies.
// A volume without a device, or a catalogue root the mount does not show,
// gives an identity without VolumeUuid (found by its stored path).
QuorvaneSDK::MediumIdentity scanIdentity(const NX_DiskFileInfo::VolumePlace& place,
                                         const QString& catalogueRoot, const QString& start);

// The identity of a medium updated without clearing it first: its rows of
// before stay, so its folder becomes the one holding both scans' folders
// (when both lie on the same volume).
QuorvaneSDK::MediumIdentity mergedIdentity(const QuorvaneSDK::MediumIdentity& before,
                                           const QuorvaneSDK::MediumIdentity& now);

// The creation time an ISO 9660 volume records, from the UUID the volume
// identification gives it ("2009-07-14-10-20-30-00" gives
// "2009-07-14 10:20:30"); "" for anything else.
QString isoCreationTime(const QString& fileSystem, const QString& uuid);

} // namespace QuorvaneCataloguing
