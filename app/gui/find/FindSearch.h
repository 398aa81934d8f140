#pragma once
// Runs the find window's searches on a catalogue worker of its own (a
// thread with its own Database and Main, made from the connection settings
// of the program's catalogue). Searches run one after another; a search
// asked for while another runs makes every older one stale: a stale search
// not yet started is skipped, and the result of one that was running is
// dropped.

#include "find/FindCriteria.h"

#include "foundation/ConnectionParameters.h"

#include <QObject>
#include <memory>

namespace QuorvaneApp {
class CatalogueWorker;
}

namespace QuorvaneGui {

struct FindResult {
    quint64 generation = 0;
    QList<QuorvaneSDK::FileQuorvane> files;
    QString error; // not empty when the search failed
    // More files match than the request's MaxRows: files holds the first ones.
    bool cut = false;
    // "Look in" named no medium (nothing was searched): the label asked
    // for, and a medium's label that differs from it only in letter case.
    QString unknownLabel;
    QString similarLabel;
};

class FindSearch : public QObject {
    Q_OBJECT
public:
    explicit FindSearch(const QuorvaneSDK::ConnectionParameters& settings,
                        QObject* parent = nullptr);
    // Stops a search still running and waits for it (its result is dropped).
    ~FindSearch() override;

    // Starts a search; the newest one wins. Returns its generation.
    quint64 start(const FindRequest& request);
    bool isRunning() const;
    quint64 latestGeneration() const { return m_latest; }
    // The window's other reads (a result opened) run here too, after the
    // search asked for before them.
    QuorvaneApp::CatalogueWorker& worker() const { return *m_worker; }

signals:
    // Only for the newest search, on the thread that owns this object.
    void finished(const QuorvaneGui::FindResult& result);

private:
    std::unique_ptr<QuorvaneApp::CatalogueWorker> m_worker;
    quint64 m_latest = 0;
};

} // namespace QuorvaneGui

Q_DECLARE_METATYPE(QuorvaneGui::FindResult)
Q_DECLARE_METATYPE(QuorvaneGui::FindRequest)
