#pragma once
// The statistics queries (see Statistics.h): each reads the catalogue once
// and aggregates in C++ what SQL cannot say per engine alike (kinds of
// file from extensions, folder sizes with their sub-folders). Medium 0 means
// the whole catalogue. A failed query throws CatalogueError (the database
// layer has reported it already).

#include "catalogue/SpaceTree.h"
#include "catalogue/Statistics.h"

namespace QuorvaneSDK {

class Database;

// The catalogue's figures that need every file row, read in one pass.
struct CatalogueFigures {
    QList<KindFigures> Kinds;
    QList<MediumTotals> Media;
    QList<SizedEntry> LargestFolders;
};

class StatisticsStore {
public:
    explicit StatisticsStore(Database& db) : m_db(db) {}

    // Files and bytes per kind of file.
    QList<KindFigures> kinds(qint32 IDMedia = 0);
    // The `count` largest files, largest first (then by key).
    QList<SizedEntry> largestFiles(qint32 IDMedia, int count);
    // The `count` largest folders with everything below them, largest first
    // (then by medium and name); a medium's top folder is the medium itself
    // and is not listed.
    QList<SizedEntry> largestFolders(qint32 IDMedia, int count);
    // Every medium (or only IDMedia), by label then key, with its totals.
    QList<MediumTotals> mediaTotals(qint32 IDMedia = 0);
    // The folders and files of one medium, for the space map.
    SpaceTree spaceTree(qint32 IDMedia);
    // kinds(), mediaTotals() and largestFolders(0, largestCount) of the whole
    // catalogue from one grouped pass over the file rows (each alone would
    // read them all again).
    CatalogueFigures catalogueFigures(int largestCount);

private:
    // Only IDMedia and Label filled.
    QList<MediumTotals> mediaTotalsLabelsOnly();
    // Every medium by label then key, without figures.
    QList<MediumTotals> mediaWithoutFigures();

    Database& m_db;
};

} // namespace QuorvaneSDK
