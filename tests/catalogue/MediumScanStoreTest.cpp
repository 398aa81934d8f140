// What a medium's scans keep beside its files, on both engines: its exclude
// rules (replaced whole, in their order, gone with the medium) and whether
// its last scan finished.

#include "CatalogueFixture.h"

#include "catalogue/MediumScanStore.h"

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

class MediumScanStoreTest : public CatalogueTest {};

TEST_P(MediumScanStoreTest, RulesAreReplacedWholeAndReadBackInTheirOrder) {
    const qint32 media = addMedia(QStringLiteral("Stick"));
    MediumScanStore store(db());
    EXPECT_FALSE(store.excludes(media).has_value());

    MediumExcludes first{
        {"*.tmp", "!keep.tmp", "node_modules/", "l'été/**", "  padded  "}, false, true};
    ASSERT_TRUE(store.setExcludes(media, first));
    EXPECT_EQ(store.excludes(media), first);

    const MediumExcludes second{{"/build"}, true, false};
    ASSERT_TRUE(store.setExcludes(media, second));
    EXPECT_EQ(store.excludes(media), second);
    EXPECT_EQ(scalar("SELECT count(*) FROM MediaExcludeRules"), 1);

    // No rules of its own: still stored, so that its updates know.
    ASSERT_TRUE(store.setExcludes(media, MediumExcludes{}));
    EXPECT_EQ(store.excludes(media), MediumExcludes{});
}

TEST_P(MediumScanStoreTest, IncompleteIsSetAndClearedPerMedium) {
    const qint32 a = addMedia(QStringLiteral("A")), b = addMedia(QStringLiteral("B"));
    MediumScanStore store(db());
    EXPECT_FALSE(store.isIncomplete(a));
    EXPECT_EQ(store.incompleteMedia(), QSet<qint32>{});
    ASSERT_TRUE(store.setIncomplete(a, true));
    ASSERT_TRUE(store.setIncomplete(b, true));
    ASSERT_TRUE(store.setIncomplete(b, false));
    EXPECT_TRUE(store.isIncomplete(a));
    EXPECT_FALSE(store.isIncomplete(b));
    EXPECT_EQ(store.incompleteMedia(), QSet<qint32>{a});
    // The flag and the rules share the medium's row.
    ASSERT_TRUE(store.setExcludes(a, MediumExcludes{{"*.iso"}, true, false}));
    EXPECT_TRUE(store.isIncomplete(a));
    EXPECT_EQ(scalar("SELECT count(*) FROM MediaScanState"), 2);
}

TEST_P(MediumScanStoreTest, GoesWithItsMedium) {
    const qint32 kept = addMedia(QStringLiteral("Kept")), gone = addMedia(QStringLiteral("Gone"));
    MediumScanStore store(db());
    for (qint32 id : {kept, gone}) {
        ASSERT_TRUE(store.setExcludes(id, MediumExcludes{{"*.tmp", "cache/"}, true, false}));
        ASSERT_TRUE(store.setIncomplete(id, true));
    }
    main().delete_Media(gone);
    EXPECT_FALSE(store.excludes(gone).has_value());
    EXPECT_EQ(store.incompleteMedia(), QSet<qint32>{kept});
    EXPECT_EQ(scalar("SELECT count(*) FROM MediaExcludeRules"), 2);
    // No medium of that key: refused by the catalogue, nothing written.
    EXPECT_FALSE(store.setExcludes(99999, MediumExcludes{{"x"}, true, false}));
    EXPECT_EQ(scalar("SELECT count(*) FROM MediaExcludeRules"), 2);
}

TEST_P(MediumScanStoreTest, AFailedQueryGivesNothing) {
    const qint32 media = addMedia(QStringLiteral("Any"));
    dropTable(QStringLiteral("MediaScanState"));
    MediumScanStore store(db());
    EXPECT_FALSE(store.incompleteMedia().has_value());
    EXPECT_FALSE(store.excludes(media).has_value());
    EXPECT_FALSE(store.isIncomplete(media));
}

} // namespace

QUORVANE_ENGINE_TEST_SUITE(MediumScanStoreTest);
