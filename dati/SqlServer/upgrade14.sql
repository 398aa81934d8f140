-- The checksums that more than one file holds, kept, so that the duplicates
-- by content start from these few (a twentieth of the checksums of a
-- catalogue with a copy of one file in twenty) instead of grouping every
-- checksum of the catalogue. 'db check' compares the set with a count and
-- repairs it.
-- Each statement that writes or removes checksums leaves them as plain rows
-- of SharedChecksumsChanges (a writer never waits for another, as a row
-- kept per checksum would make two batches writing the same checksums
-- wait, or deadlock); SharedChecksums_Fold() then counts their holders and
-- brings the set up to date, and a read takes the changes not folded yet as
-- candidates, so that no checksum held more than once is ever missed.

CREATE TABLE SharedChecksums (
    Checksum TEXT COLLATE "C" PRIMARY KEY
)
;;
-- Checksum NULL: files were deleted, taking their checksums with them; the
-- next fold looks over the whole set.
CREATE TABLE SharedChecksumsChanges (
    Checksum TEXT COLLATE "C"
)
;;
INSERT INTO SharedChecksums (Checksum)
    SELECT Checksum FROM FileChecksums GROUP BY Checksum HAVING Count(*) > 1
;;
CREATE FUNCTION SharedChecksums_Added() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path FROM CURRENT AS $$
BEGIN
    INSERT INTO SharedChecksumsChanges (Checksum) SELECT DISTINCT Checksum FROM NewRows;
    RETURN NULL;
END
$$
;;
CREATE FUNCTION SharedChecksums_Changed() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path FROM CURRENT AS $$
BEGIN
    INSERT INTO SharedChecksumsChanges (Checksum)
    SELECT n.Checksum FROM NewRows n JOIN OldRows o ON o.IDFile = n.IDFile
    WHERE n.Checksum <> o.Checksum
    UNION
    SELECT o.Checksum FROM NewRows n JOIN OldRows o ON o.IDFile = n.IDFile
    WHERE n.Checksum <> o.Checksum;
    RETURN NULL;
END
$$
;;
CREATE FUNCTION SharedChecksums_Removed() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path FROM CURRENT AS $$
BEGIN
    INSERT INTO SharedChecksumsChanges (Checksum) VALUES (OLD.Checksum);
    RETURN NULL;
END
$$
;;
CREATE FUNCTION SharedChecksums_FilesRemoved() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path FROM CURRENT AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM OldRows) THEN
        INSERT INTO SharedChecksumsChanges (Checksum) VALUES (NULL);
    END IF;
    RETURN NULL;
END
$$
;;
CREATE TRIGGER FileChecksums_Shared_Insert AFTER INSERT ON FileChecksums
    REFERENCING NEW TABLE AS NewRows FOR EACH STATEMENT
    EXECUTE FUNCTION SharedChecksums_Added()
;;
CREATE TRIGGER FileChecksums_Shared_Update AFTER UPDATE ON FileChecksums
    REFERENCING OLD TABLE AS OldRows NEW TABLE AS NewRows FOR EACH STATEMENT
    EXECUTE FUNCTION SharedChecksums_Changed()
;;
-- A checksum deleted by a statement of its own (an update of a medium drops
-- the checksum of a file whose content changed). Those the foreign key
-- deletes with their files, one statement per file from inside its
-- trigger, are left to the mark the delete of the files leaves: a trigger
-- call for each would make deleting a medium a third slower.
CREATE TRIGGER FileChecksums_Shared_Delete AFTER DELETE ON FileChecksums
    FOR EACH ROW WHEN (pg_trigger_depth() = 0)
    EXECUTE FUNCTION SharedChecksums_Removed()
;;
CREATE TRIGGER Files_Shared_Delete AFTER DELETE ON Files
    REFERENCING OLD TABLE AS OldRows FOR EACH STATEMENT
    EXECUTE FUNCTION SharedChecksums_FilesRemoved()
;;
-- Counts the holders of the checksums changed and keeps those held more
-- than once; after files were deleted, drops every kept checksum held once
-- now. Each step is one statement, so that the changes of a writer that
-- has not committed are neither seen nor removed, under a lock that only
-- another fold (or a repair) waits for. With the owner's rights, so that
-- any user who reads duplicates may fold.
CREATE FUNCTION SharedChecksums_Fold() RETURNS void LANGUAGE plpgsql
    SECURITY DEFINER SET search_path FROM CURRENT AS $$
DECLARE
    removed boolean;
BEGIN
    LOCK TABLE SharedChecksums IN EXCLUSIVE MODE;
    WITH d AS (DELETE FROM SharedChecksumsChanges RETURNING Checksum),
    h AS (SELECT k.Checksum, (SELECT Count(*) FROM (SELECT 1 FROM FileChecksums c
                                                     WHERE c.Checksum = k.Checksum LIMIT 2) AS x) > 1
                             AS Shared
          FROM (SELECT DISTINCT Checksum FROM d WHERE Checksum IS NOT NULL) AS k),
    gone AS (DELETE FROM SharedChecksums s USING h WHERE s.Checksum = h.Checksum AND NOT h.Shared),
    added AS (INSERT INTO SharedChecksums (Checksum)
              SELECT Checksum FROM h WHERE Shared ORDER BY Checksum
              ON CONFLICT DO NOTHING)
    SELECT coalesce(bool_or(Checksum IS NULL), false) INTO removed FROM d;
    IF removed THEN
        DELETE FROM SharedChecksums s
        WHERE (SELECT Count(*) FROM (SELECT 1 FROM FileChecksums c
                                     WHERE c.Checksum = s.Checksum LIMIT 2) AS x) < 2;
    END IF;
END
$$
;;
