// The space tree and the kinds of file, without a database.

#include "catalogue/SpaceTree.h"
#include "catalogue/FileKinds.h"

#include <gtest/gtest.h>

using namespace QuorvaneSDK;

namespace {

// Extensions match without regard to a leading dot or letter case, as ".JPG" and "WAV" show. An
// empty extension, a lone dot, an unknown extension and one holding a slash all give Other.
TEST(FileKindsTest, ExtensionsGiveTheirKind) {
    const struct {
        const char* ext;
        FileKind kind;
    } cases[] = {
        {"jpg", FileKind::Images},    {".JPG", FileKind::Images},
        {"png", FileKind::Images},    {"mp3", FileKind::Audio},
        {"WAV", FileKind::Audio},     {"avi", FileKind::Video},
        {"mkv", FileKind::Video},     {"doc", FileKind::Documents},
        {"pdf", FileKind::Documents}, {"html", FileKind::Documents},
        {"ini", FileKind::Documents}, {"zip", FileKind::Archives},
        {"rar", FileKind::Archives},  {"arj", FileKind::Archives},
        {"iso", FileKind::Archives},  {"exe", FileKind::Programs},
        {"dll", FileKind::Programs},  {"", FileKind::Other},
        {".", FileKind::Other},       {"qzx-unknown", FileKind::Other},
        {"a/b", FileKind::Other},
    };
    // The streamed extension names the failing case in the message, since one loop checks all of
    // them.
    for (const auto& c : cases)
        EXPECT_EQ(fileKindOfExtension(QString::fromLatin1(c.ext)), c.kind) << c.ext;
    // Seven kinds, the same seven the table above covers.
    EXPECT_EQ(allFileKinds().size(), 7);
    EXPECT_EQ(fileKindKey(FileKind::Programs), QStringLiteral("programs"));
}

// Gives the children's names in the order the tree keeps them, so the tests below can check that
// order as well as the members.
QStringList childNames(const SpaceTree& t, qint32 node) {
    QStringList out;
    for (qint32 c : t.node(node).Children)
        out << t.node(c).Name;
    return out;
}

// Root bytes are 50 + 20 + 5 = 75. Each addFile adds one file whatever its last argument, so Files
// is 3. After finish the children come largest first: "a" (70), "top.txt" (5), "empty" (0). Under
// "a" they are "c" (50) and then "x.txt" (20).
TEST(SpaceTreeTest, SumsUpwardsAndFindsTheNearestStoredParent) {
    SpaceTree t;
    // Files before their folder rows, and /a/b/ missing: /a/b/c/ hangs on /a/.
    t.addFile(QStringLiteral("/a/b/c/"), QStringLiteral("deep.bin"), FileKind::Other, 50, 3);
    t.addFile(QStringLiteral("/a/"), QStringLiteral("x.txt"), FileKind::Documents, 20, 1);
    t.addFile(QStringLiteral("/"), QStringLiteral("top.txt"), FileKind::Documents, 5, 2);
    t.addFolder(QStringLiteral("/a/"));
    t.addFolder(QStringLiteral("/"));
    t.addFolder(QStringLiteral("/empty/"));
    t.finish();
    const SpaceNode& root = t.node(t.root());
    EXPECT_EQ(root.FolderName, QStringLiteral("/"));
    EXPECT_EQ(root.Bytes, 75);
    EXPECT_EQ(root.Files, 3);
    EXPECT_EQ(childNames(t, t.root()), (QStringList{"a", "top.txt", "empty"}));
    const qint32 a = t.folder(QStringLiteral("/a/"));
    EXPECT_EQ(t.node(a).Bytes, 70);
    EXPECT_EQ(childNames(t, a), (QStringList{"c", "x.txt"}));
    const qint32 c = t.folder(QStringLiteral("/a/b/c/"));
    // /a/b/ was never added, so /a/b/c/ hangs on /a/, its nearest stored ancestor.
    EXPECT_EQ(t.node(c).Parent, a);
    // The path runs from the root down to the node, both ends included.
    EXPECT_EQ(t.pathTo(c), (QList<qint32>{t.root(), a, c}));
}

// No "/" folder is stored here, and backslash separators work as slashes do. The root is node 0,
// above both /x/ and \y\. It sums 1 + 2 + 40 = 43 bytes and 1 + 1 + 4 = 6 files, because
// addFolderContent adds a folder's file count and bytes in one call.
TEST(SpaceTreeTest, SeveralTopFoldersHangOnTheMediumsNode) {
    SpaceTree t;
    t.addFile(QStringLiteral("/x/"), QStringLiteral("1"), FileKind::Other, 1, 1);
    t.addFile(QStringLiteral("\\y\\"), QStringLiteral("2"), FileKind::Other, 2, 2);
    t.addFolderContent(QStringLiteral("\\y\\z\\"), 4, 40);
    t.finish();
    EXPECT_EQ(t.root(), 0);
    EXPECT_EQ(t.node(0).Bytes, 43);
    EXPECT_EQ(t.node(0).Files, 6);
    EXPECT_EQ(t.node(t.folder(QStringLiteral("\\y\\z\\"))).Parent,
              t.folder(QStringLiteral("\\y\\")));
    // A tree with nothing added still gets a root after finish, with zero bytes and no children.
    SpaceTree empty;
    empty.finish();
    EXPECT_EQ(empty.node(empty.root()).Bytes, 0);
    EXPECT_TRUE(empty.node(empty.root()).Children.isEmpty());
}

} // namespace
