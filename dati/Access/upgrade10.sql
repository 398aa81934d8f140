-- Content checksums of catalogued files: XXH3-128 of each file's bytes, as
-- 32 lower-case hexadecimal digits. A file has a row once its checksum was
-- read (at scan time when asked, or later while its medium is connected);
-- files catalogued before this script have none until then.
-- The index on size and name serves the duplicate and "unique to this
-- medium" queries, which look for the same name and size on other media.

CREATE TABLE FileChecksums (
    IDFile INTEGER PRIMARY KEY REFERENCES Files (IDFile) ON DELETE CASCADE,
    Checksum TEXT NOT NULL
)
;;
CREATE INDEX FileChecksums_Checksum ON FileChecksums (Checksum)
;;
CREATE INDEX Files_Size_Name ON Files (FileSize, FileName)
;;
