-- The identity of each medium, taken when it is catalogued, so that it is
-- found again wherever it is mounted: the file system's UUID (or serial),
-- label, type and capacity, and where the scanned folder lies inside that
-- file system. Media catalogued before this script have no row; they are
-- found by their stored path until their next update writes one.
-- Folder paths have "/" at both ends ("/" for the root of the volume).

CREATE TABLE MediaIdentity (
    IDMedia INTEGER PRIMARY KEY REFERENCES Media (IDMedia) ON DELETE CASCADE,
    VolumeUuid TEXT COLLATE "C" NOT NULL DEFAULT '',
    VolumeLabel TEXT COLLATE "C" NOT NULL DEFAULT '',
    FileSystem TEXT COLLATE "C" NOT NULL DEFAULT '',
    Capacity BIGINT NOT NULL DEFAULT 0,
    VolumeCreated TEXT COLLATE "C" NOT NULL DEFAULT '',
    RootInVolume TEXT COLLATE "C" NOT NULL DEFAULT '/',
    FolderInVolume TEXT COLLATE "C" NOT NULL DEFAULT '/',
    ScanRoot TEXT COLLATE "C" NOT NULL DEFAULT '',
    ScannedPath TEXT COLLATE "C" NOT NULL DEFAULT ''
)
;;
