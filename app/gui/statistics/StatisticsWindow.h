#pragma once
// The statistics of one medium (space map, kinds of file, largest files and
// folders) or of the whole catalogue (kinds, totals by medium and group,
// growth, largest). Shown from figures read beforehand (StatisticsData);
// the open functions read them on the catalogue worker and show "reading"
// until they come back: the window's thread never runs a statement.

#include "StatisticsData.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QTabWidget;
class QTableView;

namespace QuorvaneApp {
class CatalogueWorker;
}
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
    // Shows a new window (deleted on close) that says it is reading, and
    // reads the figures on `worker`; a failure to read is said in the
    // window. Closing the window before stops the reading.
    static StatisticsWindow* openForMedium(QuorvaneApp::CatalogueWorker& worker, qint32 mediaId,
                                           QWidget* parent);
    static StatisticsWindow* openForCatalogue(QuorvaneApp::CatalogueWorker& worker,
                                              QWidget* parent);

    explicit StatisticsWindow(QWidget* parent = nullptr);
    ~StatisticsWindow() override;
    // The figures are being read (nothing shown yet).
    bool isReading() const { return m_job != 0; }
    void showMedium(QuorvaneApp::MediumStatisticsData data);
    void showCatalogue(const QuorvaneApp::CatalogueStatisticsData& data);
    void showFailure(const QString& what);

    SpaceMap* spaceMap() const { return m_map; }

signals:
    // The reading ended: figures or a failure are shown.
    void readingFinished();
    // A double click on the map or on a folder of a table.
    void folderChosen(qint32 mediaId, const QString& folderName);
    // A double click on a file of a table.
    void fileChosen(qint32 mediaId, const QString& folderName, qint32 idFile);

private:
    QWidget* spaceMapPage(const QString& label, std::shared_ptr<QuorvaneSDK::SpaceTree> tree);
    QWidget* kindsPage(const QList<QuorvaneSDK::KindFigures>& kinds);
    QWidget* largestPage(const QList<QuorvaneSDK::SizedEntry>& files,
                         const QList<QuorvaneSDK::SizedEntry>& folders, bool withMedia);
    QWidget* totalsPage(const QuorvaneApp::CatalogueStatisticsData& data);
    QTableView* table(const QString& name, FiguresModel* model);
    void updateBreadcrumb();
    void showReading(const QString& what);
    template <typename T, typename Show>
    void read(QuorvaneApp::CatalogueWorker& worker, std::function<T(QuorvaneSDK::Main&)> load,
              Show show);

    QLabel* m_summary = nullptr;
    QTabWidget* m_tabs = nullptr;
    SpaceMap* m_map = nullptr;
    QLabel* m_breadcrumb = nullptr;
    qint32 m_mediaId = 0;
    QPointer<QuorvaneApp::CatalogueWorker> m_worker;
    quint64 m_job = 0; // the reading under way
};

} // namespace QuorvaneGui
