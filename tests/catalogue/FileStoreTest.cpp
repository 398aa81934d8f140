/*
 * Exercises how Main stores and reads file records on each engine the suite is instantiated for:
 * set_Files, get_File, the key reported by get_LastIDFile, deletion, renaming, counting contained
 * files and running free SQL. Each test starts from the fixture's catalogue and builds its data
 * with the fixture's addMedia, addFile, makeFile and addEntry helpers. It checks the results with
 * scalar queries or by reading records back. BatchScope tests show how the key given to a record
 * and the last-key answer behave when a transaction is committed or rolled back. The final test
 * builds two separate SQLite catalogues to check which database each Main object works on.
 */
#include "CatalogueFixture.h"

#include "engine/BatchScope.h"
#include "engine/SchemaUpgrade.h"

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

// Empty subclass so that TEST_P groups these cases under their own suite name while using the
// catalogue fixture unchanged.
class FileStoreTest : public CatalogueTest {};

TEST_P(FileStoreTest, StoresAndReadsBackAFile) {
    const qint32 media = addMedia(QStringLiteral("Disc"));
    // 5368709120 bytes is 5 × 1024³, beyond the 32-bit range, so the exact read-back on Size shows
    // the value is not truncated on the way through the database.
    FileQuorvane f =
        makeFile(media, QStringLiteral("/music/it's/"), QStringLiteral("Bob's song.MP3"),
                 5368709120.0); // 5 GB
    // Stored upper-case; the read-back expects lower case, and Properties with its surrounding
    // blanks must come back untouched.
    f.Extension = QStringLiteral("MP3");
    f.Properties = QStringLiteral(" RA ");
    f.OptionalDescription = QStringLiteral("note 'one'");
    // A negative flag has to round-trip as it is.
    f.Flag = -2;
    main().set_Files(f);
    // Read straight after this object's own insert, so it is the new row's key.
    const qint32 id = main().get_LastIDFile();
    ASSERT_GT(id, 0);

    const FileQuorvane back = main().get_File(id);
    EXPECT_EQ(back.id, id);
    EXPECT_EQ(back.Name, QStringLiteral("Bob's song.MP3"));
    EXPECT_EQ(back.FolderName, QStringLiteral("/music/it's/"));
    EXPECT_EQ(back.Extension, QStringLiteral("mp3")); // lower-cased on read
    EXPECT_EQ(back.Size, 5368709120.0);
    EXPECT_EQ(back.DateCreated, f.DateCreated);
    EXPECT_EQ(back.DateLastAccessed, f.DateLastAccessed);
    EXPECT_EQ(back.DateModified, f.DateModified);
    EXPECT_EQ(back.Properties, QStringLiteral(" RA ")); // not cleaned
    EXPECT_EQ(back.Description, QStringLiteral("Text document"));
    EXPECT_EQ(back.OptionalDescription, f.OptionalDescription);
    EXPECT_EQ(back.Flag, -2);
    EXPECT_EQ(back.Media.id, media);
    EXPECT_EQ(back.Media.Label, QStringLiteral("Disc"));
    // get_File leaves FullName empty; callers that need a full path must build it themselves.
    EXPECT_TRUE(back.FullName.isEmpty());
    // Only the type text (in the Extension field) and the icon are carried over.
    const Extension looked = main().get_Extension(QStringLiteral(".mp3"));
    EXPECT_EQ(back.ExtensionInfo.Extension, looked.ExtType);
    EXPECT_TRUE(back.ExtensionInfo.ExtensionDescription.isEmpty());
    EXPECT_TRUE(back.ExtensionInfo.ExtType.isEmpty());
    EXPECT_EQ(back.ExtensionInfo.SmallIcon, looked.SmallIcon);
}

