/*
 * Collects the statistics of one medium, or of the whole catalogue, through a StatisticsStore on
 * the Main's database. Either bundle can then be turned into a JSON object whose keys follow the
 * struct fields. The helpers in the anonymous namespace serve both statisticsJson overloads. Dates
 * are written as text, and an invalid medium date becomes an empty string.
 */
#include "StatisticsData.h"

#include "RecordJson.h"
#include "catalogue/Main.h"
#include "catalogue/StatisticsStore.h"

#include <QJsonArray>

namespace QuorvaneApp {

using namespace QuorvaneSDK;

MediumStatisticsData loadMediumStatistics(Main& main, qint32 id, bool withTree, int largest) {
    MediumStatisticsData d;
    d.Medium = main.get_Media(QString(), QString(), id, false);
    // The lookup counts only if it returns the id asked for and that id is positive. Otherwise a
    // default Media is returned and no statistics are queried.
    if (d.Medium.id != id || id <= 0) {
        d.Medium = Media{};
        return d;
    }
    StatisticsStore store(main.database());
    // Only the row whose IDMedia matches is kept, the last one if it repeats. With no match,
    // Totals stays default.
    for (const MediumTotals& m : store.mediaTotals(id))
        if (m.IDMedia == id)
            d.Totals = m;
    d.Kinds = store.kinds(id);
    d.LargestFiles = store.largestFiles(id, largest);
    d.LargestFolders = store.largestFolders(id, largest);
    // Without withTree, Tree stays default-constructed.
    if (withTree)
        d.Tree = store.spaceTree(id);
    return d;
}

CatalogueStatisticsData loadCatalogueStatistics(Main& main, int largest) {
    StatisticsStore store(main.database());
    CatalogueStatisticsData d;
    // catalogueFigures supplies kinds, per-medium totals and largest folders in one call. Group
    // totals and growth are derived here from the media list, and the largest files come from a
    // separate query with 0 as the medium id.
    CatalogueFigures figures = store.catalogueFigures(largest);
    d.Kinds = std::move(figures.Kinds);
    d.Media = std::move(figures.Media);
    d.Groups = groupTotals(d.Media);
    d.Growth = growth(d.Media);
    d.LargestFiles = store.largestFiles(0, largest);
    d.LargestFolders = std::move(figures.LargestFolders);
    return d;
}

namespace {

QJsonArray kindsJson(const QList<KindFigures>& kinds) {
    QJsonArray out;
    for (const KindFigures& k : kinds)
        out.append(QJsonObject{{QStringLiteral("Kind"), fileKindKey(k.Kind)},
                               {QStringLiteral("Files"), k.Files},
                               {QStringLiteral("Bytes"), k.Bytes}});
    return out;
}

// files chooses the shape: file entries get IDFile and Name, while folder entries get their Files
// count instead.
QJsonArray entriesJson(const QList<SizedEntry>& entries, bool files) {
    QJsonArray out;
    for (const SizedEntry& e : entries) {
        QJsonObject o{{QStringLiteral("IDMedia"), e.IDMedia},
                      {QStringLiteral("MediaLabel"), e.MediaLabel},
                      {QStringLiteral("FolderName"), e.FolderName},
                      {QStringLiteral("Bytes"), e.Bytes}};
        if (files) {
            o.insert(QStringLiteral("IDFile"), e.IDFile);
            o.insert(QStringLiteral("Name"), e.Name);
        } else {
            o.insert(QStringLiteral("Files"), e.Files);
        }
        out.append(o);
    }
    return out;
}

QJsonObject totalsJson(const MediumTotals& m) {
    return QJsonObject{
        {QStringLiteral("IDMedia"), m.IDMedia},
        {QStringLiteral("Label"), m.Label},
        {QStringLiteral("Group"), m.Group},
        {QStringLiteral("Files"), m.Files},
        {QStringLiteral("Folders"), m.Folders},
        {QStringLiteral("Bytes"), m.Bytes},
        {QStringLiteral("Dated"),
         m.Dated.isValid() ? m.Dated.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString()}};
}

} // namespace

QJsonObject statisticsJson(const MediumStatisticsData& d) {
    return QJsonObject{{QStringLiteral("Media"), mediaJson(d.Medium, false)},
                       {QStringLiteral("Totals"), totalsJson(d.Totals)},
                       {QStringLiteral("Kinds"), kindsJson(d.Kinds)},
                       {QStringLiteral("LargestFiles"), entriesJson(d.LargestFiles, true)},
                       {QStringLiteral("LargestFolders"), entriesJson(d.LargestFolders, false)}};
}

QJsonObject statisticsJson(const CatalogueStatisticsData& d) {
    QJsonArray media, groups, grown;
    for (const MediumTotals& m : d.Media)
        media.append(totalsJson(m));
    for (const GroupTotals& g : d.Groups)
        groups.append(QJsonObject{{QStringLiteral("Group"), g.Group},
                                  {QStringLiteral("Media"), g.Media},
                                  {QStringLiteral("Files"), g.Files},
                                  {QStringLiteral("Bytes"), g.Bytes}});
    for (const GrowthPoint& p : d.Growth)
        grown.append(QJsonObject{{QStringLiteral("Day"), p.Day.toString(Qt::ISODate)},
                                 {QStringLiteral("Media"), p.Media},
                                 {QStringLiteral("Files"), p.Files},
                                 {QStringLiteral("Bytes"), p.Bytes}});
    return QJsonObject{{QStringLiteral("Kinds"), kindsJson(d.Kinds)},
                       {QStringLiteral("Media"), media},
                       {QStringLiteral("Groups"), groups},
                       {QStringLiteral("Growth"), grown},
                       {QStringLiteral("LargestFiles"), entriesJson(d.LargestFiles, true)},
                       {QStringLiteral("LargestFolders"), entriesJson(d.LargestFolders, false)}};
}

} // namespace QuorvaneApp
