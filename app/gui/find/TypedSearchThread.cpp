#include "find/TypedSearchThread.h"

#include "catalogue/Main.h"
#include "engine/Database.h"

namespace QuorvaneGui {

using QuorvaneSDK::FileQuorvane;

// Lives on the search thread; its Database and Main are made there on the
// first search and end there with it.
class TypedSearchWorker : public QObject {
    Q_OBJECT
public:
    TypedSearchWorker(ConnectionSettings settings, std::shared_ptr<std::atomic<quint64>> latest)
        : m_settings(std::move(settings)), m_latest(std::move(latest)) {}
    ~TypedSearchWorker() override {
        m_main.reset();
        if (m_db)
            m_db->closeConnection();
    }

    void run(const QString& text, const QuorvaneApp::TypedSearchOptions& options,
             quint64 generation) {
        const auto stale = [this, generation] { return generation != m_latest->load(); };
        if (stale())
            return;
        try {
            if (!m_main) {
                m_db = std::make_unique<QuorvaneSDK::Database>();
                m_settings.applyTo(*m_db);
                m_main = std::make_unique<QuorvaneSDK::Main>(*m_db);
            }
            QuorvaneApp::runTypedSearch(
                *m_main, text, options, stale,
                [this, generation](const QList<FileQuorvane>& rows, bool last) {
                    emit page(generation, rows, last, QString());
                });
        } catch (const std::exception& e) {
            emit page(generation, {}, true, QString::fromLocal8Bit(e.what()));
        }
    }

signals:
    void page(quint64 generation, const QList<QuorvaneSDK::FileQuorvane>& rows, bool last,
              const QString& error);

private:
    ConnectionSettings m_settings;
    std::shared_ptr<std::atomic<quint64>> m_latest;
    std::unique_ptr<QuorvaneSDK::Database> m_db;
    std::unique_ptr<QuorvaneSDK::Main> m_main;
};

TypedSearchThread::TypedSearchThread(const ConnectionSettings& settings, QObject* parent)
    : QObject(parent), m_worker(nullptr), m_latest(std::make_shared<std::atomic<quint64>>(0)) {
    qRegisterMetaType<QList<QuorvaneSDK::FileQuorvane>>();
    m_worker = new TypedSearchWorker(settings, m_latest);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &TypedSearchWorker::page, this, &TypedSearchThread::deliver,
            Qt::QueuedConnection);
    m_thread.setObjectName(QStringLiteral("TypedSearch"));
    m_thread.start();
}

TypedSearchThread::~TypedSearchThread() {
    cancel();
    m_thread.requestInterruption();
    m_thread.quit();
    m_thread.wait();
}

quint64 TypedSearchThread::start(const QString& text,
                                 const QuorvaneApp::TypedSearchOptions& options) {
    const quint64 generation = m_latest->fetch_add(1) + 1;
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, text, options, generation] { worker->run(text, options, generation); },
        Qt::QueuedConnection);
    return generation;
}

void TypedSearchThread::cancel() {
    m_latest->fetch_add(1);
}

void TypedSearchThread::deliver(quint64 generation, const QList<FileQuorvane>& rows, bool last,
                                const QString& error) {
    if (generation == m_latest->load())
        emit page(generation, rows, last, error);
}

} // namespace QuorvaneGui

#include "TypedSearchThread.moc"
