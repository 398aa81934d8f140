/*
 * Turns media totals into per-group and per-day lists, and gives a zeroed list with one entry per
 * kind.
 */
#include "catalogue/Statistics.h"

#include <QMap>
#include <algorithm>

namespace QuorvaneSDK {

QList<KindFigures> emptyKindFigures() {
    QList<KindFigures> out;
    for (FileKind k : allFileKinds())
        out.append(KindFigures{k, 0, 0});
    return out;
}

QList<GroupTotals> groupTotals(const QList<MediumTotals>& media) {
    QMap<QString, GroupTotals> byGroup;
    for (const MediumTotals& m : media) {
        // The QMap keeps groups in name order, so the media of no group come first.
        GroupTotals& g = byGroup[m.Group];
        g.Group = m.Group;
        ++g.Media;
        g.Files += m.Files;
        g.Bytes += m.Bytes;
    }
    return byGroup.values();
}

QList<GrowthPoint> growth(const QList<MediumTotals>& media) {
    QMap<QDate, GrowthPoint> byDay;
    for (const MediumTotals& m : media) {
        if (!m.Dated.isValid())
            continue;
        GrowthPoint& p = byDay[m.Dated.date()];
        p.Day = m.Dated.date();
        ++p.Media;
        p.Files += m.Files;
        p.Bytes += m.Bytes;
    }
    QList<GrowthPoint> out = byDay.values();
    // Per-day sums become running totals: days of 1, 2 and 1 media give 1, 3 and 4.
    for (qsizetype i = 1; i < out.size(); ++i) {
        out[i].Media += out[i - 1].Media;
        out[i].Files += out[i - 1].Files;
        out[i].Bytes += out[i - 1].Bytes;
    }
    return out;
}

} // namespace QuorvaneSDK
