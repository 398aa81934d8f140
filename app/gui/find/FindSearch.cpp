#include "find/FindSearch.h"

#include "catalogue/Main.h"
#include "engine/Database.h"

#include <limits>

namespace QuorvaneGui {

ConnectionSettings ConnectionSettings::of(const QuorvaneSDK::Database& db) {
    return {db.get_DBPredefinito(), db.get_DBHostPath(), db.get_DBUserName(), db.get_DBPassword(),
            db.get_DBName()};
}

void ConnectionSettings::applyTo(QuorvaneSDK::Database& db) const {
    db.set_DBPredefinito(dialect);
    db.set_HostPath(hostPath);
    db.set_DBUserName(userName);
    db.set_DBPassword(password);
    db.set_DBName(dbName);
}

// Lives on the search thread; its Database and Main are made there on the
// first search and end there with it.
class FindSearchWorker : public QObject {
    Q_OBJECT
public:
    FindSearchWorker(ConnectionSettings settings, std::shared_ptr<std::atomic<quint64>> latest)
        : m_settings(std::move(settings)), m_latest(std::move(latest)) {}
    ~FindSearchWorker() override {
        m_main.reset();
        if (m_db)
            m_db->closeConnection();
    }

    void run(const FindRequest& request, quint64 generation) {
        FindResult result;
        result.generation = generation;
        if (generation == m_latest->load()) {
            try {
                search(request, result);
            } catch (const std::exception& e) {
                result.files.clear();
                result.error = QString::fromLocal8Bit(e.what());
            }
        }
        emit done(result);
    }

signals:
    void done(const QuorvaneGui::FindResult& result);

private:
    void search(const FindRequest& request, FindResult& result) {
        if (!m_main) {
            m_db = std::make_unique<QuorvaneSDK::Database>();
            m_settings.applyTo(*m_db);
            m_main = std::make_unique<QuorvaneSDK::Main>(*m_db);
        }
        QuorvaneSDK::SearchCriteria criteria = request.criteria;
        const QString label = criteria.Media.Label;
        criteria.Media = QuorvaneSDK::Media();
        if (!label.isEmpty()) {
            // The label as the command line takes it; one that names no
            // medium searches nothing rather than every medium.
            criteria.Media = m_main->get_Media(QString(), label, 0, false);
            if (criteria.Media.id == 0) {
                result.unknownLabel = label;
                for (const QuorvaneSDK::Media& m : m_main->get_Medias(false))
                    if (m.Label.compare(label, Qt::CaseInsensitive) == 0)
                        result.similarLabel = m.Label;
                return;
            }
        }
        // One row more than asked for tells whether the list was cut.
        const qint32 maxRows = criteria.MaxRows;
        if (maxRows > 0 && maxRows < std::numeric_limits<qint32>::max())
            criteria.MaxRows = maxRows + 1;
        result.files = m_main->search(criteria, request.searchInCompressed, request.searchInMP3);
        if (maxRows > 0 && result.files.size() > maxRows) {
            result.files.resize(maxRows);
            result.cut = true;
        }
    }

    ConnectionSettings m_settings;
    std::shared_ptr<std::atomic<quint64>> m_latest;
    std::unique_ptr<QuorvaneSDK::Database> m_db;
    std::unique_ptr<QuorvaneSDK::Main> m_main;
};

FindSearch::FindSearch(const ConnectionSettings& settings, QObject* parent)
    : QObject(parent), m_worker(nullptr), m_latest(std::make_shared<std::atomic<quint64>>(0)) {
    qRegisterMetaType<QuorvaneGui::FindResult>();
    qRegisterMetaType<QuorvaneGui::FindRequest>();
    m_worker = new FindSearchWorker(settings, m_latest);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &FindSearchWorker::done, this, &FindSearch::deliver, Qt::QueuedConnection);
    m_thread.setObjectName(QStringLiteral("FindSearch"));
    m_thread.start();
}

FindSearch::~FindSearch() {
    // Newer than any search asked for: whatever still waits is skipped.
    m_latest->fetch_add(1);
    // A worker waiting for an answer to a question must not wait for us.
    m_thread.requestInterruption();
    m_thread.quit();
    m_thread.wait();
}

quint64 FindSearch::start(const FindRequest& request) {
    const quint64 generation = m_latest->fetch_add(1) + 1;
    ++m_pending;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, request, generation] { worker->run(request, generation); },
        Qt::QueuedConnection);
    return generation;
}

void FindSearch::deliver(const FindResult& result) {
    --m_pending;
    if (result.generation == m_latest->load())
        emit finished(result);
}

} // namespace QuorvaneGui

#include "FindSearch.moc"
