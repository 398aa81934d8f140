#pragma once
// The figures a statistics view shows, read in one go (for the command
// line, and for the window on its worker): of one medium, with its space
// tree, or of the whole catalogue. Throws CatalogueError when a query fails.

#include "catalogue/SpaceTree.h"
#include "catalogue/Statistics.h"
#include "foundation/Records.h"

#include <QJsonObject>

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneApp {

struct MediumStatisticsData {
    QuorvaneSDK::Media Medium; // without statistics
    QuorvaneSDK::MediumTotals Totals;
    QList<QuorvaneSDK::KindFigures> Kinds;
    QList<QuorvaneSDK::SizedEntry> LargestFiles;
    QList<QuorvaneSDK::SizedEntry> LargestFolders;
    QuorvaneSDK::SpaceTree Tree; // only when asked for
};

struct CatalogueStatisticsData {
    QList<QuorvaneSDK::KindFigures> Kinds;
    QList<QuorvaneSDK::MediumTotals> Media;
    QList<QuorvaneSDK::GroupTotals> Groups;
    QList<QuorvaneSDK::GrowthPoint> Growth;
    QList<QuorvaneSDK::SizedEntry> LargestFiles;
    QList<QuorvaneSDK::SizedEntry> LargestFolders;
};

inline constexpr int kLargestListed = 20;

// Medium.id is 0 when there is no medium `id`.
MediumStatisticsData loadMediumStatistics(QuorvaneSDK::Main& main, qint32 id, bool withTree,
                                          int largest = kLargestListed);
CatalogueStatisticsData loadCatalogueStatistics(QuorvaneSDK::Main& main,
                                                int largest = kLargestListed);

QJsonObject statisticsJson(const MediumStatisticsData& data);
QJsonObject statisticsJson(const CatalogueStatisticsData& data);

} // namespace QuorvaneApp
