/*
 * runTypedSearch reads the catalogue's keys in windows chosen by KeyWindows, one statement per
 * window, first for files and then, when asked, for archives. Each batch goes into a Pager, which
 * drops repeated ids, stops at maxRows and calls the sink page by page. PostgreSQL uses the server
 * step options. stale() is checked before each statement and before the final page, so a stopped
 * run sends no final page.
 */
#include "TypedSearch.h"

#include "KeyWindows.h"
#include "catalogue/Main.h"
#include "catalogue/SearchSql.h"
#include "engine/Database.h"
#include "foundation/ConnectionParameters.h"

#include <QElapsedTimer>
#include <QSet>
#include <algorithm>

namespace QuorvaneApp {

using namespace QuorvaneSDK;

namespace {

// Collects the rows and hands them over in pages.
class Pager {
public:
    Pager(const TypedSearchOptions& options, const TypedSearchSink& deliver)
        : m_options(options), m_deliver(deliver) {
        m_sinceHanded.start();
    }

    qint32 found() const { return m_found; }
    // Reaches 0 once maxRows rows are taken, which ends the search loop.
    qint32 remaining() const { return m_options.maxRows - m_found; }
    // The limit of the next statement: a first screenful quickly, then pages.
    qint32 nextLimit() const {
        // With the defaults this is 100 until the first page has gone, then 1000, and never more
        // than maxRows still allows.
        return std::min(remaining(), m_handedOnce ? m_options.pageRows : m_options.firstRows);
    }
    // Adds a row not shown yet.
    void add(const FileQuorvane& file) {
        // The id set drops a file found twice, such as an archive matched through several of its
        // entries. Rows beyond maxRows are dropped too.
        if (m_shown.contains(file.id) || remaining() <= 0)
            return;
        m_shown.insert(file.id);
        m_rows.append(file);
        ++m_found;
    }
    void handOverWhenDue() {
        const qint32 wanted = m_handedOnce ? m_options.pageRows : m_options.firstRows;
        // A page goes out when it is full, or when rows have waited pageWaitMs since the last
        // hand-over. An empty list never triggers one.
        if (m_rows.size() >= wanted ||
            (!m_rows.isEmpty() && m_sinceHanded.elapsed() >= m_options.pageWaitMs))
            handOver(false);
    }
    void handOver(bool last) {
        m_deliver(m_rows, last);
        m_rows.clear();
        m_handedOnce = true;
        m_sinceHanded.restart();
    }

private:
    // Both are references, so the options and the sink must outlive the Pager. runTypedSearch
    // ensures this by keeping the Pager on its own stack.
    const TypedSearchOptions& m_options;
    const TypedSearchSink& m_deliver;
    QList<FileQuorvane> m_rows;
    QSet<qint32> m_shown;
    qint32 m_found = 0;
    bool m_handedOnce = false;
    QElapsedTimer m_sinceHanded;
};

// One statement over keys (after, upTo]: the rows it found and the key it
// stopped at (upTo when the range is done).
struct Step {
    QList<FileQuorvane> rows;
    qint32 reached = 0;
    qsizetype found = 0; // rows the statement returned
};

Step filesStep(Main& main, SearchCriteria& c, qint32 after, qint32 upTo) {
    Step step;
    step.rows = main.search_InKeyOrder(c, after, upTo);
    step.found = step.rows.size();
    // A statement that filled its limit did not finish its window, so the next one starts after
    // the last key it returned. Otherwise the whole window up to upTo is done.
    step.reached =
        step.rows.size() >= c.MaxRows && !step.rows.isEmpty() ? step.rows.last().id : upTo;
    return step;
}

Step archivesStep(Main& main, SearchCriteria& c, qint32 after, qint32 upTo) {
    Step step;
    const QList<FileQuorvaneCompressed> entries = main.search_CompressedInKeyOrder(c, after, upTo);
    // found counts entries, not archives, because the limit applies to what the statement
    // returned. Entries whose parent file id is not positive add no row.
    step.found = entries.size();
    for (const FileQuorvaneCompressed& entry : entries)
        if (entry.ParentFile.id > 0)
            step.rows.append(entry.ParentFile);
    step.reached = entries.size() >= c.MaxRows && !entries.isEmpty() ? entries.last().id : upTo;
    return step;
}

} // namespace

bool runTypedSearch(Main& main, const QString& text, const TypedSearchOptions& options,
                    const std::function<bool()>& stale, const TypedSearchSink& deliver) {
    SearchCriteria criteria;
    criteria.FileName = text.trimmed();
    criteria.Date.IgnoreThis = true;
    criteria.Size.IgnoreThis = true;
    Pager pager(options, deliver);
    const bool server = engineOf(main.database()) == QuorvaneSDK::DatabaseEngine::PostgreSql;
    const qint32 fixedStep = server ? options.serverKeysPerStep : options.keysPerStep;
    const qint32 firstWalk = server ? options.serverFirstWalk : 0;
    const int phases = options.archives ? 2 : 1;
    for (int phase = 0; phase < phases; ++phase) {
        const bool archives = phase == 1;
        // Each phase starts again at key 0 and runs to that phase's highest key, or until maxRows
        // is reached.
        const qint32 highest = main.get_HighestKey(archives);
        KeyWindows windows(fixedStep, firstWalk, SearchSql::kServerKeyWalk);
        qint32 after = 0;
        while (after < highest && pager.remaining() > 0) {
            if (stale())
                return false;
            criteria.MaxRows = pager.nextLimit();
            const qint32 upTo = windows.next(after, highest, criteria.MaxRows);
            const Step step = archives ? archivesStep(main, criteria, after, upTo)
                                       : filesStep(main, criteria, after, upTo);
            // Reports how far the statement got and how many rows it returned, and KeyWindows
            // chooses the next upper bound from this.
            windows.read(after, step.reached, step.found);
            for (const FileQuorvane& file : step.rows)
                pager.add(file);
            after = step.reached;
            pager.handOverWhenDue();
        }
    }
    if (stale())
        return false;
    pager.handOver(true);
    return true;
}

} // namespace QuorvaneApp
