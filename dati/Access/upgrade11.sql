-- Totals of each medium kept with it, so that the figures of a medium and
-- of the catalogue read one row per medium instead of every file row:
-- Files counts the rows with a size (folder rows too, as the statistics
-- always counted them), Folders the distinct folder names, Bytes the sum of
-- the sizes. Triggers keep them in the same transaction as the rows they
-- count, whichever statement writes them; 'db check' compares them with a
-- recount and repairs them.

CREATE TABLE MediaTotals (
    IDMedia INTEGER PRIMARY KEY REFERENCES Media (IDMedia) ON DELETE CASCADE,
    Files BIGINT NOT NULL DEFAULT 0,
    Folders BIGINT NOT NULL DEFAULT 0,
    Bytes BIGINT NOT NULL DEFAULT 0
)
;;
INSERT INTO MediaTotals (IDMedia, Files, Folders, Bytes)
    SELECT m.IDMedia,
           (SELECT Count(FileSize) FROM Files f WHERE f.IDMedia = m.IDMedia),
           (SELECT Count(DISTINCT FolderName) FROM Files f WHERE f.IDMedia = m.IDMedia),
           (SELECT coalesce(Sum(FileSize), 0) FROM Files f WHERE f.IDMedia = m.IDMedia)
    FROM Media m
;;
CREATE TRIGGER Media_Totals_Insert AFTER INSERT ON Media
BEGIN
    INSERT OR IGNORE INTO MediaTotals (IDMedia) VALUES (new.IDMedia);
END
;;
-- A folder is counted when its first row arrives and uncounted when its
-- last row goes; the index on (IDMedia, FolderName, FileName) answers both.
CREATE TRIGGER Files_Totals_Insert AFTER INSERT ON Files
BEGIN
    UPDATE MediaTotals
    SET Files = Files + (new.FileSize IS NOT NULL),
        Bytes = Bytes + coalesce(new.FileSize, 0),
        Folders = Folders + (new.FolderName IS NOT NULL AND NOT EXISTS (
            SELECT 1 FROM Files f WHERE f.IDMedia = new.IDMedia
            AND f.FolderName = new.FolderName AND f.IDFile <> new.IDFile))
    WHERE IDMedia = new.IDMedia;
END
;;
CREATE TRIGGER Files_Totals_Delete AFTER DELETE ON Files
BEGIN
    UPDATE MediaTotals
    SET Files = Files - (old.FileSize IS NOT NULL),
        Bytes = Bytes - coalesce(old.FileSize, 0),
        Folders = Folders - (old.FolderName IS NOT NULL AND NOT EXISTS (
            SELECT 1 FROM Files f WHERE f.IDMedia = old.IDMedia
            AND f.FolderName = old.FolderName))
    WHERE IDMedia = old.IDMedia;
END
;;
-- A row changed in place: its size alone, or its medium or folder (a move),
-- where the old folder may lose its last row and the new one gain its first.
CREATE TRIGGER Files_Totals_Resize AFTER UPDATE OF FileSize ON Files
    WHEN new.IDMedia = old.IDMedia AND new.FolderName IS old.FolderName
BEGIN
    UPDATE MediaTotals
    SET Files = Files + (new.FileSize IS NOT NULL) - (old.FileSize IS NOT NULL),
        Bytes = Bytes + coalesce(new.FileSize, 0) - coalesce(old.FileSize, 0)
    WHERE IDMedia = new.IDMedia;
END
;;
CREATE TRIGGER Files_Totals_Move AFTER UPDATE OF IDMedia, FolderName, FileSize ON Files
    WHEN new.IDMedia <> old.IDMedia OR new.FolderName IS NOT old.FolderName
BEGIN
    UPDATE MediaTotals
    SET Files = Files - (old.FileSize IS NOT NULL),
        Bytes = Bytes - coalesce(old.FileSize, 0),
        Folders = Folders - (old.FolderName IS NOT NULL AND NOT EXISTS (
            SELECT 1 FROM Files f WHERE f.IDMedia = old.IDMedia
            AND f.FolderName = old.FolderName))
    WHERE IDMedia = old.IDMedia;
    UPDATE MediaTotals
    SET Files = Files + (new.FileSize IS NOT NULL),
        Bytes = Bytes + coalesce(new.FileSize, 0),
        Folders = Folders + (new.FolderName IS NOT NULL AND NOT EXISTS (
            SELECT 1 FROM Files f WHERE f.IDMedia = new.IDMedia
            AND f.FolderName = new.FolderName AND f.IDFile <> new.IDFile))
    WHERE IDMedia = new.IDMedia;
END
;;
