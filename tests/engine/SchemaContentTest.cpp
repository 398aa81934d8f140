// What the upgrade scripts build, read back from each engine's own
// metadata: every table and column of the catalogue, the column kinds,
// the indexes the catalogue statements rely on, and the cascades.
#include "engine/Database.h"
#include "engine/SchemaUpgrade.h"

#include "SchemaTestSupport.h"

#include <QMap>
#include <QRegularExpression>

#include <functional>
#include <thread>

using namespace QuorvaneSDK;

namespace {

// Lowercases and sorts a list, so expected names compare equal to the inspector's lists whatever
// case and order they are written in here.
QStringList lowerSorted(QStringList names) {
    for (QString& n : names)
        n = n.toLower();
    names.sort();
    return names;
}

// Both MP3 tag tables share these columns, and each table adds its own reference column to them.
const QStringList kMp3Columns{"Title",    "Artist",      "Album",         "Year",      "Comment",
                              "Genre",    "MPEGVersion", "Layer",         "BitRate",   "SampleRate",
                              "Padding",  "ChannelMode", "ModeExtension", "Copyright", "Original",
                              "Emphasis", "FrameLength", "TotalFrames",   "PlayTime",  "IDMP3Tag"};

// The map is built once, on the first call, and maps each table to its full column list. Tables
// that are not in the map are not checked by EveryTableHasExactlyItsColumns.
const QMap<QString, QStringList>& expectedTables() {
    static const QMap<QString, QStringList> tables{
        {"Media",
         {"IDMedia", "MediaName", "MediaSerialNumber", "MediaisNetwork", "MediaEan13", "MediaSize",
          "MediaUsedSpace", "MediaFreeSpace", "MediaType", "MediaPartitionType", "MediaDescription",
          "MediaGroup"}},
        {"Files",
         {"IDFile", "IDMedia", "FolderName", "FileName", "FileExtension", "FileSize",
          "FileDateCreated", "FileDateAccessed", "FileDateModified", "FileProperties",
          "FileDescription", "OptionalDescription", "Flag", "FileEan13"}},
        {"FilesContained",
         {"IDFileContained", "IDFile", "FileName", "FileExtension", "FilePath",
          "FileCompressedSize", "FileCompressionRatio", "FileDateLastModified", "FileProperties",
          "Comment", "FileSize", "FileDateCreated", "FileDateAccessed", "CompressorType",
          "OptionalDescription", "Flag"}},
        {"Mp3TagsFile", kMp3Columns + QStringList{"IDFile"}},
        {"Mp3TagsFileContained", kMp3Columns + QStringList{"IDFileContained"}},
        {"PreviewFile", {"IDFile", "PreviewText", "PreviewBinary", "Type"}},
        {"PreviewFileContained", {"IDFileContained", "PreviewText", "PreviewBinary", "Type"}},
        {"Words", {"IDWord", "Word"}},
        {"WordsFileIndex", {"IDIndex", "IDWord", "IDFile"}},
        {"WordsFileContainedIndex", {"IDIndex", "IDWord", "IDFileContained"}},
        {"Istanze", {"ID", "Identita"}},
        {"t3", {"ID", "t3_1", "t3_3", "t3_4"}},
        {"SharedChecksums", {"Checksum"}},
    };
    return tables;
}

class SchemaContentTest : public QuorvaneTest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        catalogue = std::make_unique<QuorvaneTest::SchemaInspector>(engineDatabase());
        // Every test starts from a database that the full upgrade has just built. A failure stops
        // the test and names the script and the error.
        const SchemaUpgrade::Outcome outcome = SchemaUpgrade(db()).run();
        ASSERT_TRUE(outcome.ok()) << outcome.failedScript.toStdString() << ": "
                                  << outcome.error.toStdString();
    }
    void TearDown() override {
        // The inspector is destroyed before the base TearDown takes the database down.
        catalogue.reset();
        EngineTest::TearDown();
    }
    bool sqlite() const { return !isPostgres(); }
    // The ASSERT returns only from exec(), so a caller goes on after a failed statement with the
    // failure already recorded.
    void exec(const QString& sql) {
        const ErrorObject e = db().execute_Sql(sql, "QuorvaneTest.Schema");
        ASSERT_FALSE(e.isError()) << sql.toStdString() << ": " << e.Description.toStdString();
    }

    std::unique_ptr<QuorvaneTest::SchemaInspector> catalogue;
};

