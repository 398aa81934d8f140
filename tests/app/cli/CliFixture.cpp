/*
 * Test fixture for the command-line tests: each test gets its own temporary home, and SetUp makes
 * that home's catalogue ready before anything else runs. For PostgreSQL it creates a scratch
 * database and points the command line at it with `db use`; for SQLite it runs `db upgrade`.
 * Unless m_seed is cleared, seed() then fills the catalogue with two media, folder rows, files,
 * archive entries, tags and previews, and stores their keys in members for the tests. Each query
 * helper builds a fresh HomeCatalogue for the call, so it reads whatever the command line has
 * written so far.
 */
#include "CliFixture.h"

#include "StoredRows.h"
#include "TestEnvironment.h"
#include "catalogue/Main.h"
#include "engine/Database.h"
#include "engine/PreparedStatement.h"
#include "foundation/DatabaseConnection.h"

#include <QBuffer>
#include <QImage>

namespace QuorvaneTest {

using namespace QuorvaneSDK;

namespace {

// A Database on the catalogue the home's Database.ini selects.
struct HomeCatalogue {
    // home is declared before db, so it is built first and destroyed last; set_DBParameters runs
    // only after both members exist.
    explicit HomeCatalogue(const QString& home) : home(home) {
        DatabaseConnection().set_DBParameters(db);
    }
    HomeSwitch home;
    Database db;
};

// The extension is whatever follows the last dot: "arc.zip" gives "zip", "a.tar.gz" gives "gz",
// and "##nullfile##" gives an empty string. All dates and attributes are fixed, so rows compare
// the same on every run.
FileQuorvane file(qint32 media, const QString& folder, const QString& name, double size) {
    FileQuorvane f;
    f.Media.id = media;
    f.FolderName = folder;
    f.Name = name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    f.Extension = dot >= 0 ? name.mid(dot + 1) : QString();
    f.Size = size;
    f.DateCreated = Date::fromParts(2020, 1, 2, 3, 4, 5);
    f.DateModified = Date::fromParts(2021, 6, 7, 8, 9, 10);
    f.DateLastAccessed = Date::fromParts(2022, 1, 1);
    f.Properties = QStringLiteral("A");
    f.Description = QStringLiteral("Document");
    return f;
}

// Returns the key that set_Files just assigned, read back through get_LastIDFile.
qint32 addFile(Main& main, qint32 media, const QString& folder, const QString& name, double size) {
    FileQuorvane f = file(media, folder, name, size);
    main.set_Files(f);
    return main.get_LastIDFile();
}

// The key is read back by looking the medium up by its label, so each seeded label must be
// distinct.
qint32 addMedia(Main& main, const QString& label, const QString& serial, const QString& group) {
    Media m;
    m.Label = label;
    m.SerialNumber = serial;
    m.Group = group;
    m.Type = MediaType::FixedHD;
    m.Space_Capacity = 1e9;
    main.set_Media(m);
    return main.get_Media(QString(), label, 0, false).id;
}

// A 4×3 red image encoded as PNG, used as a binary preview.
QByteArray pngBytes() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Suffix for the parameterised test names; any value other than SQLite is named PostgreSQL.
std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

void CliTest::SetUp() {
    m_home = makeTempFolder(QStringLiteral("qv-cli"));
    if (GetParam() == Engine::PostgreSQL) {
        // Skips the test when no PostgreSQL server is available; the password is passed on stdin
        // with a trailing newline instead of on the command line.
        QUORVANE_REQUIRE_PG();
        QString error;
        m_pgDatabase = createScratchPgDatabase(QStringLiteral("cli"), &error);
        ASSERT_FALSE(m_pgDatabase.isEmpty()) << error.toStdString();
        const PgServer pg = pgServer();
        const CliResult r =
            cli({QStringLiteral("db"), QStringLiteral("use"), QStringLiteral("postgresql"),
                 pg.hostWithPort(), m_pgDatabase, pg.user, QStringLiteral("--password-stdin")},
                pg.password.toUtf8() + "\n");
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    } else {
        // Creates or upgrades the SQLite catalogue in the new home.
        const CliResult r = cli({QStringLiteral("db"), QStringLiteral("upgrade")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    // Seeding needs the catalogue prepared above; fixtures such as ArchiveFormatsScan clear m_seed
    // in their constructor.
    if (m_seed)
        seed();
}

void CliTest::TearDown() {
    // Only a scratch database that was actually created is dropped.
    if (!m_pgDatabase.isEmpty())
        dropPgDatabase(m_pgDatabase);
}

void CliTest::seed() {
    HomeCatalogue catalogue(m_home);
    Main main(catalogue.db);
    m_alpha =
        addMedia(main, QStringLiteral("Alpha"), QStringLiteral("S-1"), QStringLiteral("Music"));
    // Beta has no group; the placeholder serial string is stored as given.
    m_beta = addMedia(main, QStringLiteral("Beta"), QStringLiteral("[noserialnumber]"), QString());
    ASSERT_GT(m_alpha, 0);
    ASSERT_GT(m_beta, 0);
    for (const QString& folder :
         {QStringLiteral("/a/"), QStringLiteral("/a/b/"), QStringLiteral("/c/")})
        addFile(main, m_alpha, folder, QStringLiteral("##nullfile##"), 0);
    m_oneTxt = addFile(main, m_alpha, QStringLiteral("/a/"), QStringLiteral("one.txt"), 1000);
    addFile(main, m_alpha, QStringLiteral("/a/"), QStringLiteral("x,y \"q\".txt"), 20);
    m_song = addFile(main, m_alpha, QStringLiteral("/a/"), QStringLiteral("song.mp3"), 4000000);
    m_zip = addFile(main, m_alpha, QStringLiteral("/a/"), QStringLiteral("arc.zip"), 5000);
    addFile(main, m_alpha, QStringLiteral("/a/b/"), QStringLiteral("deep.txt"), 7);
    addFile(main, m_beta, QStringLiteral("/z/"), QStringLiteral("##nullfile##"), 0);
    addFile(main, m_beta, QStringLiteral("/z/"), QStringLiteral("z.txt"), 1);
    for (const QString& name : {QStringLiteral("inner.txt"), QStringLiteral("other.doc")}) {
        FileQuorvaneCompressed e;
        e.Name = name;
        e.FolderName = QStringLiteral("docs/");
        e.Size = 300;
        e.FileCompressedSize = 100;
        e.ParentFile = main.get_File(m_zip);
        e.IDParentFile = m_zip;
        main.set_FilesCompressed(e);
        // m_entry keeps the key of the first entry only, inner.txt, which later receives the text
        // preview.
        if (!m_entry)
            m_entry = main.get_LastIDFileCompressed();
    }
    ASSERT_GT(m_entry, 0);
    sql(QStringLiteral("INSERT INTO Mp3TagsFile (IDFile, Title, Artist, Album, Year, Copyright, "
                       "Original, PlayTime) VALUES (%1, 'Song', 'Band', 'Disc', '1999', 1, 0, 215)")
            .arg(m_song));
    sql(QStringLiteral(
            "INSERT INTO PreviewFile (IDFile, PreviewText, Type) VALUES (%1, 'first lines', %2)")
            .arg(m_oneTxt)
            .arg(int(Preview::Text)));
    sql(QStringLiteral("INSERT INTO PreviewFileContained (IDFileContained, PreviewText, Type) "
                       "VALUES (%1, 'inner text', %2)")
            .arg(m_entry)
            .arg(int(Preview::Text)));
    // The image bytes are bound as a parameter instead of being built into the SQL text.
    PreparedStatement image = catalogue.db.prepare(
        QStringLiteral("INSERT INTO PreviewFile (IDFile, PreviewBinary, Type) VALUES (?, ?, ?)"),
        QStringLiteral("test.seed"));
    image.bind(0, m_song);
    image.bind(1, pngBytes());
    image.bind(2, int(Preview::Image));
    ASSERT_EQ(image.exec().Number, 0);
}

void CliTest::sql(const QString& statement) {
    HomeCatalogue catalogue(m_home);
    const ErrorObject e = catalogue.db.execute_Sql(statement, QStringLiteral("test.sql"));
    ASSERT_EQ(e.Number, 0) << e.Description.toStdString() << " in " << statement.toStdString();
}

qint64 CliTest::scalar(const QString& query) {
    HomeCatalogue catalogue(m_home);
    std::optional<Recordset> rs = catalogue.db.get_Recordset(query, QStringLiteral("test.scalar"));
    // Returns -1 both when the query fails and when it yields no rows; otherwise it returns the
    // first column of the first row.
    if (!rs || rs->RecordCount() == 0)
        return -1;
    rs->MoveFirst();
    return rs->value(0).toLongLong();
}

QStringList CliTest::column(const QString& query) {
    HomeCatalogue catalogue(m_home);
    std::optional<Recordset> rs = catalogue.db.get_Recordset(query, QStringLiteral("test.column"));
    QStringList values;
    // A failed query and an empty result both give an empty list.
    if (!rs || rs->RecordCount() == 0)
        return values;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        values << rs->value(0).toString();
    return values;
}

QStringList CliTest::rows(const QString& query) {
    HomeCatalogue catalogue(m_home);
    return QuorvaneTest::queryRows(catalogue.db, query);
}

QStringList CliTest::mediumRows(qint32 media) {
    HomeCatalogue catalogue(m_home);
    return QuorvaneTest::storedMediumRows(catalogue.db, media);
}

} // namespace QuorvaneTest
