/*
 * Runs a MediaPresence on a low-priority thread of its own and mirrors its results on the
 * monitor's thread. The monitor keeps the followed media with an id-to-position index and posts a
 * copy of the whole list to the PresenceProbe on each change. The probe recomputes and, only when
 * refresh() did compute, posts a copy of the places back to received(), which replaces them and
 * emits placesChanged(). Every call between the two threads is queued, so neither one waits for
 * the other.
 */
#include "PresenceMonitor.h"

#include "catalogue/Main.h"
#include "catalogue/MediumIdentityStore.h"

#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

namespace QuorvaneApp {

using QuorvaneSDK::MediumLocation;

namespace {
// Without a watchable mount table the places are looked at this often.
constexpr int kPollWithoutWatchMs = 5000;
} // namespace

// Lives on the monitor's thread: owns the presence and the watch on the
// mount table, and sends each computation's places back.
class PresenceProbe : public QObject {
public:
    PresenceProbe(PresenceMonitor::PresenceMaker make, PresenceMonitor* monitor)
        : m_make(std::move(make)), m_monitor(monitor) {}

    // Runs on the probe's thread, so the presence, and the watch it holds, are made there.
    void start() {
        m_presence = m_make();
        if (m_presence->descriptor() >= 0) {
            auto* notifier =
                new QSocketNotifier(m_presence->descriptor(), QSocketNotifier::Exception, this);
            // The notifier takes the kernel's report: the presence is told.
            connect(notifier, &QSocketNotifier::activated, this, [this] {
                // The notifier consumes the kernel's single report, so the watch's own poll would
                // miss it: the presence must be told before computing.
                m_presence->mountTableChanged();
                compute();
            });
        } else {
            // Without a descriptor, places are computed every kPollWithoutWatchMs instead of on a
            // change.
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this] { compute(); });
            timer->start(kPollWithoutWatchMs);
        }
    }
    void setMedia(const QList<MediumLocation>& media) {
        // Places are sent back only for these ids.
        m_ids.clear();
        for (const MediumLocation& m : media)
            m_ids.append(m.IDMedia);
        m_presence->setMedia(media);
        compute();
    }
    void recheck() {
        m_presence->invalidate();
        compute();
    }

private:
    void compute() {
        // Nothing is sent when refresh() computed nothing, so placesChanged() fires only after a
        // new computation.
        if (!m_presence->refresh())
            return;
        QHash<qint32, MediumPlace> places;
        places.reserve(m_ids.size());
        for (const qint32 id : m_ids)
            if (const MediumPlace* p = m_presence->place(id))
                places.insert(id, *p);
        PresenceMonitor* monitor = m_monitor;
        // The places are captured by value, so the copy that crosses threads is the monitor's own.
        QMetaObject::invokeMethod(
            monitor, [monitor, places] { monitor->received(places); }, Qt::QueuedConnection);
    }

    PresenceMonitor::PresenceMaker m_make;
    PresenceMonitor* m_monitor;
    std::unique_ptr<MediaPresence> m_presence;
    QList<qint32> m_ids;
};

std::optional<QList<MediumLocation>> readMediaLocations(QuorvaneSDK::Main& main) {
    return QuorvaneSDK::MediumIdentityStore(main.database()).locations();
}

std::optional<MediumLocation> readMediumLocation(QuorvaneSDK::Main& main, qint32 IDMedia) {
    return QuorvaneSDK::MediumIdentityStore(main.database()).location(IDMedia);
}

PresenceMonitor::PresenceMonitor(QObject* parent)
    : PresenceMonitor([] { return std::make_unique<MediaPresence>(); }, parent) {
}

// The probe gets no parent so it can be moved to the thread; it is deleted once the thread
// finishes. start() is posted so that it runs inside the thread's event loop.
PresenceMonitor::PresenceMonitor(PresenceMaker make, QObject* parent)
    : QObject(parent), m_thread(new QThread(this)),
      m_probe(new PresenceProbe(std::move(make), this)) {
    m_thread->setObjectName(QStringLiteral("MediaPresence"));
    m_probe->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_probe, &QObject::deleteLater);
    m_thread->start(QThread::LowPriority);
    PresenceProbe* probe = m_probe;
    QMetaObject::invokeMethod(
        probe, [probe] { probe->start(); }, Qt::QueuedConnection);
}

PresenceMonitor::~PresenceMonitor() {
    // Waits for the thread to stop before the members it posts to are destroyed.
    m_thread->quit();
    m_thread->wait();
}

void PresenceMonitor::setMedia(const QList<MediumLocation>& media) {
    m_media = media;
    m_index.clear();
    // Each id maps to its position in m_media; for a repeated id the last position wins.
    for (qsizetype i = 0; i < m_media.size(); ++i)
        m_index.insert(m_media.at(i).IDMedia, i);
    sendMedia();
}

void PresenceMonitor::addMedium(const MediumLocation& medium) {
    const auto known = m_index.constFind(medium.IDMedia);
    // A known id is replaced where it stands, keeping its position in the index.
    if (known != m_index.cend()) {
        m_media[*known] = medium;
    } else {
        m_index.insert(medium.IDMedia, m_media.size());
        m_media.append(medium);
    }
    sendMedia();
}

void PresenceMonitor::sendMedia() {
    PresenceProbe* probe = m_probe;
    QMetaObject::invokeMethod(
        probe, [probe, media = m_media] { probe->setMedia(media); }, Qt::QueuedConnection);
}

void PresenceMonitor::recheck() {
    PresenceProbe* probe = m_probe;
    QMetaObject::invokeMethod(
        probe, [probe] { probe->recheck(); }, Qt::QueuedConnection);
}

void PresenceMonitor::received(const QHash<qint32, MediumPlace>& places) {
    // The places are replaced as a whole, so pointers from place() taken earlier no longer hold.
    m_places = places;
    ++m_updates;
    emit placesChanged();
}

const MediumPlace* PresenceMonitor::place(qint32 IDMedia) const {
    const auto it = m_places.constFind(IDMedia);
    return it == m_places.cend() ? nullptr : &*it;
}

const MediumLocation* PresenceMonitor::medium(qint32 IDMedia) const {
    const auto it = m_index.constFind(IDMedia);
    return it == m_index.cend() ? nullptr : &m_media.at(*it);
}

} // namespace QuorvaneApp
