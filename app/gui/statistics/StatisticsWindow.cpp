/*
 * Opens a window that shows the statistics of one medium or of the whole catalogue. The open
 * functions create the window, show a "reading" message and post a load job through read(). The
 * job runs on the catalogue worker, and its result comes back to the window, which either shows a
 * failure or fills the tabs through showMedium or showCatalogue. The medium view adds a space map
 * with a clickable breadcrumb. Both views add tables whose rows carry tags, so a double click
 * emits fileChosen or folderChosen. If the window is destroyed while a job is still pending, the
 * destructor stops that job.
 */
#include "statistics/StatisticsWindow.h"

#include "common/WindowStyle.h"
#include "statistics/FiguresModel.h"
#include "statistics/GrowthChart.h"
#include "statistics/KindsChart.h"
#include "statistics/SpaceMap.h"

#include "CatalogueWorker.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace QuorvaneGui {

using namespace QuorvaneApp;
using namespace QuorvaneSDK;

namespace {

using Column = FiguresModel::Column;
using Format = FiguresModel::Format;

// For example, 1200 files, 35 folders and 1536 bytes give "1,200 files in 35 folders, 1.50 KiB" in
// an English locale.
QString summaryText(const MediumTotals& t) {
    const QLocale l;
    return QStringLiteral("%1 files in %2 folders, %3")
        .arg(l.toString(t.Files), l.toString(t.Folders), l.formattedDataSize(t.Bytes));
}

// The tag of a row: medium, folder and file key.
QVariant entryTag(const SizedEntry& e) {
    // table() reads this back as three items; a positive file key marks a file row, and anything
    // else marks a folder row.
    return QVariantList{e.IDMedia, e.FolderName, e.IDFile};
}

} // namespace

StatisticsWindow::StatisticsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form_Statistics"));
    // Closing the window deletes it, which runs the destructor and stops any reading still under
    // way.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("label_Summary"));
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("Tab_Statistics"));
    layout->addWidget(m_summary);
    // The tabs take all the spare height, and the summary keeps its natural height.
    layout->addWidget(m_tabs, 1);
    resize(820, 600);
    applyWindowStyle(this);
}

StatisticsWindow::~StatisticsWindow() {
    // m_job is non-zero only until the result arrives. m_worker is a QPointer, so a worker that
    // has already been destroyed is skipped.
    if (m_job != 0 && m_worker)
        m_worker->stop(m_job);
}

template <typename T, typename Show>
void StatisticsWindow::read(CatalogueWorker& worker, std::function<T(Main&)> load, Show show) {
    m_worker = &worker;
    // load runs on the worker with the job's Main. The reply lambda has this window as its context
    // and receives the JobResult.
    m_job = worker.post(
        QString(), [load = std::move(load)](JobContext& job) { return load(job.main()); }, this,
        [this, show = std::move(show)](const JobResult<T>& r) {
            // Cleared first, so that isReading() is already false while the figures are shown and
            // readingFinished is emitted, and so the destructor will not stop a job that has
            // finished.
            m_job = 0;
            if (r.failed())
                showFailure(QStringLiteral("The statistics cannot be read: ") + r.error);
            else if (!r.stopped)
                show(r.value);
            emit readingFinished();
        });
}

StatisticsWindow* StatisticsWindow::openForMedium(CatalogueWorker& worker, qint32 mediaId,
                                                  QWidget* parent) {
    auto* w = new StatisticsWindow(parent);
    w->showReading(QStringLiteral("Reading the statistics of the medium…"));
    // Shared, so that the space tree of a large medium is never copied.
    using Shared = std::shared_ptr<MediumStatisticsData>;
    // The result type is a shared pointer, so the JobResult holds a pointer to the figures rather
    // than the figures themselves.
    w->read<Shared>(
        worker,
        [mediaId](Main& main) {
            return std::make_shared<MediumStatisticsData>(
                loadMediumStatistics(main, mediaId, true));
        },
        [w](const Shared& data) {
            // A medium id of 0 in the loaded figures is taken to mean the medium was not found.
            if (data->Medium.id == 0)
                w->showFailure(QStringLiteral("This medium is no longer in the catalogue."));
            else
                w->showMedium(std::move(*data));
        });
    w->show();
    return w;
}

StatisticsWindow* StatisticsWindow::openForCatalogue(CatalogueWorker& worker, QWidget* parent) {
    auto* w = new StatisticsWindow(parent);
    w->showReading(QStringLiteral("Reading the statistics of the catalogue…"));
    w->read<CatalogueStatisticsData>(
        worker, [](Main& main) { return loadCatalogueStatistics(main); },
        [w](const CatalogueStatisticsData& data) { w->showCatalogue(data); });
    w->show();
    return w;
}

void StatisticsWindow::showReading(const QString& what) {
    setWindowTitle(QStringLiteral("Statistics"));
    m_summary->setText(what);
    // Stays busy until showMedium, showCatalogue or showFailure unsets the cursor.
    setCursor(Qt::BusyCursor);
}

void StatisticsWindow::showFailure(const QString& what) {
    unsetCursor();
    setWindowTitle(QStringLiteral("Statistics"));
    m_summary->setText(what);
}

