-- The links of words to files and to archive entries, the entries of the
-- archives and the file rows of a medium are written by the hundred
-- thousand in a scan. A
-- foreign key checks each written row on its own (a query per key of every
-- row, most of the server's work in such a scan); here the keys of all the
-- rows one statement wrote are checked in one query, under the same row
-- locks a foreign key takes (FOR KEY SHARE: a parent being deleted is waited
-- for, and one deleted meanwhile is reported), and the dependent rows of
-- the media, files, entries and words one statement deletes go in one
-- statement.
-- The relations stay what they were: a row naming a missing parent is
-- refused with the error a foreign key gives (SQLSTATE 23503), deleting a
-- parent deletes its dependent rows, and changing a key that rows name is
-- refused. 'db check' counts orphan rows of these relations as before.
-- As every writer of the catalogue does, these rely on READ COMMITTED.

-- After INSERT or UPDATE of a dependent table, per statement.
-- Arguments: the column naming the parent, the parent table, its key, the
-- name given in the error.
CREATE FUNCTION KeptKeys_Check() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path FROM CURRENT AS $$
DECLARE
    missing bigint;
    example text;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM NewRows) THEN
        RETURN NULL;
    END IF;
    -- Every distinct key named against the parent rows found and locked:
    -- the count reads the locking scan to its end, so each one is locked.
    EXECUTE format('SELECT (SELECT count(DISTINCT %1$I) FROM NewRows) - '
                   '(SELECT count(*) FROM (SELECT 1 FROM %2$I p WHERE p.%3$I IN '
                   '(SELECT %1$I FROM NewRows) FOR KEY SHARE OF p) AS l)',
                   TG_ARGV[0], TG_ARGV[1], TG_ARGV[2])
        INTO missing;
    IF missing > 0 THEN
        EXECUTE format('SELECT n.%1$I::text FROM NewRows n WHERE NOT EXISTS '
                       '(SELECT 1 FROM %2$I p WHERE p.%3$I = n.%1$I) ORDER BY 1 LIMIT 1',
                       TG_ARGV[0], TG_ARGV[1], TG_ARGV[2])
            INTO example;
        RAISE EXCEPTION 'insert or update on table "%" violates foreign key constraint "%"',
                        TG_TABLE_NAME, TG_ARGV[3]
            USING ERRCODE = 'foreign_key_violation',
                  DETAIL = format('Key (%s)=(%s) is not present in table "%s".',
                                  TG_ARGV[0], coalesce(example, '?'), TG_ARGV[1]);
    END IF;
    RETURN NULL;
END
$$
;;
-- After UPDATE of the column naming the parent, per row whose parent
-- changed (rows are written, not moved, so this is rare).
-- Arguments: as KeptKeys_Check.
CREATE FUNCTION KeptKeys_CheckRow() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path FROM CURRENT AS $$
DECLARE
    new_key text := to_jsonb(NEW) ->> TG_ARGV[0];
    found_key text;
BEGIN
    EXECUTE format('SELECT p.%2$I::text FROM %1$I p WHERE p.%2$I = CAST($1 AS bigint) '
                   'FOR KEY SHARE OF p', TG_ARGV[1], TG_ARGV[2])
        INTO found_key USING new_key;
    IF found_key IS NULL THEN
        RAISE EXCEPTION 'insert or update on table "%" violates foreign key constraint "%"',
                        TG_TABLE_NAME, TG_ARGV[3]
            USING ERRCODE = 'foreign_key_violation',
                  DETAIL = format('Key (%s)=(%s) is not present in table "%s".',
                                  TG_ARGV[0], new_key, TG_ARGV[1]);
    END IF;
    RETURN NULL;
END
$$
;;
-- After DELETE of a parent table, per statement: deletes the dependent
-- rows of every row the statement deleted.
-- Arguments: the dependent table, its column naming the parent, the key.
CREATE FUNCTION KeptKeys_Cascade() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path FROM CURRENT AS $$
BEGIN
    -- Most statements delete no row of a table that has dependents (a
    -- change of a medium deletes the entries of each changed file).
    IF EXISTS (SELECT 1 FROM OldRows) THEN
        EXECUTE format('DELETE FROM %1$I c WHERE c.%2$I IN (SELECT %3$I FROM OldRows)',
                       TG_ARGV[0], TG_ARGV[1], TG_ARGV[2]);
    END IF;
    RETURN NULL;
END
$$
;;
-- After UPDATE of a parent's key, per changed row: refused while rows name
-- the old key, as a foreign key without an update rule refuses it.
-- Arguments: the dependent table, its column naming the parent, the key,
-- the name given in the error.
CREATE FUNCTION KeptKeys_KeyChanged() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path FROM CURRENT AS $$
DECLARE
    old_key text := to_jsonb(OLD) ->> TG_ARGV[2];
    named boolean;
