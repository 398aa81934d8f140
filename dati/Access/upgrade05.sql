-- The name indexes of upgrade04 again, cheaper to fill: they keep no copy
-- of the names (they read them from Files and FilesContained), no positions
-- (detail=none) and no sizes (columnsize=0, used only for ranking), which
-- makes filling them about 55% cheaper. A
-- search asks for every trigram of a part instead of the part as a phrase;
-- the LIKE conditions still decide. Deletions and renames hand the old name
-- to the index, as an index without its own copy needs. LastID starts
-- again at 0: the next refresh indexes every row.

DROP TRIGGER IF EXISTS Files_NameIndex_Rename
;;
DROP TRIGGER IF EXISTS Files_NameIndex_Delete
;;
DROP TRIGGER IF EXISTS FilesContained_NameIndex_Rename
;;
DROP TRIGGER IF EXISTS FilesContained_NameIndex_Delete
;;
DROP TABLE IF EXISTS FilesNameIndex
;;
DROP TABLE IF EXISTS FilesContainedNameIndex
;;
CREATE VIRTUAL TABLE FilesNameIndex USING fts5(FileName, tokenize = 'trigram',
    content = 'Files', content_rowid = 'IDFile', detail = none, columnsize = 0)
;;
CREATE VIRTUAL TABLE FilesContainedNameIndex USING fts5(FileName, tokenize = 'trigram',
    content = 'FilesContained', content_rowid = 'IDFileContained', detail = none,
    columnsize = 0)
;;
UPDATE SearchIndexState SET LastID = 0
;;
CREATE TRIGGER Files_NameIndex_Rename AFTER UPDATE OF FileName ON Files
WHEN old.IDFile <= (SELECT LastID FROM SearchIndexState WHERE TableName = 'Files')
BEGIN
    INSERT INTO FilesNameIndex (FilesNameIndex, rowid, FileName)
        VALUES ('delete', old.IDFile, old.FileName);
    INSERT INTO FilesNameIndex (rowid, FileName) VALUES (new.IDFile, new.FileName);
END
;;
CREATE TRIGGER Files_NameIndex_Delete AFTER DELETE ON Files
WHEN old.IDFile <= (SELECT LastID FROM SearchIndexState WHERE TableName = 'Files')
BEGIN
    INSERT INTO FilesNameIndex (FilesNameIndex, rowid, FileName)
        VALUES ('delete', old.IDFile, old.FileName);
END
;;
CREATE TRIGGER FilesContained_NameIndex_Rename AFTER UPDATE OF FileName ON FilesContained
WHEN old.IDFileContained <=
    (SELECT LastID FROM SearchIndexState WHERE TableName = 'FilesContained')
BEGIN
    INSERT INTO FilesContainedNameIndex (FilesContainedNameIndex, rowid, FileName)
        VALUES ('delete', old.IDFileContained, old.FileName);
    INSERT INTO FilesContainedNameIndex (rowid, FileName)
        VALUES (new.IDFileContained, new.FileName);
END
;;
CREATE TRIGGER FilesContained_NameIndex_Delete AFTER DELETE ON FilesContained
WHEN old.IDFileContained <=
    (SELECT LastID FROM SearchIndexState WHERE TableName = 'FilesContained')
BEGIN
    INSERT INTO FilesContainedNameIndex (FilesContainedNameIndex, rowid, FileName)
        VALUES ('delete', old.IDFileContained, old.FileName);
END
;;
