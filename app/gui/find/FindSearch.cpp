/*
 * Runs each find as a job on the catalogue worker. A non-empty "Look in" label is resolved to a
 * medium there, and one extra row is fetched beyond MaxRows to learn whether the list was cut.
 * start() stamps each request with a rising generation. Only a result whose generation is still
 * the latest and that was not stopped is emitted.
 */
#include "find/FindSearch.h"

#include "CatalogueWorker.h"

#include "catalogue/Main.h"

#include <limits>

namespace QuorvaneGui {
namespace {

// One search on the worker's catalogue.
void search(QuorvaneSDK::Main& main, const FindRequest& request, FindResult& result) {
    // This is a copy, because the request is const and its Media is replaced below.
    QuorvaneSDK::SearchCriteria criteria = request.criteria;
    const QString label = criteria.Media.Label;
    // Media is reset before the lookup, so an empty label searches with a default Media.
    criteria.Media = QuorvaneSDK::Media();
    if (!label.isEmpty()) {
        // The label as the command line takes it; one that names no
        // medium searches nothing rather than every medium.
        criteria.Media = main.get_Media(QString(), label, 0, false);
        if (criteria.Media.id == 0) {
            result.unknownLabel = label;
            // If several media differ from the label only in case, the last one listed becomes
            // similarLabel.
            for (const QuorvaneSDK::Media& m : main.get_Medias(false))
                if (m.Label.compare(label, Qt::CaseInsensitive) == 0)
                    result.similarLabel = m.Label;
            return;
        }
    }
    // One row more than asked for tells whether the list was cut.
    const qint32 maxRows = criteria.MaxRows;
    // The guard keeps the value from overflowing at the qint32 maximum. For example, with MaxRows
    // 200 the search asks for 201; if 201 come back, the list is trimmed to 200 and cut is set.
    if (maxRows > 0 && maxRows < std::numeric_limits<qint32>::max())
        criteria.MaxRows = maxRows + 1;
    result.files = main.search(criteria, request.searchInCompressed, request.searchInMP3);
    if (maxRows > 0 && result.files.size() > maxRows) {
        result.files.resize(maxRows);
        result.cut = true;
    }
}

const QString kFindJob = QStringLiteral("find");

} // namespace

FindSearch::FindSearch(const QuorvaneSDK::ConnectionParameters& settings, QObject* parent)
    : QObject(parent), m_worker(std::make_unique<QuorvaneApp::CatalogueWorker>(settings)) {
    qRegisterMetaType<QuorvaneGui::FindResult>();
    qRegisterMetaType<QuorvaneGui::FindRequest>();
}

FindSearch::~FindSearch() = default;

bool FindSearch::isRunning() const {
    return m_worker->isBusy();
}

quint64 FindSearch::start(const FindRequest& request) {
    // Pre-increment makes the first generation 1, so a result's default 0 never matches m_latest.
    const quint64 generation = ++m_latest;
    m_worker->post(
        kFindJob,
        [request, generation](QuorvaneApp::JobContext& job) {
            FindResult result;
            result.generation = generation;
            search(job.main(), request, result);
            return result;
        },
        this,
        [this, generation](const QuorvaneApp::JobResult<FindResult>& done) {
            // A newer start() has replaced this one, or the job was stopped; nothing is emitted.
            if (generation != m_latest || done.stopped)
                return;
            FindResult result = done.value;
            // The generation comes from the captured value rather than from done.value, and the
            // error is copied from the job's outcome.
            result.generation = generation;
            result.error = done.error;
            emit finished(result);
        });
    return generation;
}

} // namespace QuorvaneGui