BEGIN
    EXECUTE format('SELECT EXISTS (SELECT 1 FROM %1$I c WHERE c.%2$I = CAST($1 AS bigint))',
                   TG_ARGV[0], TG_ARGV[1])
        INTO named USING old_key;
    IF named THEN
        RAISE EXCEPTION 'update or delete on table "%" violates foreign key constraint "%" on table "%"',
                        TG_TABLE_NAME, TG_ARGV[3], TG_ARGV[0]
            USING ERRCODE = 'foreign_key_violation',
                  DETAIL = format('Key (%s)=(%s) is still referenced from table "%s".',
                                  TG_ARGV[2], old_key, TG_ARGV[0]);
    END IF;
    RETURN NULL;
END
$$
;;
-- The foreign keys these replace, whatever their names.
DO $$
DECLARE
    k record;
BEGIN
    FOR k IN
        SELECT c.conname, c.conrelid::regclass AS child
        FROM pg_constraint c
        JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = ANY (c.conkey)
        WHERE c.contype = 'f' AND c.connamespace = to_regnamespace(current_schema())
          AND (c.conrelid, c.confrelid, a.attname) IN (
              ('wordsfileindex'::regclass, 'files'::regclass, 'idfile'),
              ('wordsfileindex'::regclass, 'words'::regclass, 'idword'),
              ('wordsfilecontainedindex'::regclass, 'filescontained'::regclass,
               'idfilecontained'),
              ('wordsfilecontainedindex'::regclass, 'words'::regclass, 'idword'),
              ('filescontained'::regclass, 'files'::regclass, 'idfile'),
              ('files'::regclass, 'media'::regclass, 'idmedia'))
    LOOP
        EXECUTE format('ALTER TABLE %s DROP CONSTRAINT %I', k.child, k.conname);
    END LOOP;
END
$$
;;
CREATE TRIGGER WordsFileIndex_File_Check AFTER INSERT ON WordsFileIndex
    REFERENCING NEW TABLE AS NewRows FOR EACH STATEMENT
    EXECUTE FUNCTION KeptKeys_Check('idfile', 'files', 'idfile', 'wordsfileindex_idfile_fkey')
;;
CREATE TRIGGER WordsFileIndex_Word_Check AFTER INSERT ON WordsFileIndex
    REFERENCING NEW TABLE AS NewRows FOR EACH STATEMENT
    EXECUTE FUNCTION KeptKeys_Check('idword', 'words', 'idword', 'wordsfileindex_idword_fkey')
;;
CREATE TRIGGER WordsFileContainedIndex_Entry_Check AFTER INSERT ON WordsFileContainedIndex
    REFERENCING NEW TABLE AS NewRows FOR EACH STATEMENT
    EXECUTE FUNCTION KeptKeys_Check('idfilecontained', 'filescontained', 'idfilecontained',
                                    'wordsfilecontainedindex_idfilecontained_fkey')
;;
CREATE TRIGGER WordsFileContainedIndex_Word_Check AFTER INSERT ON WordsFileContainedIndex
    REFERENCING NEW TABLE AS NewRows FOR EACH STATEMENT
    EXECUTE FUNCTION KeptKeys_Check('idword', 'words', 'idword',
                                    'wordsfilecontainedindex_idword_fkey')
;;
CREATE TRIGGER FilesContained_File_Check AFTER INSERT ON FilesContained
    REFERENCING NEW TABLE AS NewRows FOR EACH STATEMENT
    EXECUTE FUNCTION KeptKeys_Check('idfile', 'files', 'idfile', 'filescontained_idfile_fkey')
;;
-- The file rows of a medium.
CREATE TRIGGER Files_Medium_Check AFTER INSERT ON Files
    REFERENCING NEW TABLE AS NewRows FOR EACH STATEMENT
    EXECUTE FUNCTION KeptKeys_Check('idmedia', 'media', 'idmedia', 'files_idmedia_fkey')
;;
CREATE TRIGGER Files_Medium_Recheck AFTER UPDATE OF IDMedia ON Files FOR EACH ROW
    WHEN (OLD.IDMedia <> NEW.IDMedia)
    EXECUTE FUNCTION KeptKeys_CheckRow('idmedia', 'media', 'idmedia', 'files_idmedia_fkey')
;;
CREATE TRIGGER Media_Files_Delete AFTER DELETE ON Media
    REFERENCING OLD TABLE AS OldRows FOR EACH STATEMENT
    EXECUTE FUNCTION KeptKeys_Cascade('files', 'idmedia', 'idmedia')
;;
CREATE TRIGGER Media_Files_KeyChanged AFTER UPDATE OF IDMedia ON Media FOR EACH ROW
    WHEN (OLD.IDMedia <> NEW.IDMedia)
    EXECUTE FUNCTION KeptKeys_KeyChanged('files', 'idmedia', 'idmedia', 'files_idmedia_fkey')
;;
-- The column naming the parent changed (rows are written, not moved).
CREATE TRIGGER WordsFileIndex_File_Recheck AFTER UPDATE OF IDFile ON WordsFileIndex FOR EACH ROW
    WHEN (OLD.IDFile <> NEW.IDFile)
    EXECUTE FUNCTION KeptKeys_CheckRow('idfile', 'files', 'idfile', 'wordsfileindex_idfile_fkey')