TEST_P(SchemaContentTest, EveryTableHasExactlyItsColumns) {
    // The whole column set is compared, so an extra column fails the test just as a missing one
    // does.
    for (auto it = expectedTables().begin(); it != expectedTables().end(); ++it)
        EXPECT_EQ(catalogue->columns(it.key()), lowerSorted(it.value())) << it.key().toStdString();
}

TEST_P(SchemaContentTest, ColumnKinds) {
    // These are the type names as each engine's metadata reports them; dates and binary data are
    // the types that differ between the engines.
    const QString int64 = "bigint";
    const QString date = sqlite() ? "text" : "timestamp without time zone";
    const QString small = "smallint";
    const QString real = "double precision";
    const QString binary = sqlite() ? "blob" : "bytea";
    const struct {
        const char* table;
        const char* column;
        QString type;
    } cases[] = {
        {"Media", "MediaSize", int64},
        {"Media", "MediaUsedSpace", int64},
        {"Media", "MediaFreeSpace", int64},
        {"Media", "MediaisNetwork", small},
        {"Files", "FileSize", int64},
        {"Files", "FileDateCreated", date},
        {"Files", "FileDateAccessed", date},
        {"Files", "FileDateModified", date},
        {"Files", "Flag", small},
        {"FilesContained", "FileSize", int64},
        {"FilesContained", "FileCompressedSize", int64},
        {"FilesContained", "FileCompressionRatio", real},
        {"FilesContained", "FileDateLastModified", date},
        {"FilesContained", "Flag", small},
        {"Mp3TagsFile", "Copyright", small},
        {"Mp3TagsFile", "Original", small},
        {"Mp3TagsFile", "Padding", small},
        {"Mp3TagsFile", "FrameLength", small},
        {"Mp3TagsFile", "TotalFrames", "integer"},
        {"Mp3TagsFile", "PlayTime", real},
        {"Mp3TagsFileContained", "PlayTime", real},
        {"PreviewFile", "PreviewBinary", binary},
        {"PreviewFile", "PreviewText", "text"},
        {"PreviewFileContained", "PreviewBinary", binary},
        {"t3", "t3_1", date},
        {"t3", "t3_4", "integer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(catalogue->columnType(c.table, c.column), c.type) << c.table << "." << c.column;

    const struct {
        const char* table;
        const char* key;
    } keys[] = {{"Media", "IDMedia"},
                {"Files", "IDFile"},
                {"FilesContained", "IDFileContained"},
                {"Mp3TagsFile", "IDMP3Tag"},
                {"Mp3TagsFileContained", "IDMP3Tag"},
                {"Words", "IDWord"},
                {"WordsFileIndex", "IDIndex"},
                {"WordsFileContainedIndex", "IDIndex"},
                {"Istanze", "ID"},
                {"t3", "ID"}};
    // These key columns must be filled by the engine, since inserts elsewhere leave them out.
    for (const auto& k : keys)
        EXPECT_TRUE(catalogue->isGeneratedKey(k.table, k.key)) << k.table << "." << k.key;
}

TEST_P(SchemaContentTest, TextSortsAndFoldsAsOnSqlite) {
    if (!sqlite()) {
        // Binary order whatever the server's locale.
        for (const char* column : {"FileName", "FolderName", "FileExtension"})
            EXPECT_EQ(catalogue->columnCollation("Files", column), "C") << column;
        EXPECT_EQ(catalogue->columnCollation("Words", "Word"), "C");
        EXPECT_EQ(catalogue->columnCollation("Media", "MediaName"), "C");
    }
    // There are three lower-case and three upper-case letters; two of them are non-ASCII letters
    // written as UTF-8 bytes.
    for (const char* name : {"b", "B", "\xc3\xa4", "a", "A", "\xc3\x84"})
        exec(QString("INSERT INTO Media (MediaName) VALUES ('%1')").arg(QString::fromUtf8(name)));
    const std::optional<Recordset> rs =
        db().get_Recordset("SELECT MediaName FROM Media ORDER BY MediaName", "QuorvaneTest.Schema");
    ASSERT_TRUE(rs);
    QStringList order;
    for (const QVariantList& row : rs->rows())
        order << row.first().toString();
    // Byte order of the UTF-8 text, as SQLite sorts.
    EXPECT_EQ(order, (QStringList{"A", "B", "a", "b", QString::fromUtf8("\xc3\x84"),
                                  QString::fromUtf8("\xc3\xa4")}));
    // lower() folds ASCII letters only, as SQLite's does.
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM Media WHERE lower(MediaName) = 'a'"), 2);
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM Media WHERE lower(MediaName) = MediaName"),
              4);
}

TEST_P(SchemaContentTest, WordsAreUniqueWithoutRegardToCase) {
    exec("INSERT INTO Words (Word) VALUES ('Quorvane')");
    // This name differs from the stored word only in the case of ASCII letters, and it is refused;
    // one row stays.
    const ErrorObject e =
        db().execute_Sql("INSERT INTO Words (Word) VALUES ('QUORVANE')", "QuorvaneTest.Schema");
    EXPECT_TRUE(e.isError());
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM Words"), 1);
}

TEST_P(SchemaContentTest, IndexesTheCatalogueStatementsNeed) {
    const QStringList have = catalogue->indexes();
    for (const char* name :
         {"media_serialnumber", "media_name", "files_media_folder_name", "filescontained_file",
          "mp3tagsfile_file", "mp3tagsfilecontained_file", "previewfile_file_type",
          "previewfilecontained_file_type", "words_word_lower", "wordsfileindex_file_word",
          "wordsfileindex_word", "wordsfilecontainedindex_file_word",
          "wordsfilecontainedindex_word", "t3_script", "filechecksums_checksum", "files_size_name"})
        EXPECT_TRUE(have.contains(name)) << name;

    // The per-file statements of the catalogue find their rows through an
    // index, never by reading a whole table.
    const char* statements[] = {
        "SELECT IDMedia FROM Media WHERE MediaSerialNumber = 'x'",
        "SELECT IDMedia FROM Media WHERE MediaName = 'x'",
        "SELECT IDFile FROM Files WHERE IDMedia = 1 AND FolderName = 'x' AND FileName = 'y'",
        "SELECT IDFile FROM Files WHERE IDMedia = 1 AND FolderName = 'x'",
        "SELECT count(FileSize) FROM Files WHERE IDMedia = 1",
        "SELECT count(IDFile) FROM FilesContained WHERE IDFile = 1",
        "SELECT * FROM Mp3TagsFile WHERE IDFile = 1",
        "SELECT * FROM Mp3TagsFileContained WHERE IDFileContained = 1",
        "SELECT PreviewText FROM PreviewFile WHERE IDFile = 1 AND Type = 1",
        "SELECT PreviewText FROM PreviewFileContained WHERE IDFileContained = 1 AND Type = 1",
        "SELECT IDWord FROM Words WHERE lower(Word) = 'x'",
        "SELECT IDIndex FROM WordsFileIndex WHERE IDWord = 1 AND IDFile = 2",
        "SELECT IDIndex FROM WordsFileIndex WHERE IDWord = 1",
        "SELECT IDIndex FROM WordsFileContainedIndex WHERE IDWord = 1 AND IDFileContained = 2",
        "SELECT IDIndex FROM WordsFileContainedIndex WHERE IDWord = 1",
        "SELECT ID FROM t3 WHERE t3_3 = 'upgrade01.sql' AND t3_4 = 0",
        "SELECT IDFile FROM FileChecksums WHERE Checksum = 'x'",
        "SELECT IDFile FROM Files WHERE FileSize = 1 AND FileName = 'x'",
    };
    for (const char* sql : statements) {
        // The plan lines are joined with " | ", so each line after the first follows that
        // separator. A plan containing "<failed" counts as an error.
        const QString plan = catalogue->queryPlan(sql).join(" | ");
        EXPECT_FALSE(plan.contains("<failed")) << sql << ": " << plan.toStdString();
        if (sqlite())
            EXPECT_FALSE(QRegularExpression("(^|\\| )SCAN ").match(plan).hasMatch())
                << sql << ": " << plan.toStdString();
        else
            EXPECT_FALSE(plan.contains("Seq Scan")) << sql << ": " << plan.toStdString();
    }
}

TEST_P(SchemaContentTest, EveryRelationCascades) {
    const QString cascade = "cascade";
    // Each entry is written as child table and column, then parent table and column, then the
    // delete rule, all lowercased. There are 15 relations in all.
    const QStringList expected = lowerSorted({
        "Files.IDMedia->Media.IDMedia:" + cascade,
        "MediaIdentity.IDMedia->Media.IDMedia:" + cascade,
        "MediaScanState.IDMedia->Media.IDMedia:" + cascade,
        "MediaExcludeRules.IDMedia->Media.IDMedia:" + cascade,
        "MediaTotals.IDMedia->Media.IDMedia:" + cascade,
        "FileChecksums.IDFile->Files.IDFile:" + cascade,
        "FilesContained.IDFile->Files.IDFile:" + cascade,
        "Mp3TagsFile.IDFile->Files.IDFile:" + cascade,
        "Mp3TagsFileContained.IDFileContained->FilesContained.IDFileContained:" + cascade,
        "PreviewFile.IDFile->Files.IDFile:" + cascade,
        "PreviewFileContained.IDFileContained->FilesContained.IDFileContained:" + cascade,
        "WordsFileIndex.IDFile->Files.IDFile:" + cascade,
        "WordsFileIndex.IDWord->Words.IDWord:" + cascade,
        "WordsFileContainedIndex.IDFileContained->FilesContained.IDFileContained:" + cascade,
        "WordsFileContainedIndex.IDWord->Words.IDWord:" + cascade,
    });
    // The server keeps the relations written in bulk with statement
    // triggers instead of foreign keys; the rules are the same.
    const QStringList kept = catalogue->keptRelations();
    // Foreign keys and trigger-kept relations together must give exactly this list, so each
    // relation is enforced in one way and only one.
    EXPECT_EQ(lowerSorted(catalogue->foreignKeys() + kept), expected);
    if (!sqlite()) {
        EXPECT_EQ(kept, lowerSorted({
                            "Files.IDMedia->Media.IDMedia:" + cascade,
                            "FilesContained.IDFile->Files.IDFile:" + cascade,
                            "WordsFileIndex.IDFile->Files.IDFile:" + cascade,
                            "WordsFileIndex.IDWord->Words.IDWord:" + cascade,
                            "WordsFileContainedIndex.IDFileContained->"
                            "FilesContained.IDFileContained:" +
                                cascade,
                            "WordsFileContainedIndex.IDWord->Words.IDWord:" + cascade,
                        }));
    }
}

// One medium with a file, an archive entry and every kind of dependent row.
void fillMedium(const std::function<void(const QString&)>& exec, int media, int file, int contained,
                int word) {
    // Keys are given explicitly so that tests can name them. The sizes, written as quoted text,
    // exceed 32 bits and are checked as numbers afterwards.
    exec(QString("INSERT INTO Media (IDMedia, MediaName, MediaSize) VALUES (%1, 'disc%1', "
                 "'6000000000000')")
             .arg(media));
    exec(QString("INSERT INTO Files (IDFile, IDMedia, FolderName, FileName, FileSize) VALUES "
                 "(%1, %2, '/a/', 'f.zip', '5000000000')")
             .arg(file)
             .arg(media));
    exec(QString("INSERT INTO FilesContained (IDFileContained, IDFile, FileName) VALUES (%1, %2, "
                 "'x.mp3')")
             .arg(contained)
             .arg(file));
    exec(QString("INSERT INTO Mp3TagsFile (IDFile, Title) VALUES (%1, 't')").arg(file));
    exec(QString("INSERT INTO Mp3TagsFileContained (IDFileContained, Title) VALUES (%1, 't')")
             .arg(contained));
    exec(QString("INSERT INTO PreviewFile (IDFile, PreviewText, Type) VALUES (%1, 'p', 1)")
             .arg(file));
    exec(QString("INSERT INTO PreviewFileContained (IDFileContained, PreviewText, Type) VALUES "
                 "(%1, 'p', 1)")
             .arg(contained));
    exec(QString("INSERT INTO Words (IDWord, Word) VALUES (%1, 'w%1')").arg(word));
    exec(
        QString("INSERT INTO WordsFileIndex (IDWord, IDFile) VALUES (%1, %2)").arg(word).arg(file));
    exec(QString("INSERT INTO WordsFileContainedIndex (IDWord, IDFileContained) VALUES (%1, %2)")
             .arg(word)
             .arg(contained));
}

TEST_P(SchemaContentTest, DeletingAMediumRemovesEverythingThatHangsOnIt) {
    // Adapts the fixture's exec() to the std::function that fillMedium expects.
    const auto run = [this](const QString& sql) { exec(sql); };
    fillMedium(run, 1, 10, 100, 1000);
    fillMedium(run, 2, 20, 200, 2000);
    EXPECT_EQ(catalogue->scalar("SELECT FileSize FROM Files WHERE IDFile = 10"), 5000000000LL);
    EXPECT_EQ(catalogue->scalar("SELECT MediaSize FROM Media WHERE IDMedia = 1"), 6000000000000LL);

    exec("delete from Media where IDMedia = 1");

    const struct {
        const char* table;
        const char* key;
        int first, second;
    } dependents[] = {{"Files", "IDFile", 10, 20},
                      {"FilesContained", "IDFileContained", 100, 200},
                      {"Mp3TagsFile", "IDFile", 10, 20},
                      {"Mp3TagsFileContained", "IDFileContained", 100, 200},
                      {"PreviewFile", "IDFile", 10, 20},
                      {"PreviewFileContained", "IDFileContained", 100, 200},
                      {"WordsFileIndex", "IDFile", 10, 20},
                      {"WordsFileContainedIndex", "IDFileContained", 100, 200}};
    // For each dependent table, medium 1's row must be gone and medium 2's row must remain, so the
    // cascade stays within the deleted medium.
    for (const auto& d : dependents) {
        EXPECT_EQ(
            catalogue->scalar(
                QString("SELECT count(*) FROM %1 WHERE %2 = %3").arg(d.table, d.key).arg(d.first)),
            0)
            << d.table << " kept rows of the deleted medium";
        EXPECT_EQ(
            catalogue->scalar(
                QString("SELECT count(*) FROM %1 WHERE %2 = %3").arg(d.table, d.key).arg(d.second)),
            1)
            << d.table << " lost rows of the other medium";
    }
    // The vocabulary stays: words are shared between media.
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM Words"), 2);
}

TEST_P(SchemaContentTest, DeletingAFileOrAWordRemovesItsLinks) {
    const auto run = [this](const QString& sql) { exec(sql); };
    fillMedium(run, 1, 10, 100, 1000);
    // Deleting the archive entry takes its tags, preview and word links with it, while the tags of
    // the file that contains it stay.
    exec("delete from FilesContained where IDFileContained = 100");
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM Mp3TagsFileContained"), 0);
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM PreviewFileContained"), 0);
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM WordsFileContainedIndex"), 0);
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM Mp3TagsFile"), 1);
    exec("delete from Words where IDWord = 1000");
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM WordsFileIndex"), 0);
    // Deleting the file removes its own tags and preview, but the medium above it stays.
    exec("delete from Files where IDFile = 10");
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM Mp3TagsFile"), 0);
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM PreviewFile"), 0);
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM Media"), 1);
}

TEST_P(SchemaContentTest, RowsOfAMissingParentAreRefused) {
    const auto run = [this](const QString& sql) { exec(sql); };
    fillMedium(run, 1, 10, 100, 1000);
    // Each statement names one missing parent, alone or among good rows:
    // nothing of it is stored.
    const struct {
        const char* sql;
        const char* table;
        // The expected text is a constraint name for the plain foreign key, and the failing key
        // for relations that triggers keep.
        const char* named; // in the server's error
    } cases[] = {
        {"INSERT INTO Files (IDMedia, FolderName, FileName) VALUES (999, '/', 'orphan')", "Files",
         "files_idmedia_fkey"},
        {"INSERT INTO FilesContained (IDFile, FileName) VALUES (10, 'a'), (999, 'b')",
         "FilesContained", "Key (idfile)=(999)"},
        {"INSERT INTO WordsFileIndex (IDWord, IDFile) VALUES (1000, 999)", "WordsFileIndex",
         "Key (idfile)=(999)"},
        {"INSERT INTO WordsFileIndex (IDWord, IDFile) SELECT w, 10 FROM (VALUES (999), (998)) "
         "AS v(w)",
         "WordsFileIndex", "Key (idword)=(998)"},
        {"INSERT INTO WordsFileContainedIndex (IDWord, IDFileContained) VALUES (1000, 999)",
         "WordsFileContainedIndex", "Key (idfilecontained)=(999)"},
        {"INSERT INTO WordsFileContainedIndex (IDWord, IDFileContained) VALUES (999, 100)",
         "WordsFileContainedIndex", "Key (idword)=(999)"},
        {"UPDATE Files SET IDMedia = 999", "Files", "Key (idmedia)=(999)"},
        {"UPDATE WordsFileIndex SET IDFile = 999", "WordsFileIndex", "Key (idfile)=(999)"},
        {"UPDATE WordsFileContainedIndex SET IDWord = 999", "WordsFileContainedIndex",
         "Key (idword)=(999)"},
    };
    for (const auto& c : cases) {
        const QString count = QString("SELECT count(*) FROM %1").arg(c.table);
        const qint64 before = catalogue->scalar(count);
        const ErrorObject e = db().execute_Sql(c.sql, "QuorvaneTest.Schema");
        EXPECT_TRUE(e.isError()) << c.sql;
        if (!sqlite()) {
            // 23503 is the SQLSTATE for a foreign key violation, which the triggers report as
            // well.
            EXPECT_EQ(e.Number, Database::sqlStateToNumber("23503")) << c.sql;
            EXPECT_TRUE(e.Description.contains("foreign key constraint"))
                << e.Description.toStdString();
            EXPECT_TRUE(e.Description.contains(c.named)) << e.Description.toStdString();
        }
        // The row count of the table is unchanged, so a refused statement stores nothing.
        EXPECT_EQ(catalogue->scalar(count), before) << c.sql;
    }
    // The UPDATE cases above left the existing links alone.
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM WordsFileIndex WHERE IDFile = 10"), 1);
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM WordsFileContainedIndex WHERE IDWord = 1000"),
              1);
}

