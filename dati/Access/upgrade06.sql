-- The name indexes hold each name followed by two characters 0x01, so that
-- every place where a text of one or two characters occurs starts a
-- trigram: a short text is looked up through the trigrams that begin with
-- it (listed by the *NameTerms tables) instead of by reading every name.
-- Longer texts are looked up as before. The indexes keep no copy of the
-- names (content = ''), so deletions and renames hand the indexed value to
-- them. LastID starts again at 0: the next refresh indexes every row.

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
    content = '', detail = none, columnsize = 0)
;;
CREATE VIRTUAL TABLE FilesContainedNameIndex USING fts5(FileName, tokenize = 'trigram',
    content = '', detail = none, columnsize = 0)
;;
CREATE VIRTUAL TABLE FilesNameTerms USING fts5vocab(FilesNameIndex, row)
;;
CREATE VIRTUAL TABLE FilesContainedNameTerms USING fts5vocab(FilesContainedNameIndex, row)
;;
UPDATE SearchIndexState SET LastID = 0
;;
CREATE TRIGGER Files_NameIndex_Rename AFTER UPDATE OF FileName ON Files
WHEN old.IDFile <= (SELECT LastID FROM SearchIndexState WHERE TableName = 'Files')
BEGIN
    INSERT INTO FilesNameIndex (FilesNameIndex, rowid, FileName)
        VALUES ('delete', old.IDFile, old.FileName || char(1, 1));
    INSERT INTO FilesNameIndex (rowid, FileName) VALUES (new.IDFile, new.FileName || char(1, 1));
END
;;
CREATE TRIGGER Files_NameIndex_Delete AFTER DELETE ON Files
WHEN old.IDFile <= (SELECT LastID FROM SearchIndexState WHERE TableName = 'Files')
BEGIN
    INSERT INTO FilesNameIndex (FilesNameIndex, rowid, FileName)
        VALUES ('delete', old.IDFile, old.FileName || char(1, 1));
END
;;
CREATE TRIGGER FilesContained_NameIndex_Rename AFTER UPDATE OF FileName ON FilesContained
WHEN old.IDFileContained <=
    (SELECT LastID FROM SearchIndexState WHERE TableName = 'FilesContained')
BEGIN
    INSERT INTO FilesContainedNameIndex (FilesContainedNameIndex, rowid, FileName)
        VALUES ('delete', old.IDFileContained, old.FileName || char(1, 1));
    INSERT INTO FilesContainedNameIndex (rowid, FileName)
        VALUES (new.IDFileContained, new.FileName || char(1, 1));
END
;;
CREATE TRIGGER FilesContained_NameIndex_Delete AFTER DELETE ON FilesContained
WHEN old.IDFileContained <=
    (SELECT LastID FROM SearchIndexState WHERE TableName = 'FilesContained')
BEGIN
    INSERT INTO FilesContainedNameIndex (FilesContainedNameIndex, rowid, FileName)
        VALUES ('delete', old.IDFileContained, old.FileName || char(1, 1));
END
;;
