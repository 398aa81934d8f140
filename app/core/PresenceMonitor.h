#pragma once
// Which catalogued media are connected, kept up to date for a window: a
// thread of its own owns a MediaPresence and wakes only when the mount
// table changes (or when asked to look again), so probing a new volume or
// a slow folder never holds up the user-interface thread. The places it
// computed come back by signal and are read here without waiting.
//
//     PresenceMonitor monitor;
//     monitor.setMedia(locations);            // read by the caller
//     connect(&monitor, &PresenceMonitor::placesChanged, ...);
//     if (const MediumPlace* p = monitor.place(id); p && p->Connected) ...

#include "MediaPresence.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneApp {

// The catalogue's reads the monitor needs, each one query (they run where
// the caller's catalogue statements run). Nothing when the query failed:
// the database layer has reported it.
std::optional<QList<QuorvaneSDK::MediumLocation>> readMediaLocations(QuorvaneSDK::Main& main);
std::optional<QuorvaneSDK::MediumLocation> readMediumLocation(QuorvaneSDK::Main& main,
                                                              qint32 IDMedia);

class PresenceProbe;

class PresenceMonitor : public QObject {
    Q_OBJECT
public:
    // The presence of this process's mount table.
    explicit PresenceMonitor(QObject* parent = nullptr);
    // The presence `make` gives (called on the monitor's thread).
    using PresenceMaker = std::function<std::unique_ptr<MediaPresence>()>;
    explicit PresenceMonitor(PresenceMaker make, QObject* parent = nullptr);
    ~PresenceMonitor() override;

    // The media to follow, replacing those followed.
    void setMedia(const QList<QuorvaneSDK::MediumLocation>& media);
    // One more medium (or a medium's newer record).
    void addMedium(const QuorvaneSDK::MediumLocation& medium);
    // Looks again although no mount changed (a folder may have appeared).
    void recheck();

    // The place last computed; nullptr before the first computation that
    // included the medium.
    const MediumPlace* place(qint32 IDMedia) const;
    const QuorvaneSDK::MediumLocation* medium(qint32 IDMedia) const;
    const QHash<qint32, MediumPlace>& places() const { return m_places; }
    // The media followed, as last set or added.
    const QList<QuorvaneSDK::MediumLocation>& media() const { return m_media; }
    // How many times places came back (tests wait on it).
    int updates() const { return m_updates; }

signals:
    // Places were computed again (a mount came or went, media were set, or
    // a recheck was asked).
    void placesChanged();

private:
    friend class PresenceProbe;
    void received(const QHash<qint32, MediumPlace>& places);
    void sendMedia();

    QThread* m_thread;
    PresenceProbe* m_probe;
    QList<QuorvaneSDK::MediumLocation> m_media;
    QHash<qint32, qsizetype> m_index;
    QHash<qint32, MediumPlace> m_places;
    int m_updates = 0;
};

} // namespace QuorvaneApp