TEST_P(SchemaContentTest, DeletingTheFilesOfAFolderRemovesTheirLinksAndEntriesOnly) {
    const auto run = [this](const QString& sql) { exec(sql); };
    fillMedium(run, 1, 10, 100, 1000);
    exec("INSERT INTO Files (IDFile, IDMedia, FolderName, FileName) VALUES (11, 1, '/a/', 'g'), "
         "(12, 1, '/b/', 'h')");
    exec("INSERT INTO FilesContained (IDFileContained, IDFile, FileName) VALUES (101, 11, 'y'), "
         "(102, 12, 'z')");
    exec("INSERT INTO WordsFileIndex (IDWord, IDFile) VALUES (1000, 11), (1000, 12)");
    exec("INSERT INTO WordsFileContainedIndex (IDWord, IDFileContained) VALUES (1000, 101), "
         "(1000, 102)");

    // This deletes files 10 and 11, both in '/a/', together with everything that names them; file
    // 12 in '/b/' and its entry and links stay.
    exec("DELETE FROM Files WHERE FolderName = '/a/'");

    const struct {
        const char* sql;
        qint64 rows;
    } left[] = {
        {"SELECT count(*) FROM Files", 1},
        {"SELECT count(*) FROM FilesContained WHERE IDFileContained = 102", 1},
        {"SELECT count(*) FROM FilesContained", 1},
        {"SELECT count(*) FROM WordsFileIndex WHERE IDFile = 12", 1},
        {"SELECT count(*) FROM WordsFileIndex", 1},
        {"SELECT count(*) FROM WordsFileContainedIndex WHERE IDFileContained = 102", 1},
        {"SELECT count(*) FROM WordsFileContainedIndex", 1},
        {"SELECT count(*) FROM Mp3TagsFileContained", 0},
        {"SELECT count(*) FROM PreviewFileContained", 0},
        {"SELECT count(*) FROM Words", 1},
    };
    for (const auto& l : left)
        EXPECT_EQ(catalogue->scalar(l.sql), l.rows) << l.sql;
}

