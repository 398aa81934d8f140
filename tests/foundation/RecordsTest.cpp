/*
 * Pins the default state of the SDK's record types, the integer values of their enums, and the
 * name lookup of a Recordset. A freshly built record must read as zero, empty or null down through
 * its nested members, and each enum is compared with a fixed integer. A Recordset built from
 * column names and rows must find a field whatever its case, and a copy must keep its current row.
 */
#include "foundation/Records.h"
#include "engine/Recordset.h"

#include <gtest/gtest.h>

using namespace QuorvaneSDK;

TEST(Records, FreshRecordsAreEmpty) {
    const FileQuorvaneCompressed c;
    EXPECT_EQ(c.id, 0);
    EXPECT_TRUE(c.Name.isEmpty());
    EXPECT_TRUE(c.DateModified.isNull());
    EXPECT_EQ(c.ParentFile.id, 0);
    EXPECT_EQ(c.ParentFile.Media.id, 0);
    EXPECT_TRUE(c.Media.Label.isEmpty());
    EXPECT_EQ(c.Media.Type, MediaType::Unknow);
    EXPECT_TRUE(c.ExtensionInfo.SmallIcon.isNull());
    EXPECT_EQ(c.Flag, 0);

    const ErrorObject e;
    EXPECT_FALSE(e.isError());
    EXPECT_TRUE(e.Description.isEmpty());
    EXPECT_TRUE(e.OccuredOn.isNull());

    const QuorvaneSDK::SetUp s; // qualified: SetUp is also a gtest member
    EXPECT_FALSE(s.ScanSubFolders);
    EXPECT_EQ(s.CreateWordMaxWords, 0);
    EXPECT_TRUE(s.LastBackupWarning.isNull());

    const JPG j;
    EXPECT_EQ(j.Original, nullptr);
    EXPECT_TRUE(j.ThumbinalJPG.isNull());

    RarFile r;
    r.CompressedFiles.append(FileQuorvaneCompressed{});
    EXPECT_EQ(r.CompressedFiles.size(), 1);
}

// Each comparison fixes an integer, so reordering an enumerator or inserting one before these
// fails here; nondefinito sits apart at 99.
TEST(Records, EnumValuesAreTheStoredOnes) {
    EXPECT_EQ(static_cast<int>(SqlSyntax::Access2000), 0);
    EXPECT_EQ(static_cast<int>(SqlSyntax::SqlServer), 1);
    EXPECT_EQ(static_cast<int>(SqlSyntax::nondefinito), 99);
    EXPECT_EQ(static_cast<int>(MediaType::FixedHD), 8);
    EXPECT_EQ(static_cast<int>(MessageType::Warning), 2);
    EXPECT_EQ(static_cast<int>(UseAPIPaintPicture::APIStretchBlt), 3);
    EXPECT_EQ(static_cast<int>(SizeType::GBytes), 3);
    EXPECT_EQ(static_cast<int>(CompressorType::RAR), 1);
}

TEST(RecordsetFields, NamesAreFoundWhateverTheirCaseAndAskedAgain) {
    QuorvaneSDK::Recordset rs({QStringLiteral("IDFile"), QStringLiteral("FolderName")},
                              {{QVariant(7), QVariant(QStringLiteral("/a/"))},
                               {QVariant(8), QVariant(QStringLiteral("/b/"))}});
    rs.MoveFirst();
    // Two rounds check that asking again, after the first lookup has been answered, still gives
    // the same index for every spelling and -1 for the missing name.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(rs.fieldIndex(QStringLiteral("FolderName")), 1);
        EXPECT_EQ(rs.fieldIndex(QStringLiteral("foldername")), 1);
        EXPECT_EQ(rs.fieldIndex(QStringLiteral("FOLDERNAME")), 1);
        EXPECT_EQ(rs.fieldIndex(QStringLiteral("Missing")), -1);
    }
    EXPECT_EQ(rs.text(QStringLiteral("FolderName")), QStringLiteral("/a/"));
    rs.MoveNext();
    EXPECT_EQ(rs.text(QStringLiteral("foldername")), QStringLiteral("/b/"));
    // A copy answers for itself.
    const QuorvaneSDK::Recordset copy = rs;
    // The copy is taken after MoveNext, so reading IDFILE from it gives 8 from the second row, not
    // 7 from the first.
    EXPECT_EQ(copy.toLong(QStringLiteral("IDFILE")), 8);
}
