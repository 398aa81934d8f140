#pragma once
// A window that runs one long job of a medium on the catalogue worker and
// then shows its report: while the job runs, a progress bar, the numbers
// (bytes, rate, time left), the file being read and a Stop button; at its
// end, a summary line and a table of rows. Closing the window stops the
// job; what it wrote stays.

#include "duplicates/ReportRowsModel.h"

#include "CatalogueWorker.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace QuorvaneGui {

class JobReportWindow : public QWidget {
    Q_OBJECT
public:
    JobReportWindow(QuorvaneApp::CatalogueWorker& worker, const QString& name,
                    const QStringList& columns, QWidget* parent);
    ~JobReportWindow() override;

    // Posts the job (T(JobContext&)); `done` gets its result on this
    // thread, unless the window was closed before.
    template <typename Work, typename Done>
    void start(const QString& what, Work work, Done done) {
        begin(what);
        m_job = m_worker.post(QString(), std::move(work), this,
                              [this, done = std::move(done)](const auto& result) {
                                  m_job = 0;
                                  finish();
                                  done(result);
                              });
    }

    // The report: one line (may be rich text) and the rows.
    void showReport(const QString& summary, QList<ReportRow> rows);
    bool isRunning() const { return m_job != 0; }

    QLabel* summary() const { return m_summary; }
    QTableView* table() const { return m_table; }
    ReportRowsModel* rows() const { return m_model; }
    QPushButton* stopButton() const { return m_stop; }

signals:
    // The report is shown (tests wait on it).
    void reportShown();
    // A row's tag was double clicked.
    void rowActivated(const QVariant& tag);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void begin(const QString& what);
    void finish();
    void onProgress(quint64 id, qint64 done, qint64 total, const QString& text);

    QuorvaneApp::CatalogueWorker& m_worker;
    quint64 m_job = 0;
    QLabel* m_summary = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_numbers = nullptr;
    QLabel* m_file = nullptr;
    QPushButton* m_stop = nullptr;
    QTableView* m_table = nullptr;
    QWidget* m_filler = nullptr;
    ReportRowsModel* m_model = nullptr;
};

} // namespace QuorvaneGui
