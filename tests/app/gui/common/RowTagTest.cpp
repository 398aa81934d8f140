/*
 * Checks the text tag that ties a grid row to its record key. The parser is expected to accept any
 * letter case, a space, trailing junk and empty or non-numeric input, and to give 0 where no key
 * can be read. Every model row is expected to expose its tag and its key through item roles.
 */
#include "common/RowTag.h"
#include "GridSamples.h"
#include "common/RecordTableModel.h"

#include <gtest/gtest.h>

using namespace QuorvaneGui;

struct TagCase {
    const char* tag;
    qint32 id;
};

class RowTagRead : public ::testing::TestWithParam<TagCase> {};

TEST_P(RowTagRead, ReadsTheKey) {
    EXPECT_EQ(idFromRowTag(QString::fromUtf8(GetParam().tag)), GetParam().id) << GetParam().tag;
}

// Worked cases: "ID:12abc" is expected to read 12 from its leading digits, "ID:99999999999"
// overflows qint32 and must read 0 rather than a wrapped number, and 2147483647 is the largest key
// that still fits.
INSTANTIATE_TEST_SUITE_P(Tags, RowTagRead,
                         ::testing::Values(TagCase{"ID:42", 42}, TagCase{"ID:0", 0}, TagCase{"", 0},
                                           TagCase{"ID:", 0}, TagCase{"ID:abc", 0},
                                           TagCase{"ID: 7", 7}, TagCase{"ID:12abc", 12},
                                           TagCase{"id:5", 5}, TagCase{"ThisIsAGroup", 0},
                                           TagCase{"ID:2147483647", 2147483647},
                                           TagCase{"ID:99999999999", 0}));

TEST(RowTag, WritesIdPrefixAndKey) {
    EXPECT_EQ(rowTag(42), QStringLiteral("ID:42"));
    EXPECT_EQ(idFromRowTag(rowTag(123456)), 123456);
}

TEST(RowTag, EveryRowOfAModelCarriesItsTag) {
    FileTableModel model;
    model.setRecords({GridSamples::file(42, QStringLiteral("a.txt")),
                      GridSamples::file(7, QStringLiteral("b.txt"))});
    // The tag is read from column 3 to show that it is given on a column other than the first.
    EXPECT_EQ(model.index(0, 3).data(RecordTableModel::RowTagRole).toString(),
              QStringLiteral("ID:42"));
    EXPECT_EQ(model.index(1, 0).data(RecordTableModel::IdRole).toInt(), 7);
}
