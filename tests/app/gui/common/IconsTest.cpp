/*
 * Checks the icon lookups. A parameterised table maps each MediaType to the key mediaTypeIconKey
 * must return, and the matching mediaTypeIcon must draw something. A second test requires a
 * non-null picture for a set of named keys, an unknown key and each notice kind.
 */
#include "common/Icons.h"

#include <gtest/gtest.h>

using namespace QuorvaneGui;
using QuorvaneSDK::MediaType;

// One table row: a media type and the key expected for it.
struct MediaIconCase {
    MediaType type;
    const char* key;
};

class MediaTypeIcons : public ::testing::TestWithParam<MediaIconCase> {};

TEST_P(MediaTypeIcons, FollowTheMediaType) {
    EXPECT_EQ(mediaTypeIconKey(GetParam().type), QString::fromLatin1(GetParam().key));
    // A null pixmap would mean the key resolves to no image.
    EXPECT_FALSE(mediaTypeIcon(GetParam().type).pixmap(16, 16).isNull());
}

INSTANTIATE_TEST_SUITE_P(Types, MediaTypeIcons,
                         ::testing::Values(MediaIconCase{MediaType::CDRom, "16CD"},
                                           MediaIconCase{MediaType::NETWORK, "16NETWORKDISK"},
                                           MediaIconCase{MediaType::Removable, "16EXTERNAL"},
                                           MediaIconCase{MediaType::PCMCIA, "16SMART"},
                                           MediaIconCase{MediaType::SmartCard, "16SMART"},
                                           MediaIconCase{MediaType::AudioCD, "16CDAUDIO"},
                                           MediaIconCase{MediaType::FloppyDisk, "16FLOPPYDISK"},
                                           MediaIconCase{MediaType::FixedHD, "16HARDDISK"},
                                           MediaIconCase{MediaType::Unknow, "16UNKWON"},
                                           MediaIconCase{static_cast<MediaType>(42), "16UNKWON"}));

TEST(Icons, EveryKeyAndEveryNoticeKindHasAPicture) {
    // "no such key" is included, so an unknown key must still give a picture.
    for (const char* key :
         {"16PRINT", "16EXCEL", "16OPTIONS", "16TEXT", "16FILES", "16EXIT", "open", "close",
          "toomuch", "32GENERIC", "32NOTYETGROUPED", "no such key"})
        EXPECT_FALSE(quorvaneIcon(QString::fromLatin1(key)).pixmap(16, 16).isNull()) << key;
    // Each of the three notice kinds needs a 32-pixel picture.
    for (auto kind : {QuorvaneSDK::MessageType::Normal, QuorvaneSDK::MessageType::Warning,
                      QuorvaneSDK::MessageType::Error})
        EXPECT_FALSE(noticeIcon(kind).pixmap(32, 32).isNull());
}
