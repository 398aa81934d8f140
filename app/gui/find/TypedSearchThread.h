#pragma once
// Runs the searches of the main window's search field on a catalogue
// worker of its own (a thread with its own Database and Main, made from
// the connection settings of the program's catalogue). The newest search
// wins: asking for a search makes every older one stale, a stale search
// stops between two of its statements, and pages of stale searches are not
// passed on.

#include "find/FindSearch.h"

#include "TypedSearch.h"

#include <QObject>
#include <memory>

namespace QuorvaneGui {

class TypedSearchThread : public QObject {
    Q_OBJECT
public:
    explicit TypedSearchThread(const QuorvaneSDK::ConnectionParameters& settings,
                               QObject* parent = nullptr);
    // Stops a search still running and waits for the thread.
    ~TypedSearchThread() override;

    // Starts a search for text; returns its generation.
    quint64 start(const QString& text, const QuorvaneApp::TypedSearchOptions& options);
    // Makes every search stale without starting another; the other jobs
    // of the worker go on.
    void cancel();
    quint64 latestGeneration() const { return m_latest; }
    // The field's other reads (a result chosen) run here too.
    QuorvaneApp::CatalogueWorker& worker() const { return *m_worker; }

signals:
    // Rows of the newest search, on the thread that owns this object; last
    // ends it. error is not empty when the search failed (then last too).
    void page(quint64 generation, const QList<QuorvaneSDK::FileQuorvane>& rows, bool last,
              const QString& error);

private:
    void deliver(quint64 generation, const QList<QuorvaneSDK::FileQuorvane>& rows, bool last,
                 const QString& error);

    std::unique_ptr<QuorvaneApp::CatalogueWorker> m_worker;
    quint64 m_latest = 0;
    quint64 m_job = 0; // the newest search's job
};

} // namespace QuorvaneGui
