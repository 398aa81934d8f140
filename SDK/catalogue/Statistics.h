#pragma once
// The figures of the statistics: what kinds of file a medium or the whole
// catalogue holds, its largest files and folders, totals by medium and by
// group, and how the catalogue grew. Sizes are bytes. Archive entries are
// not counted: their archive file is.

#include "catalogue/FileKinds.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace QuorvaneSDK {

struct KindFigures {
    FileKind Kind = FileKind::Other;
    qint64 Files = 0;
    qint64 Bytes = 0;

    friend bool operator==(const KindFigures&, const KindFigures&) = default;
};

// One entry of a "largest" list: a file, or a folder with everything below it.
struct SizedEntry {
    qint32 IDMedia = 0;
    QString MediaLabel;
    QString FolderName; // the catalogue's folder name ("/a/b/")
    QString Name;       // the file's name; "" for a folder
    qint32 IDFile = 0;  // 0 for a folder
    qint64 Files = 0;   // 1 for a file
    qint64 Bytes = 0;

    friend bool operator==(const SizedEntry&, const SizedEntry&) = default;
};

struct MediumTotals {
    qint32 IDMedia = 0;
    QString Label;
    QString Group;
    qint64 Files = 0;
    qint64 Folders = 0;
    qint64 Bytes = 0;
    // When the medium was catalogued, as far as the catalogue tells: the
    // newest modification time among its files (the catalogue keeps no scan
    // time of its own); invalid for a medium without files.
    QDateTime Dated;

    friend bool operator==(const MediumTotals&, const MediumTotals&) = default;
};

struct GroupTotals {
    QString Group; // "" for the media of no group
    qint64 Media = 0;
    qint64 Files = 0;
    qint64 Bytes = 0;

    friend bool operator==(const GroupTotals&, const GroupTotals&) = default;
};

// The catalogue as it stood on a day: everything dated up to that day.
struct GrowthPoint {
    QDate Day;
    qint64 Media = 0;
    qint64 Files = 0;
    qint64 Bytes = 0;

    friend bool operator==(const GrowthPoint&, const GrowthPoint&) = default;
};

// Every kind, in allFileKinds() order, zero where none.
QList<KindFigures> emptyKindFigures();
// Totals by group, by group name ("" first), from the media's totals.
QList<GroupTotals> groupTotals(const QList<MediumTotals>& media);
// One point per day that dates a medium, running totals, oldest first;
// media without a date are left out.
QList<GrowthPoint> growth(const QList<MediumTotals>& media);

} // namespace QuorvaneSDK