// Names and folders are trimmed of blanks and line breaks, and any date before 1900-01-01 00:00:00
// is raised to exactly that moment. For example, 1899-12-31 23:59:59 is stored as 1900-01-01
// 00:00:00, while 1900-01-01 00:00:01 is already in range and kept.
TEST_P(FileStoreTest, NamesAreCleanedAndOldDatesClamped) {
    const qint32 media = addMedia(QStringLiteral("Disc"));
    // Trace: "\t/a/ " loses the tab and trailing blank to give "/a/"; " \tname\r\n.txt " loses the
    // outer blanks and the inner CR LF to give "name.txt".
    FileQuorvane f = makeFile(media, QStringLiteral("\t/a/ "), QStringLiteral(" \tname\r\n.txt "));
    f.DateCreated = Date::fromParts(1601, 1, 1); // an unset file time
    f.DateLastAccessed = Date::fromParts(1899, 12, 31, 23, 59, 59);
    f.DateModified = Date::fromParts(1900, 1, 1, 0, 0, 1); // kept
    // With no description written, the read-back gives the "**no type**" placeholder instead of an
    // empty string.
    f.Description.clear();
    main().set_Files(f);
    const FileQuorvane back = main().get_File(main().get_LastIDFile());
    EXPECT_EQ(back.Name, QStringLiteral("name.txt"));
    EXPECT_EQ(back.FolderName, QStringLiteral("/a/"));
    EXPECT_EQ(back.DateCreated, Date::fromParts(1900, 1, 1));
    EXPECT_EQ(back.DateLastAccessed, Date::fromParts(1900, 1, 1));
    EXPECT_EQ(back.DateModified, Date::fromParts(1900, 1, 1, 0, 0, 1));
    EXPECT_EQ(back.Description, QStringLiteral("**no type**"));
}

// An unknown key does not throw; it yields a default record whose key and medium key are both 0.
TEST_P(FileStoreTest, MissingFileGivesAnEmptyRecord) {
    const FileQuorvane none = main().get_File(424242);
    EXPECT_EQ(none.id, 0);
    EXPECT_TRUE(none.Name.isEmpty());
    EXPECT_EQ(none.Media.id, 0);
}

TEST_P(FileStoreTest, LastIdIsTheKeyOfThisObjectsOwnInsert) {
    // With no insert by this object, the answer comes from the catalogue, which is still empty.
    EXPECT_EQ(main().get_LastIDFile(), 0); // no files yet
    const qint32 media = addMedia(QStringLiteral("Disc"));
    const qint32 mine = addFile(media, QStringLiteral("/"), QStringLiteral("mine"));
    ASSERT_GT(mine, 0);

    // Another writer appends afterwards: this object still knows its own.
    Main other;
    FileQuorvane f = makeFile(media, QStringLiteral("/"), QStringLiteral("theirs"));
    other.set_Files(f);
    const qint32 theirs = other.get_LastIDFile();
    EXPECT_GT(theirs, mine);
    // The other object's later insert does not change what main() reports: the answer is per
    // object.
    EXPECT_EQ(main().get_LastIDFile(), mine);
    EXPECT_EQ(main().get_File(mine).Name, QStringLiteral("mine"));

    // An object that appended nothing asks the catalogue for its newest key.
    Main reader;
    EXPECT_EQ(reader.get_LastIDFile(), theirs);

    // A failed insert (no such medium) leaves 0, so nothing hangs on an older file.
    FileQuorvane orphan = makeFile(987654, QStringLiteral("/"), QStringLiteral("orphan"));
    main().set_Files(orphan);
    // The refused insert resets this object's last key to 0 and does not keep the earlier "mine"
    // key.
    EXPECT_EQ(main().get_LastIDFile(), 0);
}

