// A catalogued row turned into a path on a connected medium: stored names
// that try to step out, links, changes since the scan; and an archive
// entry extracted for opening.

#include "FileLocation.h"
#include "FileOpening.h"
#include "FreshHome.h"
#include "TestEnvironment.h"
#include "WrittenFile.h"
#include "ZipTestWriter.h"

#include "foundation/OleDate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

using namespace QuorvaneApp;
using namespace QuorvaneSDK;
using Status = FileLocation::Status;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    // A failed write ends only this helper; the path is printed to show which file failed.
    ASSERT_TRUE(QuorvaneTest::writeTestFile(path, bytes)) << path.toStdString();
}

class Location : public ::testing::Test {
protected:
    void SetUp() override {
        // The canonical path is used so that the expected paths compare equal to paths the locator
        // resolves, even if the temporary folder is reached through a link.
        root = QDir(QuorvaneTest::makeTempFolder(QStringLiteral("qv-locate"))).canonicalPath();
        writeFile(root + "/medium/a.txt", "four");
        writeFile(root + "/medium/sub/b.txt", "b");
        writeFile(root + "/outside.txt", "secret");
        // out-link points above the medium's folder, while in-link points to a file inside it. The
        // cases below expect the first to be refused and the second found.
        QFile::link(root + "/outside.txt", root + "/medium/out-link");
        QFile::link(root + "/medium/a.txt", root + "/medium/in-link");
        // A known modification time: 2021-06-07 08:09:10 local.
        const QDateTime when(QDate(2021, 6, 7), QTime(8, 9, 10));
        // Access and modification times are both set to the same local instant that locate()
        // passes by default, so an unchanged call reports no change.
        utimbuf times{when.toSecsSinceEpoch(), when.toSecsSinceEpoch()};
        ::utime(QFile::encodeName(root + "/medium/a.txt").constData(), &times);

        medium.IDMedia = 3;
        medium.Label = QStringLiteral("Folder");
        MediumIdentity id;
        id.ScanRoot = QStringLiteral("/");
        id.ScannedPath = root + "/medium";
        medium.Identity = id;
        // No mounted volumes are given and the medium has no volume identity, so only its scan
        // root and scanned path can make it connected. The assert stops the test if they do not.
        place = placeOf(medium, {});
        ASSERT_TRUE(place.Connected);
    }
    // The defaults, size 4 and the utime instant, match a.txt as written, so a call with only a
    // folder and name describes an unchanged file.
    FileLocation locate(const QString& folder, const QString& name, double size = 4,
                        const Date& modified = Date::fromParts(2021, 6, 7, 8, 9, 10)) {
        return locateCatalogued(medium, place, folder, name, size, modified);
    }

    QString root;
    MediumLocation medium;
    MediumPlace place;
};

TEST_F(Location, StoredNamesNeverLeadOutsideTheMediumsFolder) {
    const QString m = root + "/medium/";
    const struct {
        QString folder;
        QString name;
        Status status;
    } cases[] = {
        {m, "a.txt", Status::Found},
        {m + "sub/", "b.txt", Status::Found},
        {m, "in-link", Status::Found}, // a link that stays inside
        {m, "missing.txt", Status::Missing},
        {m, "../outside.txt", Status::Refused},
        {m, "..", Status::Refused},
        {m, ".", Status::Refused},
        {m, "", Status::Refused},
        {m, "sub/b.txt", Status::Refused},
        {m, QStringLiteral("a.txt") + QChar(0) + "x", Status::Refused},
        {m + "../", "outside.txt", Status::Refused},
        {m + "sub/../../", "outside.txt", Status::Refused},
        {m + "./", "a.txt", Status::Refused},
        {root + "/", "outside.txt", Status::Refused}, // above the scanned folder
        {"/etc/", "passwd", Status::Refused},
        {m, "out-link", Status::Refused}, // a link that points out
    };
    // Refused covers names with a separator, ".", "..", an empty name and an embedded NUL. It also
    // covers folders that climb or contain "./", folders above the scanned path or elsewhere, and
    // a link that leaves the medium. Each refusal message ends with the same fixed phrase.
    for (const auto& c : cases) {
        const FileLocation l = locate(c.folder, c.name);
        EXPECT_EQ(l.status, c.status) << c.folder.toStdString() << " | " << c.name.toStdString()
                                      << ": " << l.message.toStdString();
        if (c.status == Status::Refused) {
            EXPECT_TRUE(l.message.endsWith("; it is not opened")) << l.message.toStdString();
        }
    }
    EXPECT_EQ(locate(m, "a.txt").path, root + "/medium/a.txt");
    // The name ##nullfile## resolves to the folder itself: its path has no trailing slash and it
    // is flagged as a folder.
    EXPECT_EQ(locate(m + "sub/", "##nullfile##").path, root + "/medium/sub");
    EXPECT_TRUE(locate(m + "sub/", "##nullfile##").isFolder);
}

