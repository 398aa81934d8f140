-- Totals of each medium kept with it, so that the figures of a medium and
-- of the catalogue read one row per medium instead of every file row:
-- Files counts the rows with a size (folder rows too, as the statistics
-- always counted them), Folders the distinct folder names, Bytes the sum of
-- the sizes. 'db check' compares them with a recount and repairs them.
-- Each statement that writes file rows adds what it changed, per medium, as
-- a plain row of MediaTotalsChanges in its own transaction (one row updated
-- by every statement of a long scan would grow a chain of versions, and two
-- writers would wait for each other); the figures are MediaTotals plus these
-- rows, which the SDK folds into MediaTotals from time to time.

CREATE TABLE MediaTotals (
    IDMedia INTEGER PRIMARY KEY REFERENCES Media (IDMedia) ON DELETE CASCADE,
    Files BIGINT NOT NULL DEFAULT 0,
    Folders BIGINT NOT NULL DEFAULT 0,
    Bytes BIGINT NOT NULL DEFAULT 0
)
;;
-- No foreign key: a change may outlive its medium until the next fold.
CREATE TABLE MediaTotalsChanges (
    ChangeID BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    IDMedia INTEGER NOT NULL,
    Files BIGINT NOT NULL,
    Folders BIGINT NOT NULL,
    Bytes BIGINT NOT NULL
)
;;
INSERT INTO MediaTotals (IDMedia, Files, Folders, Bytes)
    SELECT m.IDMedia, Count(f.FileSize), Count(DISTINCT f.FolderName),
           coalesce(Sum(f.FileSize), 0)
    FROM Media m LEFT JOIN Files f ON f.IDMedia = m.IDMedia
    GROUP BY m.IDMedia
;;
CREATE FUNCTION MediaTotals_MediumAdded() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path FROM CURRENT AS $$
BEGIN
    INSERT INTO MediaTotals (IDMedia) VALUES (NEW.IDMedia) ON CONFLICT DO NOTHING;
    RETURN NULL;
END
$$
;;
CREATE TRIGGER Media_Totals_Insert AFTER INSERT ON Media FOR EACH ROW
    EXECUTE FUNCTION MediaTotals_MediumAdded()
;;
-- The rows a statement added (sign 1) and removed (sign -1); a changed row
-- is both. A folder counts once it has a row and no longer when it has
-- none: after the statement it has "now" rows, before it had now - added +
-- removed (counting at most added - removed + 1 rows decides both).
CREATE FUNCTION MediaTotals_Apply(medias INTEGER[], folders TEXT[], sizes BIGINT[],
                                  signs INTEGER[]) RETURNS void LANGUAGE sql AS $$
INSERT INTO MediaTotalsChanges (IDMedia, Files, Folders, Bytes)
SELECT t.m, Sum(t.files), Sum(t.folders), Sum(t.bytes)
FROM (
    SELECT c.m, Sum(CASE WHEN c.s IS NULL THEN 0 ELSE c.g END) AS files, 0 AS folders,
           Sum(coalesce(c.s, 0) * c.g) AS bytes
    FROM unnest(medias, sizes, signs) AS c(m, s, g)
    GROUP BY c.m
    UNION ALL
    SELECT z.m, 0, (CASE WHEN z.now > 0 THEN 1 ELSE 0 END)
                   - (CASE WHEN z.now > z.added - z.removed THEN 1 ELSE 0 END), 0
    FROM (
        SELECT k.m, k.added, k.removed,
               (SELECT Count(*) FROM (
                    SELECT 1 FROM Files x WHERE x.IDMedia = k.m AND x.FolderName = k.f
                    LIMIT greatest(k.added - k.removed, 0) + 1) AS y) AS now
        FROM (
            SELECT c.m, c.f, Count(*) FILTER (WHERE c.g > 0) AS added,
                   Count(*) FILTER (WHERE c.g < 0) AS removed
            FROM unnest(medias, folders, signs) AS c(m, f, g)
            WHERE c.f IS NOT NULL
            GROUP BY c.m, c.f) AS k) AS z
) AS t
WHERE EXISTS (SELECT 1 FROM Media WHERE Media.IDMedia = t.m)
GROUP BY t.m
HAVING Sum(t.files) <> 0 OR Sum(t.folders) <> 0 OR Sum(t.bytes) <> 0
$$
;;
CREATE FUNCTION MediaTotals_FilesAdded() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path FROM CURRENT AS $$
BEGIN
    PERFORM MediaTotals_Apply(array_agg(IDMedia), array_agg(FolderName::text),
                              array_agg(FileSize), array_agg(1))
    FROM NewRows;
    RETURN NULL;