// The scan writes a folder's rows first and attaches content to each row
// afterwards by the key its record was given.
TEST_P(FileStoreTest, AppendedRowsKeyGoesIntoItsRecord) {
    const qint32 media = addMedia(QStringLiteral("Disc"));
    FileQuorvane first = makeFile(media, QStringLiteral("/a/"), QStringLiteral("first"));
    FileQuorvane second = makeFile(media, QStringLiteral("/a/"), QStringLiteral("second"));
    {
        // The batch is only checked through isActive and commit; the keys are expected to be in
        // the records before commit.
        BatchScope batch(db());
        ASSERT_TRUE(batch.isActive());
        main().set_Files(first);
        main().set_Files(second);
        // set_Files writes the new key back into the record it was given, so each row's key is
        // usable inside the open batch.
        EXPECT_GT(first.id, 0);
        EXPECT_GT(second.id, first.id);
        ASSERT_TRUE(batch.commit());
    }
    EXPECT_EQ(main().get_File(first.id).Name, QStringLiteral("first"));
    EXPECT_EQ(main().get_File(second.id).Name, QStringLiteral("second"));

    // Outside a batch a refused row (no such medium) says so at once.
    FileQuorvane orphan = makeFile(987654, QStringLiteral("/"), QStringLiteral("orphan"));
    // A nonzero key before the call shows that the refusal actively overwrites it with 0.
    orphan.id = 77;
    main().set_Files(orphan);
    EXPECT_EQ(orphan.id, 0);
}

