// Identities of media, on both engines: written and replaced by key, gone
// with their medium, and the list of media that presence works from (a
// medium without identity gives the folder its scan started from).

#include "CatalogueFixture.h"

#include "catalogue/MediumIdentityStore.h"

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

// Checks MediumIdentityStore on each engine of the suite. Media are added through the catalogue
// fixture, a store opened on db() writes and reads identities keyed by IDMedia, and raw counts of
// MediaIdentity confirm what was stored. A helper fills an identity with texts that are hard to
// carry, so an equal read-back shows each field survived. The tests cover replacement, loss with
// the medium, refusal of an unknown key, the location list in key order, and empty results once
// the table is gone.
class MediumIdentityStoreTest : public CatalogueTest {
protected:
    // Fills every field but VolumeCreated with quotes, an apostrophe, accents, an emoji and
    // spaces; the same key always gives an equal value, so later tests compare against a fresh
    // call.
    MediumIdentity identity(qint32 media) {
        MediumIdentity id;
        id.IDMedia = media;
        id.VolumeUuid = QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427");
        id.VolumeLabel = QStringLiteral("Bob's \"disc\" ünï 🎵");
        id.FileSystem = QStringLiteral("ext4");
        id.Capacity = 6e12;
        id.RootInVolume = QStringLiteral("/");
        id.FolderInVolume = QStringLiteral("/photos/l'été/");
        id.ScanRoot = QStringLiteral("/media/bob/USB STICK");
        id.ScannedPath = QStringLiteral("/media/bob/USB STICK/photos/l'été");
        return id;
    }
};

TEST_P(MediumIdentityStoreTest, WritesReplacesAndReadsBackByKey) {
    const qint32 media = addMedia(QStringLiteral("Stick"));
    MediumIdentityStore store(db());
    // A medium with no identity row gives an empty optional, not a default identity.
    EXPECT_FALSE(store.identity(media).has_value());

    MediumIdentity id = identity(media);
    ASSERT_TRUE(store.setIdentity(id));
    ASSERT_TRUE(store.identity(media).has_value());
    EXPECT_EQ(*store.identity(media), id);

    // Written again (the next scan): replaced, still one row.
    id.VolumeLabel = QStringLiteral("RENAMED");
    // VolumeCreated was unset in the first write, so the second write also checks that this field
    // is stored.
    id.VolumeCreated = QStringLiteral("2009-07-14 10:20:30");
    id.FolderInVolume = QStringLiteral("/");
    ASSERT_TRUE(store.setIdentity(id));
    EXPECT_EQ(*store.identity(media), id);
    EXPECT_EQ(scalar("SELECT count(*) FROM MediaIdentity"), 1);

    // Texts left null are stored empty; NUL characters never reach the engine.
    MediumIdentity sparse;
    sparse.IDMedia = media;
    // A NUL between two letters; reading back "AB" shows the NUL is dropped, and the text is not
    // cut at it.
    sparse.VolumeLabel = QStringLiteral("A") + QChar(0) + QStringLiteral("B");
    sparse.RootInVolume = QString();
    ASSERT_TRUE(store.setIdentity(sparse));
    const MediumIdentity back = *store.identity(media);
    EXPECT_EQ(back.VolumeLabel, "AB");
    EXPECT_EQ(back.RootInVolume, "");
    // None of the volume fields is set in sparse, and hasVolume() reports false for it.
    EXPECT_FALSE(back.hasVolume());
}

TEST_P(MediumIdentityStoreTest, GoesWithItsMedium) {
    const qint32 kept = addMedia(QStringLiteral("Kept")), gone = addMedia(QStringLiteral("Gone"));
    MediumIdentityStore store(db());
    ASSERT_TRUE(store.setIdentity(identity(kept)));
    ASSERT_TRUE(store.setIdentity(identity(gone)));
    // Deleting the medium through Main takes its identity with it; the other medium's identity
    // stays.
    main().delete_Media(gone);
    EXPECT_FALSE(store.identity(gone).has_value());
    EXPECT_TRUE(store.identity(kept).has_value());
    // No medium of that key: refused by the catalogue, nothing written.
    EXPECT_FALSE(store.setIdentity(identity(99999)));
    EXPECT_EQ(scalar("SELECT count(*) FROM MediaIdentity"), 1);
}

TEST_P(MediumIdentityStoreTest, ListsEveryMediumWithWhatFindsIt) {
    const qint32 known = addMedia(QStringLiteral("Known"));
    const qint32 old = addMedia(QStringLiteral("Old"));
    const qint32 empty = addMedia(QStringLiteral("Empty"));
    for (const char* folder : {"/data/x/", "/data/", "/data/x/y/", "/data/a b/"})
        addFile(old, QString::fromLatin1(folder), QStringLiteral("##nullfile##"));
    addFile(known, QStringLiteral("/zzz/"), QStringLiteral("f.txt"));
    MediumIdentityStore store(db());
    ASSERT_TRUE(store.setIdentity(identity(known)));

    const std::optional<QList<MediumLocation>> all = store.locations();
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), 3);
    EXPECT_EQ(all->at(0).IDMedia, known); // by key
    EXPECT_EQ(all->at(0).Label, "Known");
    EXPECT_EQ(all->at(0).Type, MediaType::FixedHD);
    ASSERT_TRUE(all->at(0).Identity.has_value());
    EXPECT_EQ(*all->at(0).Identity, identity(known));
    // A medium with an identity gets no FirstFolder, even though it has a file in /zzz/.
    EXPECT_TRUE(all->at(0).FirstFolder.isEmpty());
    EXPECT_FALSE(all->at(1).Identity.has_value());
    // This is the least folder, not the first one added. "/data/" is a prefix of the other three,
    // so it sorts before "/data/a b/", "/data/x/" and "/data/x/y/", while "/data/x/" was added
    // first.
    EXPECT_EQ(all->at(1).FirstFolder, "/data/");
    EXPECT_EQ(all->at(2).IDMedia, empty);
    // A medium with neither identity nor files still appears, with an empty folder.
    EXPECT_TRUE(all->at(2).FirstFolder.isEmpty());

    ASSERT_TRUE(store.location(old).has_value());
    EXPECT_EQ(store.location(old)->FirstFolder, "/data/");
    EXPECT_EQ(store.location(known)->Identity->VolumeUuid, identity(known).VolumeUuid);
    EXPECT_FALSE(store.location(99999).has_value());
    EXPECT_FALSE(store.location(0).has_value());
}

TEST_P(MediumIdentityStoreTest, AFailedQueryGivesNothing) {
    addMedia(QStringLiteral("Any"));
    // Without the identity table the queries fail, and both reads then give an empty optional
    // rather than a partial result.
    dropTable(QStringLiteral("MediaIdentity"));
    MediumIdentityStore store(db());
    EXPECT_FALSE(store.locations().has_value());
    EXPECT_FALSE(store.identity(1).has_value());
}

} // namespace

QUORVANE_ENGINE_TEST_SUITE(MediumIdentityStoreTest);
