#pragma once
// Runs the find window's searches on a thread of its own, with a Database
// and a Main made there from the connection settings of the program's
// catalogue. Searches run one after another; a search asked for while
// another runs makes every older one stale: a stale search not yet started
// is skipped, and the result of one that was running is dropped.

#include "find/FindCriteria.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

namespace QuorvaneSDK {
class Database;
}

namespace QuorvaneGui {

// How to reach the catalogue: copied from a Database, applied to a new one.
struct ConnectionSettings {
    QuorvaneSDK::SqlSyntax dialect = QuorvaneSDK::SqlSyntax::Access2000;
    QString hostPath;
    QString userName;
    QString password;
    QString dbName;

    static ConnectionSettings of(const QuorvaneSDK::Database& db);
    void applyTo(QuorvaneSDK::Database& db) const;
};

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

class FindSearchWorker;

class FindSearch : public QObject {
    Q_OBJECT
public:
    explicit FindSearch(const ConnectionSettings& settings, QObject* parent = nullptr);
    // Waits for a search still running (its result is dropped).
    ~FindSearch() override;

    // Starts a search; the newest one wins. Returns its generation.
    quint64 start(const FindRequest& request);
    bool isRunning() const { return m_pending > 0; }
    quint64 latestGeneration() const { return m_latest->load(); }

signals:
    // Only for the newest search, on the thread that owns this object.
    void finished(const QuorvaneGui::FindResult& result);

private:
    void deliver(const FindResult& result);

    QThread m_thread;
    FindSearchWorker* m_worker;
    std::shared_ptr<std::atomic<quint64>> m_latest;
    int m_pending = 0;
};

} // namespace QuorvaneGui

Q_DECLARE_METATYPE(QuorvaneGui::FindResult)
Q_DECLARE_METATYPE(QuorvaneGui::FindRequest)