TEST_P(FileStoreTest, RolledBackBatchForgetsTheLastKey) {
    const qint32 media = addMedia(QStringLiteral("Disc"));
    {
        BatchScope batch(db());
        ASSERT_TRUE(batch.isActive());
        EXPECT_GT(addFile(media, QStringLiteral("/"), QStringLiteral("lost")), 0);
    } // rolled back
    // Both the remembered key and the row are gone: the key is forgotten along with the
    // rolled-back insert.
    EXPECT_EQ(main().get_LastIDFile(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Files")), 0);

    BatchScope batch(db());
    const qint32 kept = addFile(media, QStringLiteral("/"), QStringLiteral("kept"));
    ASSERT_TRUE(batch.commit());
    // After a commit the key kept from inside the batch remains valid.
    EXPECT_EQ(main().get_LastIDFile(), kept);
    EXPECT_EQ(main().get_File(kept).Name, QStringLiteral("kept"));
}

TEST_P(FileStoreTest, MediumIsReusedForTwentySecondsAndReloadedForAnotherMedium) {
    qint64 now = 1000;
    // An injected clock makes the medium cache's age testable; the trace below treats one tick as
    // a millisecond.
    main().setTickSource([&now] { return now; });
    const qint32 a = addMedia(QStringLiteral("A"));
    const qint32 b = addMedia(QStringLiteral("B"));
    const qint32 fa = addFile(a, QStringLiteral("/"), QStringLiteral("fa"));
    const qint32 fa2 = addFile(a, QStringLiteral("/"), QStringLiteral("fa2"));
    const qint32 fb = addFile(b, QStringLiteral("/"), QStringLiteral("fb"));

    EXPECT_EQ(main().get_File(fa).Media.Label, QStringLiteral("A"));
    // Changed behind the object's back: within 20 s the cached medium serves.
    ASSERT_EQ(main()
                  .execute_Sql(
                      QStringLiteral("UPDATE Media SET MediaName = 'A2' WHERE IDMedia = %1").arg(a))
                  .Number,
              0);
    // Trace: the medium was loaded at tick 1000; now 21000 is exactly 20000 later, which still
    // counts as fresh.
    now += 20000;
    EXPECT_EQ(main().get_File(fa2).Media.Label, QStringLiteral("A"));
    // At 21001 the cache is stale, so the renamed label "A2" is read from the database.
    now += 1; // more than 20 s after the load
    EXPECT_EQ(main().get_File(fa2).Media.Label, QStringLiteral("A2"));
    // Another medium is loaded at once, and then the first again.
    EXPECT_EQ(main().get_File(fb).Media.Label, QStringLiteral("B"));
    // Switching back from B forces a fresh load of A, including its statistics: two files, fa and
    // fa2.
    const FileQuorvane backToA = main().get_File(fa);
    EXPECT_EQ(backToA.Media.id, a);
    EXPECT_EQ(backToA.Media.Label, QStringLiteral("A2"));
    EXPECT_EQ(backToA.Media.Statistics.NumberOfFiles, 2); // loaded with its statistics
}

TEST_P(FileStoreTest, DeletionsRemoveExactlyTheirRows) {
    const qint32 media = addMedia(QStringLiteral("Disc"));
    const qint32 other = addMedia(QStringLiteral("Other"));
    // The special "##nullfile##" row is added so the folder delete can be shown to remove it along
    // with x.txt.
    addFile(media, QStringLiteral("/a/"), QStringLiteral("##nullfile##"));
    addFile(media, QStringLiteral("/a/"), QStringLiteral("x.txt"));
    addFile(media, QStringLiteral("/a/b/"), QStringLiteral("y.txt"));
    addFile(media, QStringLiteral("/a/b/"), QStringLiteral("it's.txt"));
    addFile(other, QStringLiteral("/a/"), QStringLiteral("z.txt"));
    const qint32 single = addFile(media, QStringLiteral("/c/"), QStringLiteral("single"));

    // Only this medium's rows in exactly "/a/" go. "/a/b/" is not a subfolder match, and the other
    // medium's "/a/" row survives, which is why one "/a/" row is counted below.
    main().delete_FolderFiles(media, QStringLiteral("/a/"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Files WHERE FolderName = '/a/'")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Files WHERE FolderName = '/a/b/'")), 2);

    // Matches on medium, folder and exact name, so the apostrophe in the name must be handled and
    // only that row goes.
    main().delete_File(media, QStringLiteral("/a/b/"), QStringLiteral("it's.txt"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Files WHERE FolderName = '/a/b/'")), 1);

    main().delete_Files(single);
    EXPECT_EQ(main().get_File(single).id, 0);
    // What remains is y.txt under "/a/b/" and z.txt on the other medium.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Files")), 2);
}

TEST_P(FileStoreTest, RenameKeepsApostrophes) {
    const qint32 media = addMedia(QStringLiteral("Disc"));
    const qint32 id = addFile(media, QStringLiteral("/"), QStringLiteral("old.txt"));
    FileQuorvane f = main().get_File(id);
    f.Name = QStringLiteral("Bob's new.txt");
    // rename_Files takes the new Name from the record and finds the row by its key.
    main().rename_Files(f);
    EXPECT_EQ(main().get_File(id).Name, QStringLiteral("Bob's new.txt"));
}

TEST_P(FileStoreTest, CountsContainedFilesAndRunsFreeStatements) {
    const qint32 media = addMedia(QStringLiteral("Disc"));
    const qint32 zip = addFile(media, QStringLiteral("/"), QStringLiteral("a.zip"));
    // An archive with no entries counts 0; each addEntry adds one.
    EXPECT_EQ(main().get_NumberOfContainedFiles(zip), 0);
    addEntry(zip, QStringLiteral("1"));
    addEntry(zip, QStringLiteral("2"));
    EXPECT_EQ(main().get_NumberOfContainedFiles(zip), 2);

    EXPECT_EQ(main().execute_Sql(QStringLiteral("DELETE FROM FilesContained")).Number, 0);
    EXPECT_EQ(main().get_NumberOfContainedFiles(zip), 0);
    // A failing statement gives a nonzero Number instead of throwing.
    EXPECT_NE(main().execute_Sql(QStringLiteral("DELETE FROM NoSuchTable")).Number, 0);
}

TEST_P(FileStoreTest, FailedQueriesReachTheCaller) {
    dropTable(QStringLiteral("FilesContained"));
    // Read paths throw CatalogueError once their table is gone.
    EXPECT_THROW(main().get_NumberOfContainedFiles(1), CatalogueError);
    dropTable(QStringLiteral("Files"));
    EXPECT_THROW(main().get_File(1), CatalogueError);
    // Throws because, with no insert by this object, the answer needs a query.
    EXPECT_THROW(main().get_LastIDFile(), CatalogueError);
    FileQuorvane f = makeFile(1, QStringLiteral("/"), QStringLiteral("x"));
    EXPECT_NO_THROW(main().set_Files(f)); // reported; the key becomes 0
    // Here it answers 0 without throwing: after the failed insert, the object returns its stored 0
    // instead of querying.
    EXPECT_EQ(main().get_LastIDFile(), 0);
    // Deleting also reports failure rather than throwing.
    EXPECT_NO_THROW(main().delete_FolderFiles(1, QStringLiteral("/")));
}

QUORVANE_ENGINE_TEST_SUITE(FileStoreTest);

} // namespace

namespace {

// A catalogue of its own with the schema and one medium; returns the medium's key.
qint32 prepareCatalogue(EngineDatabase& catalogue, Main& main) {
    EXPECT_TRUE(catalogue.ready());
    // A fresh database has no tables until the schema upgrade runs.
    EXPECT_TRUE(SchemaUpgrade(catalogue.db()).run().ok());
    Media m;
    m.Label = QStringLiteral("disc");
    m.SerialNumber = QStringLiteral("S");
    EXPECT_TRUE(main.set_Media(m));
    // The medium is found again by its serial "S" to obtain the key the insert gave it.
    return main.get_Media(QStringLiteral("S")).id;
}

TEST(FileStoreDatabases, EachMainKeepsItsDatabase) {
    EngineDatabase first(Engine::SQLite);
    // Bound to the first catalogue explicitly, so later catalogues must not move it.
    Main onFirst(first.db());
    const qint32 m1 = prepareCatalogue(first, onFirst);
    for (int i = 0; i < 3; ++i) {
        FileQuorvane f = CatalogueTest::makeFile(m1, QStringLiteral("/"), QStringLiteral("one"));
        onFirst.set_Files(f);
    }
    const qint32 inFirst = onFirst.get_LastIDFile();
    // Keys start at 1 in a fresh catalogue, so three inserts leave the last key at 3.
    EXPECT_EQ(inFirst, 3);
    {
        // A second catalogue becomes current: a Main made now works on it,
        // nothing appended there yet; the first Main stays where it was.
        EngineDatabase second(Engine::SQLite);
        Main onSecond;
        // A default-constructed Main picks up the most recently made catalogue.
        EXPECT_EQ(&onSecond.database(), &second.db());
        const qint32 m2 = prepareCatalogue(second, onSecond);
        EXPECT_EQ(onSecond.get_LastIDFile(), 0);
        FileQuorvane f = CatalogueTest::makeFile(m2, QStringLiteral("/"), QStringLiteral("two"));
        onSecond.set_Files(f);
        EXPECT_EQ(onSecond.get_LastIDFile(), 1);
        EXPECT_EQ(onSecond.get_File(1).Name, QStringLiteral("two"));

        FileQuorvane g = CatalogueTest::makeFile(m1, QStringLiteral("/"), QStringLiteral("during"));
        // The first Main still writes to the first catalogue while the second exists.
        onFirst.set_Files(g);
        EXPECT_EQ(onFirst.get_LastIDFile(), inFirst + 1);
        EXPECT_EQ(onFirst.get_File(inFirst + 1).Name, QStringLiteral("during"));
    }
    FileQuorvane f = CatalogueTest::makeFile(m1, QStringLiteral("/"), QStringLiteral("again"));
    // After the second catalogue is destroyed, onFirst keeps working on its own database.
    onFirst.set_Files(f);
    EXPECT_EQ(onFirst.get_LastIDFile(), inFirst + 2);
    EXPECT_EQ(onFirst.get_File(inFirst + 2).Name, QStringLiteral("again"));
    std::optional<Recordset> rs = first.db().get_Recordset(
        QStringLiteral("SELECT Count(*) AS n FROM Files"), QStringLiteral("test.count"));
    ASSERT_TRUE(rs);
    // Counted directly on the first database: three rows, then "during" and "again", for five in
    // all.
    EXPECT_EQ(rs->toLongLong(QStringLiteral("n")), inFirst + 2);
}

} // namespace