;;
CREATE TRIGGER WordsFileIndex_Word_Recheck AFTER UPDATE OF IDWord ON WordsFileIndex FOR EACH ROW
    WHEN (OLD.IDWord <> NEW.IDWord)
    EXECUTE FUNCTION KeptKeys_CheckRow('idword', 'words', 'idword', 'wordsfileindex_idword_fkey')
;;
CREATE TRIGGER WordsFileContainedIndex_Entry_Recheck AFTER UPDATE OF IDFileContained ON WordsFileContainedIndex FOR EACH ROW
    WHEN (OLD.IDFileContained <> NEW.IDFileContained)
    EXECUTE FUNCTION KeptKeys_CheckRow('idfilecontained', 'filescontained', 'idfilecontained', 'wordsfilecontainedindex_idfilecontained_fkey')
;;
CREATE TRIGGER WordsFileContainedIndex_Word_Recheck AFTER UPDATE OF IDWord ON WordsFileContainedIndex FOR EACH ROW
    WHEN (OLD.IDWord <> NEW.IDWord)
    EXECUTE FUNCTION KeptKeys_CheckRow('idword', 'words', 'idword', 'wordsfilecontainedindex_idword_fkey')
;;
CREATE TRIGGER FilesContained_File_Recheck AFTER UPDATE OF IDFile ON FilesContained FOR EACH ROW
    WHEN (OLD.IDFile <> NEW.IDFile)
    EXECUTE FUNCTION KeptKeys_CheckRow('idfile', 'files', 'idfile', 'filescontained_idfile_fkey')
;;
-- The entries of deleted files go in the same step as the files' links, so
-- that deleting a medium deletes each table's rows in one statement (an
-- entry deleted row by row would call its table's trigger once per file).
CREATE TRIGGER Files_Links_Delete AFTER DELETE ON Files
    REFERENCING OLD TABLE AS OldRows FOR EACH STATEMENT
    EXECUTE FUNCTION KeptKeys_Cascade('wordsfileindex', 'idfile', 'idfile')
;;
CREATE TRIGGER Files_Entries_Delete AFTER DELETE ON Files
    REFERENCING OLD TABLE AS OldRows FOR EACH STATEMENT
    EXECUTE FUNCTION KeptKeys_Cascade('filescontained', 'idfile', 'idfile')
;;
CREATE TRIGGER FilesContained_Links_Delete AFTER DELETE ON FilesContained
    REFERENCING OLD TABLE AS OldRows FOR EACH STATEMENT
    EXECUTE FUNCTION KeptKeys_Cascade('wordsfilecontainedindex', 'idfilecontained',
                                      'idfilecontained')
;;
CREATE TRIGGER Words_FileLinks_Delete AFTER DELETE ON Words
    REFERENCING OLD TABLE AS OldRows FOR EACH STATEMENT
    EXECUTE FUNCTION KeptKeys_Cascade('wordsfileindex', 'idword', 'idword')
;;
CREATE TRIGGER Words_EntryLinks_Delete AFTER DELETE ON Words
    REFERENCING OLD TABLE AS OldRows FOR EACH STATEMENT
    EXECUTE FUNCTION KeptKeys_Cascade('wordsfilecontainedindex', 'idword', 'idword')
;;
CREATE TRIGGER Files_Links_KeyChanged AFTER UPDATE OF IDFile ON Files FOR EACH ROW
    WHEN (OLD.IDFile <> NEW.IDFile)
    EXECUTE FUNCTION KeptKeys_KeyChanged('wordsfileindex', 'idfile', 'idfile',
                                         'wordsfileindex_idfile_fkey')
;;
CREATE TRIGGER Files_Entries_KeyChanged AFTER UPDATE OF IDFile ON Files FOR EACH ROW
    WHEN (OLD.IDFile <> NEW.IDFile)
    EXECUTE FUNCTION KeptKeys_KeyChanged('filescontained', 'idfile', 'idfile',
                                         'filescontained_idfile_fkey')
;;
CREATE TRIGGER FilesContained_Links_KeyChanged AFTER UPDATE OF IDFileContained
    ON FilesContained FOR EACH ROW
    WHEN (OLD.IDFileContained <> NEW.IDFileContained)
    EXECUTE FUNCTION KeptKeys_KeyChanged('wordsfilecontainedindex', 'idfilecontained',
                                         'idfilecontained',
                                         'wordsfilecontainedindex_idfilecontained_fkey')
;;
CREATE TRIGGER Words_FileLinks_KeyChanged AFTER UPDATE OF IDWord ON Words FOR EACH ROW
    WHEN (OLD.IDWord <> NEW.IDWord)
    EXECUTE FUNCTION KeptKeys_KeyChanged('wordsfileindex', 'idword', 'idword',
                                         'wordsfileindex_idword_fkey')
;;
CREATE TRIGGER Words_EntryLinks_KeyChanged AFTER UPDATE OF IDWord ON Words FOR EACH ROW
    WHEN (OLD.IDWord <> NEW.IDWord)
    EXECUTE FUNCTION KeptKeys_KeyChanged('wordsfilecontainedindex', 'idword', 'idword',
                                         'wordsfilecontainedindex_idword_fkey')
;;
