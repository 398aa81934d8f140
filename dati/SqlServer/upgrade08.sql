-- What a medium's scans keep beside its files: whether its last scan
-- finished (a scan stopped or killed leaves it incomplete until a scan of
-- it ends), and the exclude rules given for it, which its updates follow
-- again. A medium catalogued before this script has no row: it counts as
-- complete and follows the global rules alone.

CREATE TABLE MediaScanState (
    IDMedia INTEGER PRIMARY KEY REFERENCES Media (IDMedia) ON DELETE CASCADE,
    Incomplete SMALLINT NOT NULL DEFAULT 0,
    GlobalExcludes SMALLINT NOT NULL DEFAULT 1,
    ExcludesIgnoreCase SMALLINT NOT NULL DEFAULT 0
)
;;
CREATE TABLE MediaExcludeRules (
    IDMedia INTEGER NOT NULL REFERENCES Media (IDMedia) ON DELETE CASCADE,
    Position INTEGER NOT NULL,
    Rule TEXT COLLATE "C" NOT NULL,
    PRIMARY KEY (IDMedia, Position)
)
;;