TEST_P(SchemaContentTest, ChangingAKeyThatRowsNameIsRefused) {
    const auto run = [this](const QString& sql) { exec(sql); };
    fillMedium(run, 1, 10, 100, 1000);
    exec("INSERT INTO Words (IDWord, Word) VALUES (1001, 'free')");
    // Every one of these keys is named by rows of another table, and the change is refused rather
    // than passed on to those rows.
    for (const char* sql : {"UPDATE Media SET IDMedia = 2 WHERE IDMedia = 1",
                            "UPDATE Files SET IDFile = 11 WHERE IDFile = 10",
                            "UPDATE FilesContained SET IDFileContained = 101",
                            "UPDATE Words SET IDWord = 1002 WHERE IDWord = 1000"}) {
        const ErrorObject e = db().execute_Sql(sql, "QuorvaneTest.Schema");
        EXPECT_TRUE(e.isError()) << sql;
        if (!sqlite()) {
            EXPECT_EQ(e.Number, Database::sqlStateToNumber("23503")) << sql;
        }
    }
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM Files WHERE IDFile = 10"), 1);
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM FilesContained WHERE IDFileContained = 100"),
              1);
    // A key nothing names may change.
    exec("UPDATE Words SET IDWord = 1002 WHERE IDWord = 1001");
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM Words WHERE IDWord = 1002"), 1);
}

