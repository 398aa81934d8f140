/*
 * Runs one job of the catalogue worker and then shows its report. While the job runs, a busy bar,
 * a numbers line and the current file follow the worker's progress signal, filtered by job id, and
 * the button stops the job. showReport then sets the summary and the rows, and finish turns the
 * button into Close. The rows sit in a ReportRowsModel behind a sort proxy, so row lookups map
 * back to the source. Closing or destroying the window stops a job still running.
 */
#include "duplicates/JobReportWindow.h"

#include "common/WindowStyle.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace QuorvaneGui {

using QuorvaneApp::CatalogueWorker;

JobReportWindow::JobReportWindow(CatalogueWorker& worker, const QString& name,
                                 const QStringList& columns, QWidget* parent)
    : QWidget(parent, Qt::Window), m_worker(worker) {
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("label_Summary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar_Job"));
    // A range of 0 to 0 shows a busy indicator until the first progress report.
    m_bar->setRange(0, 0);
    m_numbers = new QLabel(this);
    m_numbers->setObjectName(QStringLiteral("label_Progress"));
    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("label_File"));
    m_file->setTextFormat(Qt::PlainText);
    m_stop = new QPushButton(QStringLiteral("Stop"), this);
    m_stop->setObjectName(QStringLiteral("Command_Stop"));
    m_model = new ReportRowsModel(columns, this);
    auto* proxy = new QSortFilterProxyModel(this);
    // Clicking a header sorts by each cell's Qt::UserRole value rather than its text.
    proxy->setSortRole(Qt::UserRole);
    proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    proxy->setSourceModel(m_model);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("table_Report"));
    m_table->setModel(proxy);
    m_table->setSortingEnabled(true);
    // Column -1 keeps the rows in the report's own order until the user sorts.
    m_table->sortByColumn(-1, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Rows are one text line tall plus a little room, instead of being sized to their contents.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->horizontalHeader()->setStretchLastSection(true);
    if (columns.size() == 1) {
        // A lone column holds a path and why it is there: cutting it would
        // cut the reason, so its texts wrap and each row takes their height.
        m_table->setWordWrap(true);
        m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    }
    // The table stays hidden until a report has rows, and the filler holds its place meanwhile.
    m_table->hide();

    // Holds the room of the table while there is none, so the texts stay at the top.
    m_filler = new QWidget(this);
    m_filler->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_stop->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_stop->setMinimumWidth(90);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_stop);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_bar);
    layout->addWidget(m_numbers);
    layout->addWidget(m_file);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_filler, 1);
    layout->addLayout(buttons);
    resize(760, 460);
    applyWindowStyle(this);

    // With no job running the button closes the window; otherwise it asks the worker to stop and
    // stays disabled.
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_job == 0) {
            close();
            return;
        }
        m_stop->setEnabled(false);
        m_numbers->setText(QStringLiteral("Stopping..."));
        m_worker.stop(m_job);
    });
    // The worker sends every job's progress here, and onProgress keeps only this window's.
    connect(&m_worker, &CatalogueWorker::progress, this,
            [this](quint64 id, const QString&, qint64 done, qint64 total, const QString& text) {
                onProgress(id, done, total, text);
            });
    connect(m_table, &QTableView::doubleClicked, this, [this, proxy](const QModelIndex& i) {
        // The view shows proxy rows, so the index is mapped to its source row before the tag is
        // read.
        const QVariant tag = m_model->row(proxy->mapToSource(i).row()).tag;
        if (tag.isValid())
            emit rowActivated(tag);
    });
}

// A job still running is stopped when the window is destroyed.
JobReportWindow::~JobReportWindow() {
    if (m_job != 0)
        m_worker.stop(m_job);
}

// Puts the window back into its running state: busy bar, empty progress lines, Stop enabled, table
// hidden.
void JobReportWindow::begin(const QString& what) {
    m_summary->setText(what);
    m_bar->setRange(0, 0);
    m_bar->show();
    m_numbers->clear();
    m_numbers->show();
    m_file->clear();
    m_file->show();
    m_stop->setText(QStringLiteral("Stop"));
    m_stop->setEnabled(true);
    m_table->hide();
    m_filler->show();
}

void JobReportWindow::finish() {
    m_bar->hide();
    m_numbers->hide();
    m_file->hide();
    m_stop->setText(QStringLiteral("Close"));
    m_stop->setEnabled(true);
}

void JobReportWindow::onProgress(quint64 id, qint64 done, qint64 total, const QString& text) {
    if (id != m_job)
        return;
    // Bytes may pass what an int holds: the bar counts thousandths.
    m_bar->setRange(0, 1000);
    // For example, 3,000,000,000 bytes done of 6,000,000,000 sets the bar to 500, and a total of 0
    // sets it to 0.
    m_bar->setValue(total > 0 ? int(1000.0 * double(done) / double(total)) : 0);
    // The first line of the text goes to the numbers label. The rest, the current file, goes to
    // the file label, cut in the middle to fit and shown whole in its tooltip. A text with no
    // newline clears the file.
    const qsizetype cut = text.indexOf(QLatin1Char('\n'));
    m_numbers->setText(cut < 0 ? text : text.left(cut));
    const QString file = cut < 0 ? QString() : text.mid(cut + 1);
    m_file->setText(m_file->fontMetrics().elidedText(file, Qt::ElideMiddle, m_file->width()));
    m_file->setToolTip(file);
}

void JobReportWindow::showReport(const QString& summary, QList<ReportRow> rows) {
    m_summary->setText(summary);
    const bool any = !rows.isEmpty();
    m_model->setRows(std::move(rows));
    m_table->setVisible(any);
    m_filler->setVisible(!any);
    // The kind fits its texts; the paths get most of the rest. Texts cut in
    // the middle are shown whole in their tooltips.
    if (any && m_model->columnCount() > 1) {
        m_table->resizeColumnToContents(0);
        // With three columns, the second gets half of what the first leaves and the stretched last
        // column takes the rest. A 700 pixel viewport with a 100 pixel first column gives the
        // second 300.
        if (m_model->columnCount() > 2)
            m_table->setColumnWidth(1,
                                    (m_table->viewport()->width() - m_table->columnWidth(0)) / 2);
    }
    emit reportShown();
}

// A running job is stopped before the window, which is deleted on close, goes away.
void JobReportWindow::closeEvent(QCloseEvent* event) {
    if (m_job != 0)
        m_worker.stop(m_job);
    event->accept();
}

} // namespace QuorvaneGui