void StatisticsWindow::showMedium(MediumStatisticsData data) {
    unsetCursor();
    // Kept so that folderChosen, emitted from the space map, can carry the medium.
    m_mediaId = data.Medium.id;
    setWindowTitle(QStringLiteral("Statistics of ") + data.Medium.Label);
    m_summary->setText(data.Medium.Label + QStringLiteral(": ") + summaryText(data.Totals));
    // The tree is moved into a new shared SpaceTree, which the map then holds.
    m_tabs->addTab(
        spaceMapPage(data.Medium.Label, std::make_shared<SpaceTree>(std::move(data.Tree))),
        QStringLiteral("Space map"));
    m_tabs->addTab(kindsPage(data.Kinds), QStringLiteral("Kinds of file"));
    m_tabs->addTab(largestPage(data.LargestFiles, data.LargestFolders, false),
                   QStringLiteral("Largest"));
}

void StatisticsWindow::showCatalogue(const CatalogueStatisticsData& data) {
    unsetCursor();
    setWindowTitle(QStringLiteral("Statistics of the catalogue"));
    MediumTotals all;
    // Each medium's totals are summed for the summary line. For example, media of 10 and 5 files
    // give 15 files.
    for (const MediumTotals& m : data.Media) {
        all.Files += m.Files;
        all.Folders += m.Folders;
        all.Bytes += m.Bytes;
    }
    // The media count is the length of the list, including media with no files.
    m_summary->setText(QStringLiteral("%1 media: ").arg(data.Media.size()) + summaryText(all));
    m_tabs->addTab(kindsPage(data.Kinds), QStringLiteral("Kinds of file"));
    m_tabs->addTab(totalsPage(data), QStringLiteral("Media and groups"));
    auto* growth = new GrowthChart(this);
    growth->setPoints(data.Growth);
    growth->setToolTip(QStringLiteral("The catalogue's totals by the date of its media (the "
                                      "newest file of each medium)"));
    m_tabs->addTab(growth, QStringLiteral("Growth"));
    m_tabs->addTab(largestPage(data.LargestFiles, data.LargestFolders, true),
                   QStringLiteral("Largest"));
}

QWidget* StatisticsWindow::spaceMapPage(const QString& label, std::shared_ptr<SpaceTree> tree) {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    m_breadcrumb = new QLabel(page);
    m_breadcrumb->setObjectName(QStringLiteral("label_Breadcrumb"));
    m_breadcrumb->setTextFormat(Qt::RichText);
    m_map = new SpaceMap(page);
    m_map->setToolTip(QString()); // the map gives its own per tile
    layout->addWidget(m_breadcrumb);
    layout->addWidget(m_map, 1);
    // Connected before setTree, because setTree emits zoomed and that signal draws the first
    // breadcrumb.
    connect(m_map, &SpaceMap::zoomed, this, &StatisticsWindow::updateBreadcrumb);
    connect(m_breadcrumb, &QLabel::linkActivated, this,
            [this](const QString& link) { m_map->zoomTo(link.toInt()); });
    connect(m_map, &SpaceMap::folderActivated, this, [this](const QString& folder) {
        // An empty folder name emits nothing.
        if (!folder.isEmpty())
            emit folderChosen(m_mediaId, folder);
    });
    m_map->setTree(std::move(tree), label);
    return page;
}

void StatisticsWindow::updateBreadcrumb() {
    if (!m_map || !m_map->tree())
        return;
    // The last node of the path is the shown folder: it is drawn bold and has no link. Earlier
    // nodes become links to their node number.
    const QList<qint32> path = m_map->tree()->pathTo(m_map->shownFolder());
    QStringList parts;
    for (qint32 node : path) {
        // Escaped because the label renders rich text.
        const QString name = m_map->nodeName(node).toHtmlEscaped();
        parts << (node == path.last()
                      ? QStringLiteral("<b>%1</b>").arg(name)
                      : QStringLiteral("<a href=\"%1\">%2</a>").arg(node).arg(name));
    }
    const SpaceNode& shown = m_map->tree()->node(m_map->shownFolder());
    // For example: "Disk › Photos › <b>2020</b>  (1.50 KiB)".
    m_breadcrumb->setText(parts.join(QStringLiteral(" &rsaquo; ")) +
                          QStringLiteral(" &nbsp; (%1)")
                              .arg(QLocale().formattedDataSize(shown.Bytes).toHtmlEscaped()));
}

QWidget* StatisticsWindow::kindsPage(const QList<KindFigures>& kinds) {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* chart = new KindsChart(page);
    chart->setKinds(kinds);
    auto* byFiles = new QCheckBox(QStringLiteral("Bars by number of files"), page);
    byFiles->setObjectName(QStringLiteral("check_ByFiles"));
    connect(byFiles, &QCheckBox::toggled, chart, &KindsChart::setByFiles);
    layout->addWidget(chart, 1);
    layout->addWidget(byFiles);
    return page;
}