// Two sessions: one deletes a parent while the other writes rows naming it.
// Whichever comes first, the other waits for it, and no row is left
// without its parent nor lost.
TEST_P(SchemaContentTest, ConcurrentDeleteOfAParentLeavesNoOrphans) {
    if (sqlite())
        GTEST_SKIP() << "one writer at a time on SQLite";
    const struct {
        const char* parentDelete;
        const char* childInsert;
        const char* children; // the rows naming the deleted parent
    } cases[] = {
        {"DELETE FROM Files WHERE IDFile = 10",
         "INSERT INTO WordsFileIndex (IDWord, IDFile) VALUES (1001, 10), (1001, 20)",
         "SELECT count(*) FROM WordsFileIndex WHERE IDFile = 10"},
        {"DELETE FROM Words WHERE IDWord = 1001",
         "INSERT INTO WordsFileIndex (IDWord, IDFile) VALUES (1001, 10), (1001, 20)",
         "SELECT count(*) FROM WordsFileIndex WHERE IDWord = 1001"},
        {"DELETE FROM FilesContained WHERE IDFileContained = 100",
         "INSERT INTO WordsFileContainedIndex (IDWord, IDFileContained) VALUES (1001, 100)",
         "SELECT count(*) FROM WordsFileContainedIndex WHERE IDFileContained = 100"},
        {"DELETE FROM Files WHERE IDFile = 10",
         "INSERT INTO FilesContained (IDFile, FileName) VALUES (10, 'late')",
         "SELECT count(*) FROM FilesContained WHERE IDFile = 10"},
        {"DELETE FROM Media WHERE IDMedia = 1",
         "INSERT INTO Files (IDMedia, FolderName, FileName) VALUES (1, '/', 'late'), (2, '/', "
         "'late')",
         "SELECT count(*) FROM Files WHERE IDMedia = 1"},
    };
    // This session's (the statistics views would answer from a copy
    // taken when its transaction began).
    const auto waiting = [this] {
        // This counts ungranted locks held by sessions that this backend blocks, and pg_locks is
        // read live.
        return catalogue->scalar("SELECT count(*) FROM pg_locks l WHERE NOT l.granted AND "
                                 "pg_backend_pid() = ANY (pg_blocking_pids(l.pid))") > 0;
    };
    // Both orders are tried: the parent delete holding the transaction first, and the child insert
    // holding it first.
    for (const bool deleteFirst : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.parentDelete) + (deleteFirst ? ", delete first" : ""));
            // Deleting all media cascades to the files and entries below them. Together with the
            // word delete, this gives every case the same starting data.
            exec("DELETE FROM Media");
            exec("DELETE FROM Words");
            const auto run = [this](const QString& sql) { exec(sql); };
            fillMedium(run, 1, 10, 100, 1000);
            fillMedium(run, 2, 20, 200, 2000);
            exec("INSERT INTO Words (IDWord, Word) VALUES (1001, 'shared')");

            // This session does the first step in an open transaction, the
            // other session's step waits for it, then this one commits.
            ASSERT_TRUE(db().beginBatch());
            const ErrorObject first = db().execute_Sql(deleteFirst ? c.parentDelete : c.childInsert,
                                                       "QuorvaneTest.Schema");
            EXPECT_FALSE(first.isError()) << first.Description.toStdString();
            ErrorObject second;
            // The thread has its own Database and connection. second is read only after join().
            std::thread other([&] {
                QuorvaneSDK::Database session;
                engineDatabase().connectAnother(session);
                second = session.execute_Sql(deleteFirst ? c.childInsert : c.parentDelete,
                                             "QuorvaneTest.Schema");
                session.closeConnection();
            });
            // The commit waits until the other session is actually blocked; committing any earlier
            // would let the two steps run one after the other without ever meeting.
            const bool waited = QuorvaneTest::waitUntil(waiting);
            EXPECT_TRUE(db().commitBatch());
            other.join();
            EXPECT_TRUE(waited);

            // A parent deleted first refuses the rows; rows written first are
            // deleted with their parent.
            EXPECT_EQ(second.isError(), deleteFirst) << second.Description.toStdString();
            if (deleteFirst) {
                EXPECT_EQ(second.Number, Database::sqlStateToNumber("23503"))
                    << second.Description.toStdString();
            }
            EXPECT_EQ(catalogue->scalar(c.children), 0);
            // All four relations are checked for rows without a parent, not only the one the case
            // touches.
            for (const char* orphans :
                 {"SELECT count(*) FROM WordsFileIndex l WHERE NOT EXISTS (SELECT 1 FROM Files f "
                  "WHERE f.IDFile = l.IDFile) OR NOT EXISTS (SELECT 1 FROM Words w WHERE "
                  "w.IDWord = l.IDWord)",
                  "SELECT count(*) FROM WordsFileContainedIndex l WHERE NOT EXISTS (SELECT 1 FROM "
                  "FilesContained f WHERE f.IDFileContained = l.IDFileContained) OR NOT EXISTS "
                  "(SELECT 1 FROM Words w WHERE w.IDWord = l.IDWord)",
                  "SELECT count(*) FROM FilesContained c WHERE NOT EXISTS (SELECT 1 FROM Files f "
                  "WHERE f.IDFile = c.IDFile)",
                  "SELECT count(*) FROM Files f WHERE NOT EXISTS (SELECT 1 FROM Media m WHERE "
                  "m.IDMedia = f.IDMedia)"})
                EXPECT_EQ(catalogue->scalar(orphans), 0) << orphans;
            // The other medium's rows are untouched.
            EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM WordsFileIndex WHERE IDWord = 2000"),
                      1);
        }
    }
}

