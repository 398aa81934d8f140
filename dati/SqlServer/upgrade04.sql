-- Texts of one or two characters: the trigram index cannot look them up, so
-- without help every name is read. The names are summarised per block of
-- 1024 keys (block = key >> 10): NamePieces lists, for every character and
-- every pair of adjacent characters found in a name (ASCII letters in lower
-- case, as lower() folds them here), the blocks whose names hold it. A
-- search for such a text reads only those blocks.
-- Every insert and every change of a name leaves a mark on its block in
-- NameBlocksStale; a marked block is always read, until refresh_SearchIndex
-- summarises it again and removes the marks it read. Marks are plain rows,
-- never updated, so writers never wait for each other here. Deleted rows
-- leave their pieces behind: a block read for nothing, never a row missed.

CREATE TABLE NamePieces (
    TableName TEXT COLLATE "C" NOT NULL,
    Piece TEXT COLLATE "C" NOT NULL,
    Blocks INTEGER[] NOT NULL,
    PRIMARY KEY (TableName, Piece)
)
;;
CREATE TABLE NameBlocksStale (
    MarkID BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    TableName TEXT COLLATE "C" NOT NULL,
    Block INTEGER NOT NULL
)
;;
CREATE INDEX NameBlocksStale_Table ON NameBlocksStale (TableName, Block)
;;
-- Arguments: the table's name as NamePieces knows it, its key column. The
-- marks are written with the rights of the catalogue's owner, so that a
-- user who may only write the files needs no rights on the summary.
CREATE FUNCTION NameBlocks_MarkInserted() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path FROM CURRENT AS $$
BEGIN
    EXECUTE format('INSERT INTO NameBlocksStale (TableName, Block) '
                   'SELECT DISTINCT %L, %I >> 10 FROM NewRows', TG_ARGV[0], TG_ARGV[1]);
    RETURN NULL;
END
$$
;;
CREATE FUNCTION NameBlocks_MarkRenamed() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path FROM CURRENT AS $$
BEGIN
    INSERT INTO NameBlocksStale (TableName, Block)
        VALUES (TG_ARGV[0], (to_jsonb(NEW) ->> lower(TG_ARGV[1]))::integer >> 10);
    RETURN NULL;
END
$$
;;
CREATE TRIGGER Files_NameBlocks_Insert AFTER INSERT ON Files
    REFERENCING NEW TABLE AS NewRows FOR EACH STATEMENT
    EXECUTE FUNCTION NameBlocks_MarkInserted('Files', 'idfile')
;;
CREATE TRIGGER Files_NameBlocks_Rename AFTER UPDATE OF FileName ON Files FOR EACH ROW
    WHEN (OLD.FileName IS DISTINCT FROM NEW.FileName)
    EXECUTE FUNCTION NameBlocks_MarkRenamed('Files', 'IDFile')
;;
CREATE TRIGGER FilesContained_NameBlocks_Insert AFTER INSERT ON FilesContained
    REFERENCING NEW TABLE AS NewRows FOR EACH STATEMENT
    EXECUTE FUNCTION NameBlocks_MarkInserted('FilesContained', 'idfilecontained')
;;
CREATE TRIGGER FilesContained_NameBlocks_Rename AFTER UPDATE OF FileName ON FilesContained
    FOR EACH ROW WHEN (OLD.FileName IS DISTINCT FROM NEW.FileName)
    EXECUTE FUNCTION NameBlocks_MarkRenamed('FilesContained', 'IDFileContained')
;;
-- The rows already there are read until the first refresh.
INSERT INTO NameBlocksStale (TableName, Block) SELECT DISTINCT 'Files', IDFile >> 10 FROM Files
;;
INSERT INTO NameBlocksStale (TableName, Block)
    SELECT DISTINCT 'FilesContained', IDFileContained >> 10 FROM FilesContained
;;
