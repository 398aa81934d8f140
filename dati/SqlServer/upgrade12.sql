-- The index of checksums carries each file's key: the duplicates by content
-- then read the files that hold a checksum more than once from the index
-- alone, without a visit to the table's rows for each of them. (SQLite's
-- indexes always carry the key of the row.) The index keeps its name.

CREATE INDEX FileChecksums_Checksum_File ON FileChecksums (Checksum, IDFile)
;;
DROP INDEX FileChecksums_Checksum
;;
ALTER INDEX FileChecksums_Checksum_File RENAME TO FileChecksums_Checksum
;;
