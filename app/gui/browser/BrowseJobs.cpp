#include "BrowseJobs.h"

#include <QCursor>
#include <QGuiApplication>

namespace QuorvaneGui {

BrowseJobs::BrowseJobs(QuorvaneApp::CatalogueWorker& worker, QObject* parent)
    : QObject(parent), m_worker(worker) {
    connect(&m_worker, &QuorvaneApp::CatalogueWorker::jobFinished, this,
            [this](quint64 id) { untrack(id); });
    connect(&m_worker, &QuorvaneApp::CatalogueWorker::jobDropped, this,
            [this](quint64 id) { untrack(id); });
}

BrowseJobs::~BrowseJobs() {
    if (!m_jobs.isEmpty())
        QGuiApplication::restoreOverrideCursor();
}

void BrowseJobs::track(quint64 id) {
    // A job dropped inside post() (the worker had ended) was told already.
    if (id == 0)
        return;
    m_jobs.insert(id);
    if (m_jobs.size() == 1) {
        // The arrow with a busy mark: the window still takes clicks.
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        emit busyChanged(true);
    }
}

void BrowseJobs::untrack(quint64 id) {
    if (!m_jobs.remove(id) || !m_jobs.isEmpty())
        return;
    QGuiApplication::restoreOverrideCursor();
    emit busyChanged(false);
}

} // namespace QuorvaneGui
