#pragma once
// The statistics of one medium (space map, kinds of file, largest files and
// folders) or of the whole catalogue (kinds, totals by medium and group,
// growth, largest). Shown from figures read beforehand (StatisticsData);
// the open functions read them.

#include "StatisticsData.h"

#include <QWidget>
#include <memory>

class QLabel;
class QTabWidget;
class QTableView;

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneGui {

class FiguresModel;
class KindsChart;
class SpaceMap;

class StatisticsWindow : public QWidget {
    Q_OBJECT

public:
    // Reads the figures through `main` and shows a new window (deleted on
    // close); a failure to read is said in the window.
    static StatisticsWindow* openForMedium(QuorvaneSDK::Main& main, qint32 mediaId,
                                           QWidget* parent);
    static StatisticsWindow* openForCatalogue(QuorvaneSDK::Main& main, QWidget* parent);

    explicit StatisticsWindow(QWidget* parent = nullptr);
    void showMedium(QuorvaneApp::MediumStatisticsData data);
    void showCatalogue(const QuorvaneApp::CatalogueStatisticsData& data);
    void showFailure(const QString& what);

    SpaceMap* spaceMap() const { return m_map; }

signals:
    // A double click on the map or on a folder of a table.
    void folderChosen(qint32 mediaId, const QString& folderName);
    // A double click on a file of a table.
    void fileChosen(qint32 mediaId, const QString& folderName, qint32 idFile);

private:
    QWidget* spaceMapPage(const QuorvaneApp::MediumStatisticsData& data);
    QWidget* kindsPage(const QList<QuorvaneSDK::KindFigures>& kinds);
    QWidget* largestPage(const QList<QuorvaneSDK::SizedEntry>& files,
                         const QList<QuorvaneSDK::SizedEntry>& folders, bool withMedia);
    QWidget* totalsPage(const QuorvaneApp::CatalogueStatisticsData& data);
    QTableView* table(const QString& name, FiguresModel* model);
    void updateBreadcrumb();

    QLabel* m_summary = nullptr;
    QTabWidget* m_tabs = nullptr;
    SpaceMap* m_map = nullptr;
    QLabel* m_breadcrumb = nullptr;
    qint32 m_mediaId = 0;
};

} // namespace QuorvaneGui
