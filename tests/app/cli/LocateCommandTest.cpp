// locate, open and the media's presence, on both engines, with a real ext4
// file system that is catalogued at one mount point and found again at
// another (loop mounts: root only, skipped elsewhere with the reason).

#include "CliFixture.h"
#include "LoopImage.h"
#include "TestEnvironment.h"
#include "WrittenFile.h"
#include "ZipTestWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <sys/stat.h>

using namespace QuorvaneTest;

namespace {

// Turns a failure of writeTestFile into a test failure that names the path.
void writeFile(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QuorvaneTest::writeTestFile(path, bytes)) << path.toStdString();
}

// A file that cannot be opened reads as "<missing>", so a comparison fails with readable text
// rather than an empty value.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class LocateCommand : public CliTest {
protected:
    // m_seed is cleared before the base SetUp runs. m_places is a temporary folder that holds the
    // mount points, the fake bin folder and the record files.
    void SetUp() override {
        m_seed = false;
        CliTest::SetUp();
        m_places = makeTempFolder(QStringLiteral("qv-mounts"));
    }

    // A medium catalogued from `folder` with files and archives read.
    qint32 scan(const QString& folder, const QString& label) {
        // Reads Media.id from the --json output of the scan. If that is absent the result is 0,
        // which the callers reject with ASSERT_GT.
        const CliResult r = cli(
            {"scan", folder, "--label", label, "--files", "--archives", "--subfolders", "--json"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.json().object().value("Media").toObject().value("id").toInt();
    }
    qint32 fileId(qint32 media, const QString& folder, const QString& name) {
        // %1 takes the medium, then the two-argument arg fills %2 and %3. Stored folder names
        // begin and end with '/', as in "/photos/2009/".
        return qint32(scalar(QStringLiteral("SELECT IDFile FROM Files WHERE IDMedia = %1 AND "
                                            "FolderName = '%2' AND FileName = '%3'")
                                 .arg(media)
                                 .arg(folder, name)));
    }
    QJsonObject mediumJson(qint32 media) {
        const CliResult r = cli({"media", "show", QString::number(media), "--json"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.json().object();
    }
    QString place(const QString& name) const { return m_places + QLatin1Char('/') + name; }

    // A program named xdg-open first on PATH that notes what it was asked
    // to open and copies it.
    CliResult openWithRecorder(const QStringList& args, const QString& record) {
        const QString bin = place(QStringLiteral("bin"));
        // The script writes its first argument, with no newline, to $OPENED_RECORD and copies that
        // file's bytes to $OPENED_RECORD.content.
        writeFile(bin + QStringLiteral("/xdg-open"),
                  "#!/bin/sh\nprintf '%s' \"$1\" > \"$OPENED_RECORD\"\n"
                  "cat \"$1\" > \"$OPENED_RECORD.content\"\n");
        // Owner-execute is needed for the shell to run the script. Putting bin before the
        // inherited PATH makes this xdg-open the one that is found.
        QFile::setPermissions(bin + QStringLiteral("/xdg-open"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return runCliWith(
            m_home, args,
            {{"PATH", bin + ':' + qEnvironmentVariable("PATH")}, {"OPENED_RECORD", record}});
    }

    QString m_places;
};

TEST_P(LocateCommand, FindsTheMediumWhereverItIsMounted) {
    // Each test makes its own labelled ext4 image. Where loop mounts are not possible the test is
    // skipped with the image's reason.
    LoopImage image(QStringLiteral("HOLIDAYS"));
    if (!image.usable())
        GTEST_SKIP() << image.reason().toStdString();
    // The second mount point has a space in its name, so paths with spaces are also checked.
    const QString first = place("first"), second = place("second mount");
    ASSERT_TRUE(image.mount(first)) << image.reason().toStdString();
    writeFile(first + "/photos/2009/beach.txt", "sand");
    writeFile(first + "/top.txt", "top");
    const qint32 whole = scan(first, "Whole");
    // The Photos medium is rooted at a subfolder, yet its stored names still start from the mount
    // point, as fileId's "/photos/2009/" shows.
    const qint32 photos = scan(first + "/photos", "Photos"); // a folder medium
    ASSERT_GT(whole, 0);
    ASSERT_GT(photos, 0);
    const qint32 beach = fileId(photos, "/photos/2009/", "beach.txt");
    const qint32 top = fileId(whole, "/", "top.txt");
    ASSERT_GT(beach, 0);
    ASSERT_GT(top, 0);

    // While the image is mounted where it was scanned, locate prints the full path and a newline
    // on stdout, with nothing on stderr.
    CliResult r = cli({"locate", QString::number(beach)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, first + "/photos/2009/beach.txt\n");
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

    ASSERT_TRUE(image.unmount()) << image.reason().toStdString();
    const QString uuid = image.uuid();
    // With the image unmounted the answer is exit 3. The message names the file system, its label,
    // the UUID read from the image and the medium's folder.
    r = cli({"locate", QString::number(beach)});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err, QStringLiteral("quorvane-cli: medium Photos is not connected (ext4 "
                                    "\"HOLIDAYS\", UUID %1, folder /photos/)\n")
                         .arg(uuid));
    EXPECT_FALSE(mediumJson(photos).value("Connected").toBool());

    // Elsewhere, read-only: found at once, and nothing can be written to it.
    ASSERT_TRUE(image.mount(second, true)) << image.reason().toStdString();
    // The second mount is read-only and at another place, and it is found through the recorded
    // identity.
    r = cli({"locate", QString::number(beach)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, second + "/photos/2009/beach.txt\n");
    r = cli({"locate", QString::number(top)});
    EXPECT_EQ(r.out, second + "/top.txt\n");
    // The row named "##nullfile##" under /photos/2009/ is located as that folder: the path has no
    // trailing slash and IsFolder is true.
    const qint32 folderRow = fileId(photos, "/photos/2009/", "##nullfile##");
    r = cli({"locate", QString::number(folderRow), "--json"});
    EXPECT_EQ(r.json().object().value("Path").toString(), second + "/photos/2009");
    EXPECT_TRUE(r.json().object().value("IsFolder").toBool());

    // Both the whole-volume medium and the folder medium are reported as connected at the new
    // mount point, by identity.
    for (const qint32 media : {whole, photos}) {
        const QJsonObject o = mediumJson(media);
        EXPECT_TRUE(o.value("Connected").toBool()) << media;
        EXPECT_EQ(o.value("MountPoint").toString(), second);
        EXPECT_EQ(o.value("ConnectedBy").toString(), "identity");
    }
    EXPECT_EQ(mediumJson(photos).value("Folder").toString(), second + "/photos");
    const CliResult list = cli({"media", "--json"});
    for (const QJsonValue& v : list.json().array())
        EXPECT_TRUE(v.toObject().value("Connected").toBool());
    const CliResult shown = cli({"media", "show", QString::number(photos)});
    // second is escaped because it holds a space and could hold other characters that regular
    // expressions treat specially.
    EXPECT_TRUE(shown.out.contains(QRegularExpression("Connected:\\s+yes, at " +
                                                      QRegularExpression::escape(second) +
                                                      "/photos \\(found by its identity\\)\\n")))
        << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains(
        QRegularExpression("Mount point:\\s+" + QRegularExpression::escape(second) + "\\n")));
}

TEST_P(LocateCommand, OpensFilesAndArchiveEntriesWithoutWritingToTheMedium) {
    LoopImage image(QStringLiteral("ARCHIVES"));
    if (!image.usable())
        GTEST_SKIP() << image.reason().toStdString();
    const QString first = place("first"), second = place("second");
    ASSERT_TRUE(image.mount(first)) << image.reason().toStdString();
    writeFile(first + "/docs/notes.txt", "plain notes");
    // The zip contains inner/letter.txt. Its entry is stored as letter.txt in FilesContained,
    // which the query below looks for.
    writeFile(first + "/docs/pack.zip", makeRawZip({rawEntry("inner/letter.txt", "dear reader"),
                                                    rawEntry("other.txt", "x")}));
    const qint32 media = scan(first + "/docs", "Docs");
    ASSERT_GT(media, 0);
    const qint32 entry = qint32(scalar(
        QStringLiteral("SELECT c.IDFileContained FROM FilesContained c JOIN Files f ON f.IDFile = "
                       "c.IDFile WHERE f.IDMedia = %1 AND c.FileName = 'letter.txt'")
            .arg(media)));
    ASSERT_GT(entry, 0);
    // Remounted read-only elsewhere, so opening the entry has to work without writing to the
    // medium.
    ASSERT_TRUE(image.unmount());
    ASSERT_TRUE(image.mount(second, true)) << image.reason().toStdString();

    const QString record = place("opened");
    CliResult r = openWithRecorder({"open", "--contained", QString::number(entry)}, record);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The record holds the exact argument that xdg-open received. The command must also print that
    // same path.
    const QString extracted = QString::fromUtf8(readFile(record));
    EXPECT_EQ(r.out, extracted + '\n');
    // Both the canonical and the plain home path are accepted, since m_home may lie under a
    // symbolic link.
    EXPECT_TRUE(extracted.startsWith(QDir(m_home).canonicalPath() + "/Temp/open-") ||
                extracted.startsWith(m_home + "/Temp/open-"))
        << extracted.toStdString();
    EXPECT_TRUE(extracted.endsWith("/letter.txt"));
    EXPECT_EQ(readFile(record + ".content"), "dear reader");
    // The extracted copy must not be writable by its owner.
    EXPECT_FALSE(QFileInfo(extracted).permissions() & QFile::WriteOwner); // a copy, read-only
    // Locating a contained entry gives the path of the archive that holds it.
    r = cli({"locate", "--contained", QString::number(entry)});
    EXPECT_EQ(r.out, second + "/docs/pack.zip\n");

    const qint32 notes = fileId(media, "/docs/", "notes.txt");
    r = openWithRecorder({"open", QString::number(notes)}, record);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A plain file is handed to xdg-open at its place on the read-only mount.
    EXPECT_EQ(readFile(record), second + "/docs/notes.txt");

    // Unplugged: nothing is opened, and the medium to connect is named.
    ASSERT_TRUE(image.unmount());
    // The old record is removed first, so its absence afterwards shows that xdg-open did not run.
    QFile::remove(record);
    r = openWithRecorder({"open", QString::number(notes)}, record);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.startsWith("quorvane-cli: medium Docs is not connected (ext4 \"ARCHIVES\""))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(record));
}

TEST_P(LocateCommand, RefusesNamesAndLinksThatLeadOutsideAndTellsChanges) {
    LoopImage image(QStringLiteral("GUARD"));
    if (!image.usable())
        GTEST_SKIP() << image.reason().toStdString();
    const QString mount = place("guard");
    ASSERT_TRUE(image.mount(mount)) << image.reason().toStdString();
    writeFile(mount + "/media/a.txt", "a");
    writeFile(mount + "/media/b.txt", "b");
    writeFile(mount + "/media/c.txt", "c");
    writeFile(mount + "/secret.txt", "outside the medium's folder");
    const qint32 media = scan(mount + "/media", "Guarded");
    const qint32 a = fileId(media, "/media/", "a.txt"), b = fileId(media, "/media/", "b.txt"),
                 c = fileId(media, "/media/", "c.txt");
    // A short check that none of the three ids is 0.
    ASSERT_GT(a * b * c, 0);

    // Stored names that step out: refused, exit 2, nothing printed on stdout.
    const struct {
        const char* folder;
        const char* name;
    } hostile[] = {
        {"/media/", "../secret.txt"},
        {"/media/../", "secret.txt"},
        {"/media/", "sub/../../secret.txt"},
        {"/media/", ".."},
        {"/", "secret.txt"}, // a folder outside the one scanned
    };
    for (const auto& h : hostile) {
        // Each case overwrites both FolderName and FileName of file a, so the cases do not depend
        // on one another. The last case is a real file, but it lies outside the scanned /media/
        // folder.
        sql(QStringLiteral("UPDATE Files SET FolderName = '%1', FileName = '%2' WHERE IDFile = %3")
                .arg(h.folder, h.name)
                .arg(a));
        const CliResult r = cli({"locate", QString::number(a)});
        EXPECT_EQ(r.exitCode, 2) << h.folder << h.name;
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains("it is not opened")) << r.err.toStdString();
    }

    // A link on the medium that points out of its folder.
    ASSERT_TRUE(QFile::remove(mount + "/media/b.txt"));
    // b.txt's stored name stays inside the medium's folder. Only the link target on disk leads out
    // of it.
    ASSERT_TRUE(QFile::link(mount + "/secret.txt", mount + "/media/b.txt"));
    CliResult r = cli({"locate", QString::number(b)});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("leads outside the medium's folder")) << r.err.toStdString();

    // Changed since catalogued: still given, with the warning.
    writeFile(mount + "/media/c.txt", "longer than before");
    // c.txt was 1 byte when scanned and is now 18. The path is still printed with exit 0, and the
    // size change goes to stderr.
    r = cli({"locate", QString::number(c)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, mount + "/media/c.txt\n");
    EXPECT_TRUE(r.err.startsWith("quorvane-cli: the file changed since it was catalogued (size 1 "
                                 "bytes, now 18"))
        << r.err.toStdString();
    r = cli({"locate", QString::number(c), "--json"});
    EXPECT_TRUE(r.json().object().value("Changed").toBool());

    // Gone from a connected medium: a "no" answer that says where it was looked for.
    ASSERT_TRUE(QFile::remove(mount + "/media/c.txt"));
    // Exit 3 here means the medium is connected but the file is missing. The message gives the
    // path where it was looked for.
    r = cli({"locate", QString::number(c)});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains(mount + "/media/c.txt is not there any more"))
        << r.err.toStdString();

    // An id with no row is a usage-level error, exit 2, not a "not connected" answer.
    r = cli({"locate", "999999"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "quorvane-cli: no file with ID 999999\n");
}

TEST_P(LocateCommand, ACatalogueMadeBeforeIdentitiesUsesTheStoredPath) {
    // The canonical path is used, so stored names can be compared with it without symbolic links
    // in the way.
    const QString folder = QDir(makeTempFolder(QStringLiteral("qv-old"))).canonicalPath();
    writeFile(folder + "/letters/old.txt", "kept");
    const qint32 media = scan(folder, "Old");
    ASSERT_GT(media, 0);
    // The catalogue as it was before identities were kept: no table, and
    // the script not applied; the next command brings it up to date.
    sql("DROP TABLE MediaIdentity");
    sql("DELETE FROM t3 WHERE t3_3 = 'upgrade07.sql'");
    // The smallest FolderName of the medium is its top folder. It equals folder plus '/' only when
    // names were stored from the root, which this test relies on.
    const QStringList folders =
        column(QStringLiteral("SELECT MIN(FolderName) FROM Files WHERE IDMedia = %1").arg(media));
    if (folders.value(0) != folder + '/')
        GTEST_SKIP() << "the temporary folder is on a mount of its own, where names of a "
                        "catalogue without identity do not start from the root";
    const qint32 old = fileId(media, folder + "/letters/", "old.txt");

    CliResult r = cli({"locate", QString::number(old)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, folder + "/letters/old.txt\n");
    EXPECT_EQ(r.err, "quorvane-cli: medium Old was catalogued before volume identities were "
                     "kept: found by its stored path (an update records its identity)\n");
    // The locate run brought the catalogue up to date, so the table exists again, but locating
    // records no identity row.
    EXPECT_EQ(scalar("SELECT count(*) FROM MediaIdentity"), 0);
    const QJsonObject o = mediumJson(media);
    EXPECT_TRUE(o.value("Connected").toBool());
    EXPECT_EQ(o.value("ConnectedBy").toString(), "stored path");

    // Gone from where it was: not connected, the stored path named.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // With the folder removed, the medium is not connected, and the message names the stored path.
    r = cli({"locate", QString::number(old)});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err, QStringLiteral("quorvane-cli: medium Old is not connected (no identity "
                                    "recorded; stored path %1/)\n")
                         .arg(folder));
}

TEST_P(LocateCommand, AnUpdateGivesAnOldMediumItsIdentity) {
    LoopImage image(QStringLiteral("LATER"));
    if (!image.usable())
        GTEST_SKIP() << image.reason().toStdString();
    const QString first = place("first"), second = place("second");
    ASSERT_TRUE(image.mount(first)) << image.reason().toStdString();
    writeFile(first + "/f.txt", "f");
    const qint32 media = scan(first, "Later");
    // Deleting the identity row makes this medium look like one catalogued before identities were
    // kept.
    sql(QStringLiteral("DELETE FROM MediaIdentity WHERE IDMedia = %1").arg(media));
    const qint32 f = fileId(media, "/", "f.txt");
    // Names start from the mount point: without identity they cannot be found.
    EXPECT_EQ(cli({"locate", QString::number(f)}).exitCode, 3);

    // The appending update records the identity. After that the medium is found at a different
    // mount point.
    const CliResult update = cli({"scan", first, "--update", QString::number(media), "--append"});
    ASSERT_EQ(update.exitCode, 0) << update.err.toStdString();
    ASSERT_TRUE(image.unmount());
    ASSERT_TRUE(image.mount(second)) << image.reason().toStdString();
    // The file id is looked up again after the update.
    const CliResult r = cli({"locate", QString::number(fileId(media, "/", "f.txt"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, second + "/f.txt\n");
}

TEST_P(LocateCommand, BadUsage) {
    // A missing id, a non-numeric id, two ids, open without an id and id 0 all exit with 1, while
    // --help exits with 0.
    for (const QStringList& args : QList<QStringList>{
             {"locate"}, {"locate", "x"}, {"locate", "1", "2"}, {"open"}, {"open", "0"}}) {
        const CliResult r = cli(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
    }
    const CliResult help = cli({"locate", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: quorvane-cli locate FILE_ID"));
}

} // namespace

// Runs every test once on SQLite and once on PostgreSQL, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, LocateCommand,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