TEST_P(SchemaContentTest, TheUpgradeKeepsTheRelationsOfAnOlderServerCatalogue) {
    if (sqlite())
        GTEST_SKIP() << "the SQLite catalogue keeps its foreign keys";
    // The catalogue as it was before: foreign keys, no triggers.
    for (const char* f :
         {"KeptKeys_Check", "KeptKeys_CheckRow", "KeptKeys_Cascade", "KeptKeys_KeyChanged"})
        exec(QString("DROP FUNCTION %1 CASCADE").arg(f));
    exec("ALTER TABLE Files ADD FOREIGN KEY (IDMedia) REFERENCES Media (IDMedia) "
         "ON DELETE CASCADE");
    exec("ALTER TABLE FilesContained ADD FOREIGN KEY (IDFile) REFERENCES Files (IDFile) "
         "ON DELETE CASCADE");
    for (const char* t : {"WordsFileIndex", "WordsFileContainedIndex"})
        exec(QString("ALTER TABLE %1 ADD FOREIGN KEY (IDWord) REFERENCES Words (IDWord) "
                     "ON DELETE CASCADE")
                 .arg(t));
    exec("ALTER TABLE WordsFileIndex ADD FOREIGN KEY (IDFile) REFERENCES Files (IDFile) "
         "ON DELETE CASCADE");
    exec("ALTER TABLE WordsFileContainedIndex ADD FOREIGN KEY (IDFileContained) REFERENCES "
         "FilesContained (IDFileContained) ON DELETE CASCADE");
    // Removing the row that records upgrade15.sql makes run() apply that script again, as the
    // applied list below shows.
    exec("DELETE FROM t3 WHERE t3_3 = 'upgrade15.sql'");
    // The precondition for the test is that no relation is kept by triggers.
    ASSERT_TRUE(catalogue->keptRelations().isEmpty());
    const auto run = [this](const QString& sql) { exec(sql); };
    fillMedium(run, 1, 10, 100, 1000);
    fillMedium(run, 2, 20, 200, 2000);

    const SchemaUpgrade::Outcome upgraded = SchemaUpgrade(db()).run();
    ASSERT_TRUE(upgraded.ok()) << upgraded.error.toStdString();
    EXPECT_EQ(upgraded.applied, QStringList{"upgrade15.sql"});
    // Six kept relations plus nine foreign keys make the 15 relations listed in
    // EveryRelationCascades.
    EXPECT_EQ(catalogue->keptRelations().size(), 6);
    EXPECT_EQ(catalogue->foreignKeys().size(), 9);
    // The upgrade keeps the existing rows: two links per table, one for each medium.
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM WordsFileIndex"), 2);
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM WordsFileContainedIndex"), 2);
    EXPECT_TRUE(db().execute_Sql("INSERT INTO WordsFileIndex (IDWord, IDFile) VALUES (1000, 999)",
                                 "QuorvaneTest.Schema")
                    .isError());
    // With the upgraded catalogue, deleting medium 1 still cascades, so each table drops from two
    // rows to one.
    exec("DELETE FROM Media WHERE IDMedia = 1");
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM WordsFileIndex"), 1);
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM WordsFileContainedIndex"), 1);
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM FilesContained"), 1);
    EXPECT_EQ(catalogue->scalar("SELECT count(*) FROM Files"), 1);
}

TEST_P(SchemaContentTest, OptionalFeatures) {
    if (sqlite()) {
        // SQLite offers no trigram search.
        EXPECT_FALSE(SchemaUpgrade::trigramSearchAvailable(db()));
        return;
    }
    // The test server has the contrib extensions: the optional step of
    // run() installed pg_trgm, and a second attempt is harmless.
    EXPECT_TRUE(SchemaUpgrade::trigramSearchAvailable(db()));
    EXPECT_TRUE(SchemaUpgrade(db()).installOptionalFeatures());
}

QUORVANE_ENGINE_TEST_SUITE(SchemaContentTest);

} // namespace