TEST_F(Location, TellsAFileThatChangedSinceItWasCatalogued) {
    const QString m = root + "/medium/";
    FileLocation l = locate(m, "a.txt");
    EXPECT_FALSE(l.changed) << l.changeText.toStdString();
    // A catalogued size of 5 against the 4 bytes on disk marks the file changed. The text gives
    // the catalogued value first and the current value second.
    l = locate(m, "a.txt", 5);
    EXPECT_TRUE(l.changed);
    EXPECT_EQ(l.changeText, "the file changed since it was catalogued (size 5 bytes, now 4)");
    l = locate(m, "a.txt", 4, Date::fromParts(2021, 6, 7, 8, 9, 11));
    EXPECT_EQ(l.changeText, "the file changed since it was catalogued (modified 2021-06-07 "
                            "08:09:11, now 2021-06-07 08:09:10)");
    // A changed file is still Found, so it can still be opened.
    EXPECT_EQ(l.status, Status::Found);                  // still offered
    // An empty catalogued date is never compared, so it does not count as a change.
    EXPECT_FALSE(locate(m, "a.txt", 4, Date()).changed); // no date catalogued
}

TEST_F(Location, AMediumThatIsNotConnectedIsNamed) {
    MediumPlace away = place;
    away.Connected = false;
    // With Connected cleared the row is not looked up on disk. The message names the label and,
    // since there is no volume identity, the stored path.
    const FileLocation l = locateCatalogued(medium, away, root + "/medium/", "a.txt", 4, Date());
    EXPECT_EQ(l.status, Status::NotConnected);
    EXPECT_EQ(l.message, "medium Folder is not connected (no volume identity; stored path " + root +
                             "/medium)");
    EXPECT_TRUE(l.path.isEmpty());
}

TEST(OpenExtraction, AnEntryIsExtractedIntoAFolderOfItsOwn) {
    FreshHome home;
    const QString folder = QuorvaneTest::makeTempFolder(QStringLiteral("qv-extract"));
    const QString archive = folder + "/pack.zip";
    // Two entries share the name b/same.txt with different contents, and one entry name climbs two
    // folders up.
    writeFile(archive, QuorvaneTest::makeRawZip({QuorvaneTest::rawEntry("a/same.txt", "first"),
                                                 QuorvaneTest::rawEntry("b/same.txt", "second!"),
                                                 QuorvaneTest::rawEntry("b/same.txt", "third"),
                                                 QuorvaneTest::rawEntry("../../evil.txt", "x")}));
    FileQuorvaneCompressed entry;
    entry.Name = QStringLiteral("same.txt");
    entry.FolderName = QStringLiteral("b/");
    entry.Size = 5;

    QString error;
    const QString path = extractForOpening(archive, entry, &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "second!"); // of two of one name, the first (archives extract by name)
    // The copy goes under a Temp folder whose name starts with openFolderPrefix(). It has no owner
    // write permission, and nothing is written next to the archive.
    EXPECT_TRUE(path.contains("/Temp/" + openFolderPrefix())) << path.toStdString();
    EXPECT_FALSE(QFileInfo(path).permissions() & QFile::WriteOwner);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"pack.zip"}); // nothing beside

    // A stored name that climbs lands in the folder of the open all the same.
    entry.Name = QStringLiteral("evil.txt");
    entry.FolderName = QStringLiteral("../../");
    entry.Size = 1;
    const QString evil = extractForOpening(archive, entry, &error);
    ASSERT_FALSE(evil.isEmpty()) << error.toStdString();
    EXPECT_TRUE(evil.contains("/Temp/" + openFolderPrefix())) << evil.toStdString();
    // The climbing name keeps only its last part and is written inside the open folder.
    EXPECT_TRUE(evil.endsWith("/evil.txt"));

    entry.Name = QStringLiteral("gone.txt");
    EXPECT_TRUE(extractForOpening(archive, entry, &error).isEmpty());
    EXPECT_EQ(error, archive + " holds no entry ../../gone.txt any more");
    EXPECT_TRUE(extractForOpening(folder + "/none.zip", entry, &error).isEmpty());
    // A path that is not an archive fails with an error naming that path, not with a missing-entry
    // message.
    EXPECT_EQ(error, folder + "/none.zip cannot be read as an archive");
}

} // namespace
