-- The checksums that more than one file holds, kept, so that the duplicates
-- by content start from these few (a twentieth of the checksums of a
-- catalogue with a copy of one file in twenty) instead of grouping every
-- checksum of the catalogue. Triggers keep the set in the same transaction
-- as the checksums, whichever statement writes or removes them (a file
-- deleted takes its checksum with it through the foreign key); 'db check'
-- compares the set with a count and repairs it.

CREATE TABLE SharedChecksums (
    Checksum TEXT PRIMARY KEY
) WITHOUT ROWID
;;
INSERT INTO SharedChecksums (Checksum)
    SELECT Checksum FROM FileChecksums GROUP BY Checksum HAVING Count(*) > 1
;;
-- No "OR IGNORE" in the triggers: the upsert that writes a checksum would
-- impose its own handling of conflicts on them.
CREATE TRIGGER FileChecksums_Shared_Insert AFTER INSERT ON FileChecksums
    WHEN NOT EXISTS (SELECT 1 FROM SharedChecksums WHERE Checksum = new.Checksum)
        AND EXISTS (SELECT 1 FROM FileChecksums c
                    WHERE c.Checksum = new.Checksum AND c.IDFile <> new.IDFile)
BEGIN
    INSERT INTO SharedChecksums (Checksum) VALUES (new.Checksum);
END
;;
-- Most checksums are held once: a file deleted looks in the small set first.
CREATE TRIGGER FileChecksums_Shared_Delete AFTER DELETE ON FileChecksums
    WHEN EXISTS (SELECT 1 FROM SharedChecksums WHERE Checksum = old.Checksum)
BEGIN
    DELETE FROM SharedChecksums WHERE Checksum = old.Checksum
        AND (SELECT Count(*) FROM (SELECT 1 FROM FileChecksums c
                                   WHERE c.Checksum = old.Checksum LIMIT 2)) < 2;
END
;;
CREATE TRIGGER FileChecksums_Shared_Update AFTER UPDATE OF Checksum ON FileChecksums
    WHEN new.Checksum IS NOT old.Checksum
BEGIN
    DELETE FROM SharedChecksums WHERE Checksum = old.Checksum
        AND (SELECT Count(*) FROM (SELECT 1 FROM FileChecksums c
                                   WHERE c.Checksum = old.Checksum LIMIT 2)) < 2;
    INSERT INTO SharedChecksums (Checksum)
        SELECT new.Checksum
        WHERE NOT EXISTS (SELECT 1 FROM SharedChecksums WHERE Checksum = new.Checksum)
            AND EXISTS (SELECT 1 FROM FileChecksums c
                        WHERE c.Checksum = new.Checksum AND c.IDFile <> new.IDFile);
END
;;
