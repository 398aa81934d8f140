#pragma once
// The squarified treemap of a space tree (the space map): rectangles whose
// areas follow the sizes, as near to squares as the row-by-row method gives,
// each folder's content nested inside it below a strip for its name. Files
// and folders too small to see (under minArea pixels) are gathered into one
// "other files" tile per folder, so a medium of hundreds of thousands of
// files gives only as many tiles as the picture can show. A pure function:
// it can run on any thread.

#include "catalogue/SpaceTree.h"

#include <QList>
#include <QRectF>

namespace QuorvaneApp {

struct SpaceTile {
    QRectF Rect;
    qint32 Node = -1;   // the tree's node; -1 for the "other files" of a folder
    qint32 Parent = -1; // the tile of the folder around it; -1 at the top
    int Depth = 0;      // 0 for the tiles of the folder shown
    qint64 Bytes = 0;
    qint64 Files = 0; // files the tile stands for
    bool IsFolder = false;
    QuorvaneSDK::FileKind Kind = QuorvaneSDK::FileKind::Other;
};

struct SpaceMapOptions {
    double MinArea = 24;   // square pixels; smaller entries become "other files"
    double Header = 14;    // the strip over a folder's content for its name
    double Padding = 2;    // between a folder's border and its content
    double MinContent = 6; // a folder's content shown only when at least this wide and high
};

// The tiles of the content of folder `top` laid out in `area`, parents before
// their children. Nodes of size 0 take no room.
QList<SpaceTile> layoutSpaceMap(const QuorvaneSDK::SpaceTree& tree, qint32 top, const QRectF& area,
                                const SpaceMapOptions& options = {});

// The rectangles of items of the given sizes (largest first) filling
// `area`, squarified; sizes of 0 give empty rectangles.
QList<QRectF> squarify(const QList<double>& sizes, const QRectF& area);

} // namespace QuorvaneApp
