// The space map's layout: areas follow sizes, tiles never overlap and stay
// inside their folder, tiny entries are gathered into "other files".

#include "SpaceMapLayout.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace QuorvaneApp;
using namespace QuorvaneSDK;

namespace {

double area(const QRectF& r) {
    return r.width() * r.height();
}

bool inside(const QRectF& inner, const QRectF& outer) {
    // A small tolerance absorbs floating-point rounding in rectangles built from fractions.
    constexpr double e = 1e-6;
    return inner.left() >= outer.left() - e && inner.top() >= outer.top() - e &&
           inner.right() <= outer.right() + e && inner.bottom() <= outer.bottom() + e;
}

// Compares every pair once; an intersection area under 1e-6 counts as shared edges, not overlap.
void expectNoOverlap(const QList<QRectF>& rects) {
    for (qsizetype i = 0; i < rects.size(); ++i)
        for (qsizetype j = i + 1; j < rects.size(); ++j)
            EXPECT_LT(area(rects[i].intersected(rects[j])), 1e-6) << i << " and " << j;
}

TEST(SpaceMapLayoutTest, SquarifyGivesAreasInProportionWithoutOverlap) {
    const QRectF box(10, 20, 600, 400);
    // Covers a skewed list, one item, many equal items and zero sizes; for zeros only the area and
    // overlap checks apply, not the inside check.
    const QList<QList<double>> cases = {
        {6, 6, 4, 3, 2, 2, 1}, {1}, {1000, 1, 1, 1}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
        {3, 2, 0, 0},
    };
    for (const QList<double>& sizes : cases) {
        SCOPED_TRACE(sizes.size());
        const QList<QRectF> rects = squarify(sizes, box);
        ASSERT_EQ(rects.size(), sizes.size());
        double total = 0;
        for (double s : sizes)
            total += s;
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            // Example: in the first case the sizes total 24, so a 6 must get 6/24 of 240000, which
            // is 60000, within 0.24.
            EXPECT_NEAR(area(rects[i]), area(box) * sizes[i] / total, 1e-6 * area(box));
            if (sizes[i] > 0) {
                EXPECT_TRUE(inside(rects[i], box));
            }
        }
        expectNoOverlap(rects);
    }
    // Equal items in a square come out as near squares.
    const QList<QRectF> four = squarify({1, 1, 1, 1}, QRectF(0, 0, 100, 100));
    for (const QRectF& r : four)
        EXPECT_NEAR(r.width() / r.height(), 1.0, 1e-6);
    EXPECT_TRUE(squarify({}, box).isEmpty());
    // A box of zero width still returns one rectangle per size, each empty.
    EXPECT_TRUE(squarify({1, 2}, QRectF(0, 0, 0, 10)).at(0).isEmpty());
}

// /: big.iso (600), /a/ (300: x 200, y 100), and 1,000 files of 0.1 each.
SpaceTree sampleTree() {
    // The total is 600000 + 300000 + 1000 × 100 = 1,000,000 bytes, the divisor used below.
    SpaceTree t;
    t.addFolder("/");
    t.addFile("/", "big.iso", FileKind::Archives, 600000, 1);
    t.addFile("/a/", "x.jpg", FileKind::Images, 200000, 2);
    t.addFile("/a/", "y.mp3", FileKind::Audio, 100000, 3);
    for (int i = 0; i < 1000; ++i)
        t.addFile("/", QString("tiny%1").arg(i), FileKind::Other, 100, 10 + i);
    t.finish();
    return t;
}

TEST(SpaceMapLayoutTest, NestedTilesStayInsideTheirFolderAndTinyFilesAreGathered) {
    const SpaceTree tree = sampleTree();
    const QRectF box(0, 0, 500, 300);
    const SpaceMapOptions options;
    const QList<SpaceTile> tiles = layoutSpaceMap(tree, tree.root(), box, options);
    // Top: big.iso, /a/, one "other files" for the 1,000 tiny ones; in /a/: x, y.
    QList<QRectF> top;
    qint64 topBytes = 0;
    int others = 0;
    for (const SpaceTile& t : tiles) {
        if (t.Parent == -1) {
            top.append(t.Rect);
            topBytes += t.Bytes;
            // Example: big.iso holds 600000 of 1,000,000 bytes, so its tile must cover 0.6 ×
            // 150000 = 90000.
            EXPECT_NEAR(area(t.Rect), area(box) * double(t.Bytes) / 1000000.0, 1e-3);
        } else {
            const SpaceTile& parent = tiles[t.Parent];
            EXPECT_TRUE(parent.IsFolder);
            EXPECT_TRUE(inside(t.Rect, parent.Rect));
            EXPECT_EQ(t.Depth, parent.Depth + 1);
        }
        // A Node of -1 marks the gathered "other files" tile, which stands for all 1000 tiny
        // files, 100000 bytes in all.
        if (t.Node == -1) {
            ++others;
            EXPECT_EQ(t.Files, 1000);
            EXPECT_EQ(t.Bytes, 100000);
        }
    }
    EXPECT_EQ(top.size(), 3);
    EXPECT_EQ(topBytes, 1000000);
    EXPECT_EQ(others, 1);
    expectNoOverlap(top);
    // Five tiles: big.iso, /a/, the gathered tile, and x.jpg and y.mp3 inside /a/.
    EXPECT_EQ(tiles.size(), 5);
    // Room for every file: no "other files" tile.
    SpaceMapOptions fine = options;
    fine.MinArea = 0.01;
    // With a tiny MinArea nothing is gathered: 1003 files plus the /a/ folder make 1004 tiles.
    EXPECT_EQ(layoutSpaceMap(tree, tree.root(), box, fine).size(), 1004);
}

TEST(SpaceMapLayoutTest, AWholeMediumGivesNoMoreTilesThanThePictureHolds) {
    SpaceTree tree;
    // A fixed seed makes the random sizes, and so the layout, the same on every run.
    QRandomGenerator random(7);
    for (int d = 0; d < 30; ++d)
        tree.addFolder(QString("/d%1/").arg(d));
    for (int f = 0; f < 300; ++f)
        for (int i = 0; i < 100; ++i)
            tree.addFile(QString("/d%1/s%2/").arg(f % 30).arg(f), QString("f%1").arg(i),
                         FileKind::Other, random.bounded(1, 1000000), f * 100 + i + 1);
    tree.finish();
    const QRectF box(0, 0, 800, 600);
    const SpaceMapOptions options;
    const QList<SpaceTile> tiles = layoutSpaceMap(tree, tree.root(), box, options);
    // Each level divides its folder: at most two tiles per smallest area.
    EXPECT_LE(double(tiles.size()), 2 * area(box) / options.MinArea);
    for (const SpaceTile& t : tiles) {
        EXPECT_TRUE(inside(t.Rect, box));
        if (t.Parent >= 0) {
            EXPECT_TRUE(inside(t.Rect, tiles[t.Parent].Rect));
        }
    }
    // Zooming into a folder lays out only what it holds.
    const qint32 d0 = tree.folder("/d0/");
    ASSERT_GE(d0, 0);
    const QList<SpaceTile> zoomed = layoutSpaceMap(tree, d0, box, options);
    qint64 bytes = 0;
    for (const SpaceTile& t : zoomed)
        if (t.Parent == -1)
            bytes += t.Bytes;
    // The top-level tiles of the zoomed map together hold exactly the folder's bytes, the gathered
    // tile included.
    EXPECT_EQ(bytes, tree.node(d0).Bytes);
    // A root of -1 gives no tiles, here with the default options.
    EXPECT_TRUE(layoutSpaceMap(tree, -1, box).isEmpty());
}

} // namespace
