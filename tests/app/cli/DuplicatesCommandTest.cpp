// checksums, duplicates, unique, compare and verify as the command line
// runs them, on both engines: two media scanned from copies of one tree
// (with --checksums), their output in JSON and their exit statuses.

#include "CliFixture.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>

using namespace QuorvaneTest;

namespace {

// The parent folders are made first. ASSERT_TRUE can only be used here because the function
// returns void, and a failed open ends the test.
void putFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Two copies of one tree are scanned as separate media. "one" and "two" each hold photo.jpg (5000
// bytes), docs/report.txt (10 bytes) and an empty file. Only "one" has only-here.txt (4 bytes),
// and "two" has renamed.jpg with the same bytes as the photo.
class DuplicatesCommand : public CliTest {
protected:
    void SetUp() override {
        // m_seed is cleared before CliTest::SetUp runs, so these tests start from an empty
        // catalogue.
        m_seed = false;
        CliTest::SetUp();
        // When the base setup skips the test, no tree is written.
        if (IsSkipped())
            return;
        // The canonical path resolves any links in the temp folder, so the folders passed to the
        // CLI are the resolved ones.
        root = QDir(makeTempFolder(QStringLiteral("qv-dups"))).canonicalPath();
        for (const QString& side : {QStringLiteral("/one"), QStringLiteral("/two")}) {
            putFile(root + side + "/photo.jpg", QByteArray(5000, 'p'));
            putFile(root + side + "/docs/report.txt", "the report");
            putFile(root + side + "/empty", "");
        }
        putFile(root + "/one/only-here.txt", "mine");
        putFile(root + "/two/renamed.jpg", QByteArray(5000, 'p'));
    }
    // EXPECT_EQ is used instead of ASSERT because the function returns a value; it gives the new
    // medium's id from Media.id in the JSON output.
    qint32 scan(const QString& folder, const QString& label, bool checksums = true) {
        QStringList args{"scan", folder, "--label", label, "--files", "--subfolders", "--json"};
        if (checksums)
            args.append("--checksums");
        const CliResult r = cli(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.json().object().value("Media").toObject().value("id").toInt();
    }

    QString root;
};

TEST_P(DuplicatesCommand, ScanWithChecksumsThenDuplicatesInGroups) {
    const qint32 one = scan(root + "/one", "One");
    const qint32 two = scan(root + "/two", "Two");
    // Four files per medium, both scanned with checksums, give 8 rows.
    EXPECT_EQ(scalar("SELECT count(*) FROM FileChecksums"), 8);

    const CliResult r = cli({"duplicates", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray groups = r.json().object().value("Groups").toArray();
    // The photo group (photo.jpg on both media plus renamed.jpg, 3 × 5000 bytes) comes before the
    // report group (2 × 10 bytes); the empty files form no group.
    ASSERT_EQ(groups.size(), 2) << r.out.toStdString();
    // The photo: three copies (one renamed), by content, first (most space).
    const QJsonObject photo = groups.at(0).toObject();
    EXPECT_EQ(photo.value("Confidence").toString(), "same content");
    EXPECT_EQ(photo.value("Size").toInt(), 5000);
    const QJsonArray copies = photo.value("Copies").toArray();
    ASSERT_EQ(copies.size(), 3);
    EXPECT_EQ(copies.at(0).toObject().value("Medium").toObject().value("id").toInt(), one);
    EXPECT_TRUE(copies.at(0).toObject().value("Medium").toObject().value("Connected").toBool());
    EXPECT_EQ(groups.at(1).toObject().value("Copies").toArray().at(1).toObject().value("Name"),
              "report.txt");

    // Only medium Two: the photo and its renamed copy.
    const CliResult onlyTwo = cli({"duplicates", "--media", "Two", "--min-size", "1k", "--json"});
    ASSERT_EQ(onlyTwo.exitCode, 0) << onlyTwo.err.toStdString();
    EXPECT_EQ(onlyTwo.json().object().value("Groups").toArray().size(), 1);
    // A size that cannot be parsed is a usage error (exit 1); an unknown medium is exit 2.
    EXPECT_EQ(cli({"duplicates", "--min-size", "lots"}).exitCode, 1);
    EXPECT_EQ(cli({"duplicates", "--media", "Nobody"}).exitCode, 2);

    // Unique: only-here.txt on One; nothing on Two.
    const CliResult u = cli({"unique", QString::number(one), "--json"});
    // Exit 3 means unique files were found: only-here.txt on One. Two's renamed.jpg has copies on
    // One, so `unique Two` finds none and exits 0.
    EXPECT_EQ(u.exitCode, 3);
    const QJsonArray unique = u.json().object().value("Unique").toArray();
    ASSERT_EQ(unique.size(), 1);
    EXPECT_EQ(unique.at(0).toObject().value("Name"), "only-here.txt");
    EXPECT_EQ(cli({"unique", "Two"}).exitCode, 0);
    Q_UNUSED(two);
}

// An update by changes of a medium: a copy rewritten with other bytes, one
// deleted; the groups by content follow, and the checksums kept as held more
// than once (folded at the scan's end on the server) stay those of a count.
TEST_P(DuplicatesCommand, GroupsFollowAnUpdateOfAMedium) {
    scan(root + "/one", "One");
    const qint32 two = scan(root + "/two", "Two");
    // Two's photo gets 6000 other bytes and its report is deleted, so only One's photo.jpg and
    // Two's renamed.jpg still share content.
    putFile(root + "/two/photo.jpg", QByteArray(6000, 'q'));
    ASSERT_TRUE(QFile::remove(root + "/two/docs/report.txt"));
    const CliResult update = cli({"scan", root + "/two", "--update", QString::number(two),
                                  "--changes", "--files", "--subfolders", "--checksums"});
    ASSERT_EQ(update.exitCode, 0) << update.out.toStdString() << update.err.toStdString();
    if (GetParam() == Engine::PostgreSQL) {
        // On PostgreSQL the change table must be empty once the scan has ended.
        EXPECT_EQ(scalar("SELECT count(*) FROM SharedChecksumsChanges"), 0);
    }

    const CliResult r = cli({"duplicates", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray groups = r.json().object().value("Groups").toArray();
    ASSERT_EQ(groups.size(), 1) << r.out.toStdString();
    const QJsonArray copies = groups.at(0).toObject().value("Copies").toArray();
    ASSERT_EQ(copies.size(), 2) << r.out.toStdString();
    EXPECT_EQ(copies.at(0).toObject().value("Name"), "photo.jpg");
    EXPECT_EQ(copies.at(1).toObject().value("Name"), "renamed.jpg");
    // `db check` also checks the shared checksums and must report them OK after the update.
    const CliResult check = cli({"db", "check"});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains("\nshared checksums: OK\n")) << check.out.toStdString();
}

TEST_P(DuplicatesCommand, CompareMediaAndAFolder) {
    scan(root + "/one", "One");
    scan(root + "/two", "Two");
    const CliResult r = cli({"compare", "One", "Two", "--json"});
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    const QJsonObject c = r.json().object();
    // photo.jpg, docs/report.txt and empty match on both sides; only-here.txt is only in One and
    // renamed.jpg only in Two, and those differences give exit 3.
    EXPECT_EQ(c.value("Same").toInt(), 3);
    ASSERT_EQ(c.value("OnlyInA").toArray().size(), 1);
    EXPECT_EQ(c.value("OnlyInA").toArray().at(0).toObject().value("Path"), "only-here.txt");
    ASSERT_EQ(c.value("OnlyInB").toArray().size(), 1);
    EXPECT_EQ(c.value("OnlyInB").toArray().at(0).toObject().value("Path"), "renamed.jpg");

    // A medium and its own folder: the same.
    const CliResult self = cli({"compare", "One", root + "/one"});
    EXPECT_EQ(self.exitCode, 0) << self.out.toStdString() << self.err.toStdString();
    EXPECT_EQ(cli({"compare", "One"}).exitCode, 1);
    EXPECT_EQ(cli({"compare", "One", root + "/none/"}).exitCode, 2);
}

TEST_P(DuplicatesCommand, VerifyExitStatuses) {
    const qint32 one = scan(root + "/one", "One");
    const CliResult ok = cli({"verify", "One"});
    EXPECT_EQ(ok.exitCode, 0) << ok.out.toStdString() << ok.err.toStdString();

    // The photo's bytes changed, its size and time kept.
    const QString photo = root + "/one/photo.jpg";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(photo).constData(), &st), 0);
    // The same 5000-byte length is written with another byte, and access and modify times are put
    // back. Only the content checksum can show the change.
    putFile(photo, QByteArray(5000, 'P'));
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, QFile::encodeName(photo).constData(), times, 0);
    const CliResult bad = cli({"verify", QString::number(one), "--json"});
    EXPECT_EQ(bad.exitCode, 3) << bad.err.toStdString();
    // 1 of One's 4 files is silently corrupt, and the other 3 are OK.
    EXPECT_EQ(bad.json().object().value("SilentCorruption").toInt(), 1);
    EXPECT_EQ(bad.json().object().value("OK").toInt(), 3);

    // With the folder gone, the medium is not connected; verify exits 3 and says so on stderr.
    ASSERT_TRUE(QDir(root + "/one").removeRecursively());
    const CliResult away = cli({"verify", "One"});
    EXPECT_EQ(away.exitCode, 3);
    EXPECT_TRUE(away.err.contains("not connected")) << away.err.toStdString();
    EXPECT_EQ(cli({"verify"}).exitCode, 1);
    EXPECT_EQ(cli({"verify", "Nobody"}).exitCode, 2);
}

TEST_P(DuplicatesCommand, ChecksumsOfAMediumScannedWithout) {
    const qint32 one = scan(root + "/one", "One", false);
    EXPECT_EQ(scalar("SELECT count(*) FROM FileChecksums"), 0);
    const CliResult r = cli({"checksums", QString::number(one), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A scan without `--checksums` stored none, so the command reads all 4 files of One.
    EXPECT_EQ(r.json().object().value("FilesRead").toInt(), 4);
    EXPECT_EQ(r.json().object().value("FilesWithChecksum").toInt(), 4);
    EXPECT_EQ(r.json().object().value("Result"), "done");
    // The photo's checksum as `xxhsum -H2` gives it for 5000 bytes "p".
    EXPECT_EQ(column("SELECT c.Checksum FROM FileChecksums c JOIN Files f ON f.IDFile = c.IDFile "
                     "WHERE f.FileName = 'photo.jpg'"),
              QStringList{"22bca2e2ceaa10b13bc6d4aa1bb31052"});
    // Nothing left: a second run reads nothing.
    const CliResult again = cli({"checksums", "One", "--json"});
    // Every file now has a checksum, so the second run reads nothing.
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.json().object().value("FilesRead").toInt(), 0);
    EXPECT_EQ(cli({"checksums"}).exitCode, 1);
}

// Files passed over (gone or changed since the scan) are not counted as read.
TEST_P(DuplicatesCommand, ChecksumsPassedOverAreNotCountedAsRead) {
    const qint32 one = scan(root + "/one", "One", false);
    // The photo is deleted and only-here.txt grows from 4 to 16 bytes. Both are passed over,
    // leaving the report (10 bytes) and the empty file as the files read.
    ASSERT_TRUE(QFile::remove(root + "/one/photo.jpg"));
    putFile(root + "/one/only-here.txt", "mine, longer now");
    const CliResult r = cli({"checksums", QString::number(one), "--json"});
    EXPECT_EQ(r.exitCode, 2) << "passed over files make the work fail";
    const QJsonObject o = r.json().object();
    EXPECT_EQ(o.value("PassedOver").toInt(), 2);
    EXPECT_EQ(o.value("FilesRead").toInt(), 2); // the report and the empty file
    EXPECT_EQ(o.value("BytesRead").toInt(), 10);
    // The text run reads nothing: the two readable files already have checksums, and the other two
    // are still passed over.
    const CliResult text = cli({"checksums", "One"});
    EXPECT_TRUE(text.out.startsWith("0 files read")) << text.out.toStdString();
}

// A scan that opens its files for content analysis reads their checksums as
// it goes: nothing is left for the pass after it, and the checksums are
// those of a scan without analysis followed by that pass.
TEST_P(DuplicatesCommand, ChecksumsReadDuringTheScanEqualASeparateRun) {
    const CliResult during = cli({"scan", root + "/one", "--label", "During", "--files",
                                  "--subfolders", "--checksums", "--json"});
    ASSERT_EQ(during.exitCode, 0) << during.err.toStdString();
    const QJsonObject read = during.json().object().value("Checksums").toObject();
    // All 4 files of One are read during the scan: 5000 + 10 + 4 + 0 = 5014 bytes. The pass
    // afterwards has nothing left to read.
    EXPECT_EQ(read.value("FilesDuringScan").toInt(), 4); // the empty file too
    EXPECT_EQ(read.value("BytesDuringScan").toInt(), 5000 + 10 + 4);
    EXPECT_EQ(read.value("FilesRead").toInt(), 0);
    EXPECT_EQ(read.value("FilesWithChecksum").toInt(), 4);

    // With every analysis switched off, the scan reads no checksums itself, and the pass after it
    // reads all 4.
    const CliResult after =
        cli({"scan", root + "/one", "--label", "After", "--files", "--subfolders", "--checksums",
             "--no-archives", "--no-words", "--no-text-previews", "--no-image-previews", "--no-mp3",
             "--json"});
    ASSERT_EQ(after.exitCode, 0) << after.err.toStdString();
    const QJsonObject pass = after.json().object().value("Checksums").toObject();
    EXPECT_EQ(pass.value("FilesDuringScan").toInt(), 0);
    EXPECT_EQ(pass.value("FilesRead").toInt(), 4);

    // Gives "folder+name checksum" lines for one medium, ordered by path; the label is put
    // straight into the SQL text.
    const auto sums = [&](const QString& label) {
        return column("SELECT f.FolderName || f.FileName || ' ' || c.Checksum FROM Files f JOIN "
                      "FileChecksums c ON c.IDFile = f.IDFile JOIN Media m ON m.IDMedia = "
                      "f.IDMedia WHERE m.MediaName = '" +
                      label + "' ORDER BY f.FolderName, f.FileName");
    };
    EXPECT_EQ(sums("During").size(), 4);
    EXPECT_EQ(sums("During"), sums("After"));
}

} // namespace

// Every test in the suite runs once per engine.
INSTANTIATE_TEST_SUITE_P(Engines, DuplicatesCommand,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
