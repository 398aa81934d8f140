/*
 * Lays out a nested squarified treemap. layoutSpaceMap keeps a stack of folders still to fill. For
 * each one, contentOf picks the children big enough for a tile of their own, and their sizes, plus
 * one lumped item for the rest, are sorted largest first and passed to squarify, which cuts the
 * rectangle row by row. Folder tiles with enough inner room after padding and header go back on
 * the stack, so each tile's parent is appended before it and Parent is an index into the returned
 * list.
 */
#include "SpaceMapLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace QuorvaneApp {

using namespace QuorvaneSDK;

namespace {

// The worst aspect ratio of a row of areas laid along a side of `side`.
double worst(double sum, double smallest, double largest, double side) {
    // Guards the divisions: a row with no area counts as infinitely bad.
    if (sum <= 0 || smallest <= 0)
        return std::numeric_limits<double>::infinity();
    const double s2 = side * side;
    const double sum2 = sum * sum;
    // A row of total area sum along side s is sum/s thick, so each item's ratio depends on its own
    // area. Example: s=4 with two items of 8 gives sum=16 and max(16*8/256, 256/(16*8)) = max(0.5,
    // 2) = 2, which is a 4-thick row of two 4x2 items.
    return std::max(s2 * largest / sum2, sum2 / (s2 * smallest));
}

} // namespace

QList<QRectF> squarify(const QList<double>& sizes, const QRectF& area) {
    QList<QRectF> out(sizes.size());
    double total = 0;
    for (double s : sizes)
        total += std::max(s, 0.0);
    // Negative sizes count as 0. When nothing has size, or the area is degenerate, every rectangle
    // stays empty.
    if (total <= 0 || area.width() <= 0 || area.height() <= 0)
        return out;
    // scale turns sizes into pixel areas whose sum is exactly the area.
    const double scale = area.width() * area.height() / total;
    QRectF free = area;
    qsizetype i = 0;
    // Stops at the first non-positive size, since sizes come largest first. That item and all
    // after it keep empty rectangles.
    while (i < sizes.size() && std::max(sizes[i], 0.0) > 0) {
        const bool wide = free.width() >= free.height();
        const double side = wide ? free.height() : free.width();
        // Grow the row while its worst aspect ratio improves.
        qsizetype end = i;
        double sum = 0, largest = 0, smallest = 0;
        while (end < sizes.size()) {
            const double a = std::max(sizes[end], 0.0) * scale;
            if (a <= 0)
                break;
            const double nsum = sum + a;
            const double nlargest = std::max(largest, a);
            const double nsmallest = end == i ? a : std::min(smallest, a);
            if (end > i &&
                worst(nsum, nsmallest, nlargest, side) > worst(sum, smallest, largest, side))
                break;
            sum = nsum;
            largest = nlargest;
            smallest = nsmallest;
            ++end;
        }
        // The row takes a strip of the free rectangle as thick as its area needs.
        const bool last = end >= sizes.size() || std::max(sizes[end], 0.0) <= 0;
        // The final row takes all the remaining thickness so that rounding leaves no gap. Other
        // rows are clamped to the free rectangle.
        const double thick = last ? (wide ? free.width() : free.height())
                                  : std::min(sum / side, wide ? free.width() : free.height());
        double at = wide ? free.top() : free.left();
        for (qsizetype k = i; k < end; ++k) {
            const double a = std::max(sizes[k], 0.0) * scale;
            const double len =
                k + 1 == end ? (wide ? free.bottom() : free.right()) - at : a / thick;
            out[k] =
                wide ? QRectF(free.left(), at, thick, len) : QRectF(at, free.top(), len, thick);
            at += len;
        }
        // The strip is cut off along the longer side, and the next row fills what is left.
        free = wide ? QRectF(free.left() + thick, free.top(), free.width() - thick, free.height())
                    : QRectF(free.left(), free.top() + thick, free.width(), free.height() - thick);
        i = end;
    }
    return out;
}

namespace {

struct Pending {
    qint32 node;
    qint32 tile; // -1 for the top folder
    QRectF rect;
    int depth;
};

// The children worth a tile of their own, and the rest gathered into one.
void contentOf(const SpaceTree& tree, const SpaceNode& folder, double area, double minArea,
               QList<qint32>& shown, qint64& restBytes, qint64& restFiles) {
    // perByte maps the folder's bytes onto the pixels of its rectangle. An empty folder gives 0,
    // so with a positive MinArea no child gets a tile.
    const double perByte = folder.Bytes > 0 ? area / double(folder.Bytes) : 0;
    for (qint32 c : folder.Children) {
        const SpaceNode& n = tree.node(c);
        if (n.Bytes <= 0)
            break; // largest first: the rest are empty too
        if (double(n.Bytes) * perByte >= minArea) {
            shown.append(c);
        } else {
            restBytes += n.Bytes;
            restFiles += n.Files;
        }
    }
}

} // namespace

QList<SpaceTile> layoutSpaceMap(const SpaceTree& tree, qint32 top, const QRectF& area,
                                const SpaceMapOptions& options) {
    QList<SpaceTile> tiles;
    if (top < 0 || top >= tree.nodeCount())
        return tiles;
    // Used as a stack: the folder pushed last is filled next.
    QList<Pending> pending{{top, -1, area, 0}};
    while (!pending.isEmpty()) {
        const Pending p = pending.takeLast();
        const SpaceNode& folder = tree.node(p.node);
        QList<qint32> shown;
        qint64 restBytes = 0, restFiles = 0;
        contentOf(tree, folder, p.rect.width() * p.rect.height(), options.MinArea, shown, restBytes,
                  restFiles);
        QList<double> sizes;
        for (qint32 c : shown)
            sizes.append(double(tree.node(c).Bytes));
        // "other files" is laid out as one more item; it may sit out of order.
        if (restBytes > 0)
            sizes.append(double(restBytes));
        // Indices are sorted rather than the sizes themselves, which keeps each rectangle linked
        // to its child or to the rest item (index shown.size()). stable_sort keeps ties in their
        // original order.
        QList<qsizetype> order(sizes.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&sizes](qsizetype a, qsizetype b) { return sizes[a] > sizes[b]; });
        QList<double> sorted;
        for (qsizetype k : order)
            sorted.append(sizes[k]);
        const QList<QRectF> rects = squarify(sorted, p.rect);
        for (qsizetype r = 0; r < rects.size(); ++r) {
            const qsizetype k = order[r];
            SpaceTile t;
            t.Rect = rects[r];
            t.Parent = p.tile;
            t.Depth = p.depth;
            // An index past the shown children is the lumped rest, which keeps Node -1 and
            // IsFolder false and is never nested.
            if (k < shown.size()) {
                const SpaceNode& n = tree.node(shown[k]);
                t.Node = shown[k];
                t.Bytes = n.Bytes;
                t.Files = n.Files;
                t.IsFolder = n.IsFolder;
                t.Kind = n.Kind;
            } else {
                t.Bytes = restBytes;
                t.Files = restFiles;
            }
            tiles.append(t);
            if (!t.IsFolder)
                continue;
            // Header keeps the top strip free for the name. The content is nested only when the
            // inner box is at least MinContent both ways.
            const QRectF inner = t.Rect.adjusted(options.Padding, options.Header, -options.Padding,
                                                 -options.Padding);
            if (inner.width() >= options.MinContent && inner.height() >= options.MinContent)
                pending.append({t.Node, qint32(tiles.size() - 1), inner, p.depth + 1});
        }
    }
    return tiles;
}

} // namespace QuorvaneApp
