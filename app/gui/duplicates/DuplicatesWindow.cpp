/*
 * Lets the user pick media and a minimum size, then lists the files held on more than one of them.
 * load fills the media list on the catalogue worker and then calls search. search posts
 * findDuplicates with a DuplicateFilter and hands the groups to the DuplicateTreeModel. The
 * summary label tells the state at each step, and results arrive in callbacks tied to this window.
 * A double click on a copy row emits fileChosen, and groupsShown follows every search whatever its
 * outcome.
 */
#include "duplicates/DuplicatesWindow.h"

#include "common/WindowStyle.h"

#include "CatalogueWorker.h"
#include "ContentJobs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace QuorvaneGui {

using namespace QuorvaneApp;
using QuorvaneSDK::DuplicateFilter;
using QuorvaneSDK::DuplicateGroup;

// The window deletes itself when closed. applyWindowStyle comes after buildLayout so the styling
// reaches the controls built there.
DuplicatesWindow::DuplicatesWindow(CatalogueWorker& worker, QWidget* parent)
    : QWidget(parent, Qt::Window), m_worker(worker) {
    setObjectName(QStringLiteral("Form_Duplicates"));
    setWindowTitle(QStringLiteral("Duplicates"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildLayout();
    resize(980, 600);
    applyWindowStyle(this);
}

void DuplicatesWindow::buildLayout() {
    m_media = new QListWidget(this);
    m_media->setObjectName(QStringLiteral("list_Media"));
    m_media->setToolTip(QStringLiteral("The media to look in"));
    m_minSize = new QSpinBox(this);
    m_minSize->setObjectName(QStringLiteral("spin_MinSize"));
    // The value is in KB, so the top of the range is 100,000,000 KB.
    m_minSize->setRange(0, 100000000);
    m_minSize->setSuffix(QStringLiteral(" KB"));
    m_minSize->setToolTip(QStringLiteral("Smaller files are left out (empty files always are)"));
    m_search = new QPushButton(QStringLiteral("&Find duplicates"), this);
    m_search->setObjectName(QStringLiteral("Command_Find"));
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("label_Summary"));
    m_model = new DuplicateTreeModel(this);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("tree_Duplicates"));
    m_tree->setModel(m_model);
    m_tree->setUniformRowHeights(true);
    m_tree->setAlternatingRowColors(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setToolTip(QStringLiteral("Double click a copy to show it in the main window"));
    m_tree->header()->resizeSection(DuplicateTreeModel::File, 220);
    m_tree->header()->resizeSection(DuplicateTreeModel::Size, 80);
    m_tree->header()->resizeSection(DuplicateTreeModel::Medium, 110);
    m_tree->header()->resizeSection(DuplicateTreeModel::Folder, 240);
    m_tree->header()->resizeSection(DuplicateTreeModel::Connected, 100);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("Look in"), left));
    leftLayout->addWidget(m_media, 1);
    leftLayout->addWidget(new QLabel(QStringLiteral("Minimum size"), left));
    leftLayout->addWidget(m_minSize);
    leftLayout->addWidget(m_search);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_summary);
    rightLayout->addWidget(m_tree, 1);
    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(right);
    // The right pane with the tree takes any extra width; 200 and 780 split the first width of
    // 980.
    split->setStretchFactor(1, 1);
    split->setSizes({200, 780});
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(split);

    connect(m_search, &QPushButton::clicked, this, &DuplicatesWindow::search);
    // Group rows give no copy, so a double click on them emits nothing.
    connect(m_tree, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (const QuorvaneSDK::CopyRow* copy = m_model->copyAt(index))
            emit fileChosen(copy->IDMedia, copy->FolderName, copy->IDFile);
    });
}

void DuplicatesWindow::setConnectedTest(DuplicateTreeModel::ConnectedTest test) {
    m_model->setConnectedTest(std::move(test));
}

void DuplicatesWindow::connectionsChanged() {
    m_model->connectionsChanged();
}

// The list is rebuilt from mediaByLabel with every medium checked, then search runs, and with all
// checked it looks in every medium.
void DuplicatesWindow::load() {
    m_summary->setText(QStringLiteral("Reading the media..."));
    m_worker.post(
        QStringLiteral("duplicateMedia"), [](JobContext& job) { return mediaByLabel(job); }, this,
        [this](const JobResult<QList<QPair<qint32, QString>>>& r) {
            m_media->clear();
            for (const auto& [id, label] : r.value) {
                auto* item = new QListWidgetItem(label, m_media);
                item->setData(Qt::UserRole, id);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Checked);
            }
            search();
        });
}

// Each item keeps its medium id in its Qt::UserRole data.
QList<qint32> DuplicatesWindow::checkedMedia() const {
    QList<qint32> media;
    for (int i = 0; i < m_media->count(); ++i)
        if (m_media->item(i)->checkState() == Qt::Checked)
            media.append(m_media->item(i)->data(Qt::UserRole).toInt());
    return media;
}

void DuplicatesWindow::search() {
    DuplicateFilter filter;
    filter.Media = checkedMedia();
    // Every medium checked: no list, so media added since count as well.
    if (filter.Media.size() == m_media->count())
        filter.Media.clear();
    else if (filter.Media.isEmpty()) {
        // With nothing checked, no job is posted and the tree is emptied, but groupsShown is still
        // emitted.
        m_model->setGroups({}, {});
        m_summary->setText(QStringLiteral("Check the media to look in."));
        emit groupsShown();
        return;
    }
    // KB become bytes with a floor of 1: 0 KB gives 1 byte, so empty files stay left out, and 5 KB
    // gives 5120.
    filter.MinSize = qMax<qint64>(1, qint64(m_minSize->value()) * 1024);
    m_summary->setText(QStringLiteral("Looking for duplicates..."));
    // The button stays disabled until the result returns, so no second search can be posted
    // meanwhile.
    m_search->setEnabled(false);
    m_worker.post(
        QStringLiteral("duplicates"),
        [filter](JobContext& job) { return findDuplicates(job, filter); }, this,
        [this](const JobResult<DuplicatesReport>& r) {
            m_search->setEnabled(true);
            // A failed job and an error in the report both empty the tree and show the error in
            // place of a summary.
            if (r.failed() || !r.value.error.isEmpty()) {
                m_model->setGroups({}, {});
                m_summary->setText(r.failed() ? r.error : r.value.error);
            } else {
                m_model->setGroups(r.value.groups, r.value.labels);
                showSummary();
            }
            emit groupsShown();
        });
}

// For example, two groups of 3 and 2 copies read "2 groups, 5 copies; …", and the size is the sum
// of each group's wasted().
void DuplicatesWindow::showSummary() {
    const QLocale locale;
    qint64 copies = 0, wasted = 0;
    for (const DuplicateGroup& g : m_model->groups()) {
        copies += g.Copies.size();
        wasted += g.wasted();
    }
    if (m_model->groups().isEmpty()) {
        m_summary->setText(QStringLiteral("No file is held more than once."));
        return;
    }
    m_summary->setText(QStringLiteral("%1 groups, %2 copies; the copies beyond the first of each "
                                      "group hold %3.")
                           .arg(locale.toString(qsizetype(m_model->groups().size())),
                                locale.toString(copies), locale.formattedDataSize(wasted)));
}

} // namespace QuorvaneGui
