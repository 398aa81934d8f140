// The key windows of the search as the user types: steps, or walks
// sized by the rows the walks before found, handing the rest of the range
// to the name index once a walk could not fill the next page.

#include "KeyWindows.h"

#include <QList>
#include <gtest/gtest.h>

using QuorvaneApp::KeyWindows;

namespace {

TEST(KeyWindowsTest, StepsGrowWhileTheyFindLessThanAPageAndTheWholeRange) {
    KeyWindows steps(100, 0, 1000);
    EXPECT_EQ(steps.next(0, 10000, 10), 100);
    steps.read(0, 100, 10); // a full page: the same step
    EXPECT_EQ(steps.next(100, 10000, 10), 200);
    qint32 after = 200;
    QList<qint32> widths;
    for (int i = 0; i < 5; ++i) { // nothing found: 200, 400, 800, then no wider
        steps.read(after - (widths.isEmpty() ? 100 : widths.last()), after, 3);
        const qint32 upTo = steps.next(after, 10000, 10);
        widths << upTo - after;
        after = upTo;
    }
    EXPECT_EQ(widths, (QList<qint32>{200, 400, 800, 800, 800}));
    EXPECT_EQ(steps.next(9950, 10000, 10), 10000);
    EXPECT_FALSE(steps.toNameIndex());

    KeyWindows whole(0, 0, 1000);
    EXPECT_EQ(whole.next(0, 5000, 10), 5000);
    EXPECT_TRUE(whole.toNameIndex());
}

TEST(KeyWindowsTest, WalksFollowWhatTheyFound) {
    // First walk 64 keys (first page 10 rows), none wider than 500: the
    // rows the first walk found and the next limit -> the next upper key,
    // or the whole rest through the name index.
    struct Case {
        const char* what;
        qsizetype firstRows;
        qint32 limit;
        qint32 upTo;
        bool index;
    };
    const Case cases[] = {
        {"common: never narrower than the first walk", 64, 10, 64 + 64, false},
        {"a row in eight keys: 8 x 1.25 keys per row", 8, 45, 64 + 450, false},
        {"a large page: the widest walk", 8, 500, 64 + 500, false},
        {"too rare for the widest walk to fill a first page", 1, 20, 5000, true},
        {"none found", 0, 1, 5000, true},
    };
    for (const Case& c : cases) {
        KeyWindows windows(0, 64, 500);
        EXPECT_EQ(windows.next(0, 5000, 10), 64) << c.what;
        windows.read(0, 64, c.firstRows);
        EXPECT_EQ(windows.next(64, 5000, c.limit), c.upTo) << c.what;
        EXPECT_EQ(windows.toNameIndex(), c.index) << c.what;
    }
}

TEST(KeyWindowsTest, OnceTheNameIndexTakesOverItKeepsTheRestAndANearEndStopsAtTheEnd) {
    KeyWindows windows(0, 64, 1000);
    windows.next(0, 5000, 10);
    windows.read(0, 64, 0);
    EXPECT_EQ(windows.next(64, 5000, 10), 5000);
    windows.read(64, 300, 10); // a page of the rest: still the name index
    EXPECT_EQ(windows.next(300, 5000, 10), 5000);

    KeyWindows nearEnd(0, 64, 1000);
    EXPECT_EQ(nearEnd.next(4990, 5000, 10), 5000);
}

} // namespace
