#pragma once
// The catalogue reads of the browser (a medium opened, a folder listed, an
// archive's entries, a rename) posted to the catalogue worker: a busy
// cursor shows while any of them waits, and a newer read of a kind
// replaces the one still waiting.

#include "CatalogueWorker.h"

#include <QObject>
#include <QSet>

namespace QuorvaneGui {

class BrowseJobs : public QObject {
    Q_OBJECT
public:
    // What the browser shows: a folder clicked, a medium opened.
    static inline const QString kView = QStringLiteral("browse");

    explicit BrowseJobs(QuorvaneApp::CatalogueWorker& worker, QObject* parent = nullptr);
    ~BrowseJobs() override;

    QuorvaneApp::CatalogueWorker& worker() const { return m_worker; }
    // As CatalogueWorker::post; the job counts as the browser's until its
    // result came (or it was dropped).
    template <typename Work, typename Done>
    quint64 post(const QString& kind, Work work, QObject* receiver, Done done) {
        const quint64 id = m_worker.post(kind, std::move(work), receiver, std::move(done));
        track(id);
        return id;
    }
    bool isBusy() const { return !m_jobs.isEmpty(); }

signals:
    void busyChanged(bool busy);

private:
    void track(quint64 id);
    void untrack(quint64 id);

    QuorvaneApp::CatalogueWorker& m_worker;
    QSet<quint64> m_jobs;
};

} // namespace QuorvaneGui