END
$$
;;
CREATE FUNCTION MediaTotals_FilesRemoved() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path FROM CURRENT AS $$
BEGIN
    PERFORM MediaTotals_Apply(array_agg(IDMedia), array_agg(FolderName::text),
                              array_agg(FileSize), array_agg(-1))
    FROM OldRows;
    RETURN NULL;
END
$$
;;
CREATE FUNCTION MediaTotals_FilesChanged() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path FROM CURRENT AS $$
BEGIN
    PERFORM MediaTotals_Apply(array_agg(u.IDMedia), array_agg(u.FolderName::text),
                              array_agg(u.FileSize), array_agg(u.Sign))
    FROM (SELECT n.IDMedia, n.FolderName, n.FileSize, 1 AS Sign
          FROM NewRows n JOIN OldRows o ON o.IDFile = n.IDFile
          WHERE n.IDMedia <> o.IDMedia OR n.FolderName IS DISTINCT FROM o.FolderName
             OR n.FileSize IS DISTINCT FROM o.FileSize
          UNION ALL
          SELECT o.IDMedia, o.FolderName, o.FileSize, -1
          FROM NewRows n JOIN OldRows o ON o.IDFile = n.IDFile
          WHERE n.IDMedia <> o.IDMedia OR n.FolderName IS DISTINCT FROM o.FolderName
             OR n.FileSize IS DISTINCT FROM o.FileSize) AS u;
    RETURN NULL;
END
$$
;;
CREATE TRIGGER Files_Totals_Insert AFTER INSERT ON Files
    REFERENCING NEW TABLE AS NewRows FOR EACH STATEMENT
    EXECUTE FUNCTION MediaTotals_FilesAdded()
;;
CREATE TRIGGER Files_Totals_Delete AFTER DELETE ON Files
    REFERENCING OLD TABLE AS OldRows FOR EACH STATEMENT
    EXECUTE FUNCTION MediaTotals_FilesRemoved()
;;
CREATE TRIGGER Files_Totals_Update AFTER UPDATE ON Files
    REFERENCING OLD TABLE AS OldRows NEW TABLE AS NewRows FOR EACH STATEMENT
    EXECUTE FUNCTION MediaTotals_FilesChanged()
;;
-- Adds the changes to the totals: one statement, so the changes of a writer
-- that has not committed yet are neither seen nor removed. With the owner's
-- rights, so that any user who writes files may fold.
CREATE FUNCTION MediaTotals_Fold() RETURNS void LANGUAGE sql
    SECURITY DEFINER SET search_path FROM CURRENT AS $$
WITH d AS (DELETE FROM MediaTotalsChanges RETURNING IDMedia, Files, Folders, Bytes)
UPDATE MediaTotals t SET Files = t.Files + s.Files, Folders = t.Folders + s.Folders,
                         Bytes = t.Bytes + s.Bytes
FROM (SELECT IDMedia, Sum(Files) AS Files, Sum(Folders) AS Folders, Sum(Bytes) AS Bytes
      FROM d GROUP BY IDMedia) AS s
WHERE t.IDMedia = s.IDMedia
$$
;;