QTableView* StatisticsWindow::table(const QString& name, FiguresModel* model) {
    auto* view = new QTableView(this);
    view->setObjectName(name);
    auto* proxy = new QSortFilterProxyModel(view);
    // Sorting compares the UserRole data of the cells, not their displayed text.
    proxy->setSortRole(Qt::UserRole);
    proxy->setSourceModel(model);
    view->setModel(proxy);
    view->setSortingEnabled(true);
    // Column -1 means no sort column, so rows keep the model's order until a header is clicked.
    view->sortByColumn(-1, Qt::AscendingOrder);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    // Figures take their width; the last text column (a path, a group) takes
    // what is left, so names are not cut while a figure has room to spare.
    view->resizeColumnsToContents();
    // Searches from the right, so only the last text column stretches. For example, in Size,
    // Files, Medium, Folder the stretching column is Folder.
    for (int c = model->columnCount() - 1; c >= 0; --c)
        if (model->format(c) == FiguresModel::Format::Text) {
            view->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
            break;
        }
    connect(view, &QTableView::doubleClicked, this, [this, proxy, model](const QModelIndex& i) {
        // The view row is mapped back to the model row, because sorting reorders the rows.
        const QVariantList tag = model->tag(proxy->mapToSource(i).row()).toList();
        // Totals rows have null tags, which give an empty list, so double clicks on those rows do
        // nothing.
        if (tag.size() != 3)
            return;
        if (tag[2].toInt() > 0)
            emit fileChosen(tag[0].toInt(), tag[1].toString(), tag[2].toInt());
        else
            emit folderChosen(tag[0].toInt(), tag[1].toString());
    });
    return view;
}

QWidget* StatisticsWindow::largestPage(const QList<SizedEntry>& files,
                                       const QList<SizedEntry>& folders, bool withMedia) {
    auto* split = new QSplitter(Qt::Vertical, this);
    // The columns are built in the same order the row values are appended. For folders with media,
    // that gives Size, Files, Medium, Folder and Bytes, Files, MediaLabel, path.
    const auto make = [&](const QList<SizedEntry>& entries, bool areFiles, const QString& name) {
        QList<Column> columns{{QStringLiteral("Size"), Format::Size}};
        if (withMedia)
            columns.append({QStringLiteral("Medium"), Format::Text});
        columns.append(
            {areFiles ? QStringLiteral("File") : QStringLiteral("Folder"), Format::Text});
        if (!areFiles)
            columns.insert(1, {QStringLiteral("Files"), Format::Number});
        auto* model = new FiguresModel(columns, this);
        QList<QVariantList> rows;
        QVariantList tags;
        for (const SizedEntry& e : entries) {
            QVariantList row{e.Bytes};
            if (!areFiles)
                row.append(e.Files);
            if (withMedia)
                row.append(e.MediaLabel);
            // The path column shows the folder name and the entry name joined together.
            row.append(e.FolderName + e.Name);
            rows.append(row);
            // Tags are appended in row order, so row n of the model has tag n.
            tags.append(entryTag(e));
        }
        model->setRows(rows, tags);
        QTableView* view = table(name, model);
        view->setToolTip(areFiles ? QStringLiteral("Double click shows the file")
                                  : QStringLiteral("Double click shows the folder"));
        split->addWidget(view);
    };
    // The files table goes above the folders table in the splitter.
    make(files, true, QStringLiteral("table_LargestFiles"));
    make(folders, false, QStringLiteral("table_LargestFolders"));
    return split;
}

QWidget* StatisticsWindow::totalsPage(const CatalogueStatisticsData& data) {
    auto* split = new QSplitter(Qt::Vertical, this);
    auto* media = new FiguresModel({{QStringLiteral("Medium"), Format::Text},
                                    {QStringLiteral("Group"), Format::Text},
                                    {QStringLiteral("Files"), Format::Number},
                                    {QStringLiteral("Folders"), Format::Number},
                                    {QStringLiteral("Size"), Format::Size}},
                                   this);
    QList<QVariantList> rows;
    QVariantList tags;
    for (const MediumTotals& m : data.Media) {
        rows.append({m.Label, m.Group, m.Files, m.Folders, m.Bytes});
        // A null tag makes double clicks on this table do nothing.
        tags.append(QVariant());
    }
    media->setRows(rows, tags);
    auto* groups = new FiguresModel({{QStringLiteral("Group"), Format::Text},
                                     {QStringLiteral("Media"), Format::Number},
                                     {QStringLiteral("Files"), Format::Number},
                                     {QStringLiteral("Size"), Format::Size}},
                                    this);
    // The same lists are reused for the groups table after the media table's rows have been set.
    rows.clear();
    tags.clear();
    for (const GroupTotals& g : data.Groups) {
        rows.append({g.Group.isEmpty() ? QStringLiteral("(no group)") : g.Group, g.Media, g.Files,
                     g.Bytes});
        tags.append(QVariant());
    }
    groups->setRows(rows, tags);
    split->addWidget(table(QStringLiteral("table_MediaTotals"), media));
    split->addWidget(table(QStringLiteral("table_GroupTotals"), groups));
    return split;
}

} // namespace QuorvaneGui
