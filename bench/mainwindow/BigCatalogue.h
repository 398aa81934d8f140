#pragma once
// The catalogue the main window is measured on: a fixed layout of files in
// media, written through the catalogue API the way a scan writes them (a
// virtual row per folder, the files' rows in batches).
//
//   medium 1 "Big medium":   200,000 files in 10,000 folders (100 x 99 + 100)
//   medium 2 "Large folder": 100,000 files in one folder, /photos/
//   the other media:         the rest of the files, 50 folders each

#include "engine/Database.h"

#include <QString>

namespace QuorvaneBench {

struct CatalogueShape {
    qint64 files = 1000000;
    int media = 100;
    qint64 bigMediumFiles = 200000;
    int bigMediumFolders = 10000;
    qint64 largeFolderFiles = 100000;
};

inline const QString kBigMedium = QStringLiteral("Big medium");
inline const QString kLargeFolderMedium = QStringLiteral("Large folder");
inline const QString kLargeFolder = QStringLiteral("/photos/");

// Fills an empty catalogue (schema made here); prints its progress. False
// when a write failed.
bool makeBigCatalogue(QuorvaneSDK::Database& db, const CatalogueShape& shape);

// A medium of `files` files in one folder added to a made catalogue, for
// the steps that delete (serial number BENCH-index); its id, 0 when a
// write failed.
qint32 addScratchMedium(QuorvaneSDK::Database& db, const QString& label, int index,
                        const QString& folder, qint64 files);

// The shape of a catalogue of `files` files: the layout above, kept in
// proportion below 400,000 files.
CatalogueShape shapeOf(qint64 files);

// The SQLite file of that catalogue, made once and kept (build/bench-data,
// or $QUORVANE_BENCH_DATA); "" when it could not be made.
QString keptSqliteCatalogue(const CatalogueShape& shape);

} // namespace QuorvaneBench
