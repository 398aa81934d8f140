/*
 * Tests the code generator and the Main object. Candidate codes must be 13 digits with a first
 * digit from 1 to 9, must not repeat over many draws, and must differ between generators made back
 * to back. get_EAN13 gives codes not yet used in the table of the item kind; when its existence
 * check fails it raises one error event and still returns a code. The Main tests cover creating
 * the Uncompress work folder, detecting file types through Main's own extractor, looking up
 * extensions without regard to case, and deriving an audio CD identifier from a fake drive's table
 * of contents.
 */
#include "CatalogueFixture.h"

#include "analysis/AssociationsClass.h"
#include "catalogue/CodeGenerator.h"
#include "devices/CdIdentifier.h"
#include "foundation/BaseFolder.h"

#include <NX_TextExtractor/Extractor.h>

#include <QDir>
#include <QFile>

#include <QSet>

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

// Accepts exactly 13 characters, all digits, not starting with 0. For example, "0123456789012"
// fails on its first character and a 12-digit text fails on its length.
bool isCode(const QString& code) {
    if (code.size() != 13 || code.at(0) < QLatin1Char('1') || code.at(0) > QLatin1Char('9'))
        return false;
    for (QChar c : code) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

TEST(CodeGenerator, CandidatesAreThirteenDigitsAndSpread) {
    Database unused; // candidates ask no database
    // The callback is handed to the generator; this one ignores whatever text it is given.
    CodeGenerator codes(unused, [](const QString&) {});
    QSet<QString> seen;
    QSet<QChar> firstDigits;
    for (int i = 0; i < 5000; ++i) {
        const QString code = codes.candidate();
        ASSERT_TRUE(isCode(code)) << code.toStdString();
        seen.insert(code);
        firstDigits.insert(code.at(0));
    }
    // All 5000 draws must be distinct.
    EXPECT_EQ(seen.size(), 5000); // no repeats from re-seeding
    // Every first digit from 1 to 9 appears in 5000 draws.
    EXPECT_EQ(firstDigits.size(), 9);
}

TEST(CodeGenerator, TwoGeneratorsMadeAtOnceDiffer) {
    Database unused;
    CodeGenerator a(unused, [](const QString&) {});
    CodeGenerator b(unused, [](const QString&) {});
    // Generators built one right after the other must not start from the same candidate.
    EXPECT_NE(a.candidate(), b.candidate());
}

class CodesTest : public CatalogueTest {};

TEST_P(CodesTest, CodesAreFreeInTheirTable) {
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        // The item kind picks the table the code is checked against.
        const QString media = main().get_EAN13(Item::Media);
        const QString file = main().get_EAN13(Item::File);
        EXPECT_TRUE(isCode(media));
        EXPECT_TRUE(isCode(file));
        seen.insert(media);
    }
    EXPECT_EQ(seen.size(), 50);
    EXPECT_TRUE(errorEvents().isEmpty());
}

TEST_P(CodesTest, FailingCheckRaisesTheEventAndStillGivesACode) {
    // Without the Media table the existence check fails.
    dropTable(QStringLiteral("Media"));
    const QString code = main().get_EAN13(Item::Media);
    EXPECT_TRUE(isCode(code));
    ASSERT_EQ(errorEvents().size(), 1);
    // The event text ends with CR LF followed by the name of the failing check.
    EXPECT_TRUE(errorEvents().at(0).endsWith(QStringLiteral("\r\nexists_EAN13")));
}

QUORVANE_ENGINE_TEST_SUITE(CodesTest);

TEST(MainObject, MakesTheWorkFolderAndItsExtractorOnFirstUse) {
    Main main;
    // Constructing Main creates the Uncompress folder under the base folder.
    EXPECT_TRUE(QDir(QuorvaneSDK::baseFolder() + QStringLiteral("/Uncompress")).exists());
    const QString folder = makeTempFolder();
    QFile zip(folder + QStringLiteral("/a.zip"));
    ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
    // The file begins with the zip local-header signature, followed by 400 zero bytes.
    zip.write(QByteArray("PK\x03\x04", 4) + QByteArray(400, '\0'));
    zip.close();
    const NX_TextExtractor::FileType type = main.get_FileType(zip.fileName());
    // Main's get_FileType must agree with the extractor it holds.
    EXPECT_EQ(type, main.extractor().get_FileType(zip.fileName()));
    EXPECT_EQ(type.Type, NX_TextExtractor::TypesFile(11)); // the zip kind
}

TEST(MainObject, ExtensionsAreLookedUpLowerCasedOnce) {
    Main main;
    // ".TXT" and ".txt" give the same record, stored lower-cased. Its description and type must
    // match what AssociationsClass reports for ".txt".
    const Extension upper = main.get_Extension(QStringLiteral(".TXT"));
    const Extension lower = main.get_Extension(QStringLiteral(".txt"));
    EXPECT_EQ(upper.Extension, QStringLiteral(".txt"));
    EXPECT_EQ(upper, lower);
    QString description, type;
    QImage icon;
    AssociationsClass().GetInfoExtension(QStringLiteral(".txt"), description, type, icon);
    EXPECT_EQ(upper.ExtensionDescription, description);
    EXPECT_EQ(upper.ExtType, type);
    EXPECT_FALSE(type.isEmpty());
}

// A drive that reports a fixed table of contents.
class FixedDrive : public CdDriveAccess {
public:
    // Toggles what IsOpticalDrive reports. Open always succeeds with the fixed table.
    bool optical = true;
    class Toc : public CdTableOfContents {
    public:
        int NumberOfTracks(int& count) override {
            // The fake disc always reports ten tracks.
            count = 10;
            return 0;
        }
        int TrackPosition(int track, Msf& start) override {
            // Track n starts at minute 3(n−1), second 2, frame 0. Track 1 starts at 0:02:00 and
            // track 10 at 27:02:00.
            start = {(track - 1) * 3, 2, 0};
            return 0;
        }
        int TrackLength(int track, Msf& length) override {
            // Each track runs from its start to one frame before 45:00:00. Track 10 is
            // offset(45:00:00) − offset(27:02:00) − 1 frames long.
            length =
                Msf::fromOffset(Msf{45, 0, 0}.offset() - Msf{(track - 1) * 3, 2, 0}.offset() - 1);
            return 0;
        }
    };
    bool IsOpticalDrive(const QString&) override { return optical; }
    std::unique_ptr<CdTableOfContents> Open(const QString&, int& errorCode) override {
        errorCode = 0;
        return std::make_unique<Toc>();
    }
};

TEST(MainObject, AudioCdIdentifierComesFromTheDrivesTable) {
    Main main;
    FixedDrive drive;
    EXPECT_EQ(main.get_CDDBID(QStringLiteral("/dev/sr0"), drive), QStringLiteral("650a8a0a"));
    // A drive that is not optical gives an empty identifier.
    drive.optical = false;
    EXPECT_EQ(main.get_CDDBID(QStringLiteral("/"), drive), QString());
    // This call passes no drive object; a temporary folder lies on no optical drive.
    EXPECT_EQ(main.get_CDDBID(makeTempFolder()), QString()); // a folder on no optical drive
}

} // namespace
