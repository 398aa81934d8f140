// Presence of many catalogued media. A described mount table (a file of
// mountinfo lines over real folders, device identities given in code) and
// media of every kind: identities on mounted volumes (folder there or not),
// on volumes not mounted, shares and old media found by their stored path.
// Rows, each the median of several runs, in CPU time of the thread and in
// wall time (the machine is shared: the CPU figure is the one to compare):
//   base   one stat() of each medium's folder: the floor of any check
//   full   the places computed afresh (mount table read and parsed, media
//          matched, folders checked)
//   media  the places computed for a new list of media (table unchanged)
//   real   full over this process's own mount table
//   idle   one refresh() while nothing changed (the real table, watched)
//   load   the media read from a catalogue (SQLite) with their identities
//
//     build/bench/presence/bench_presence [media] [runs]

#include "MediaPresence.h"

#include "BenchCatalogues.h"
#include "catalogue/MediumIdentityStore.h"
#include "engine/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>

using namespace QuorvaneApp;
using namespace QuorvaneSDK;
using NX_DiskFileInfo::VolumeIdentity;

namespace {

constexpr int kMounted = 30; // volumes with a device, mounted

class Described : public NX_DiskFileInfo::VolumeSystem {
public:
    QByteArray MountInfo() override { return {}; }
    bool SpaceOf(const QString&, quint64&, quint64&) override { return false; }
    QString SysfsDirOf(const QString&) override { return {}; }
    QByteArray ReadSysfs(const QString&) override { return {}; }
    VolumeIdentity Identify(const QString& device) override {
        return {QStringLiteral("VOL"), QStringLiteral("uuid-") + device.section('/', -1),
                QStringLiteral("ext4")};
    }
    QString CanonicalPath(const QString& path) override { return path; }
};

double medianMs(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

struct World {
    QString table;
    QList<MediumLocation> media;
    QStringList folders; // the folder each medium is looked for in
};

World makeWorld(const QString& root, int count) {
    World w;
    QByteArray table = "20 1 8:1 / / rw - ext4 /dev/vda rw\n";
    for (int v = 0; v < kMounted; ++v) {
        const QString point = QStringLiteral("%1/mnt/v%2").arg(root).arg(v);
        QDir().mkpath(point + QStringLiteral("/photos"));
        table += QStringLiteral("%1 20 8:%2 / %3 rw - ext4 /dev/sd%2 rw\n")
                     .arg(100 + v)
                     .arg(v)
                     .arg(point)
                     .toUtf8();
    }
    for (int s = 0; s < 10; ++s) {
        const QString point = QStringLiteral("%1/share%2").arg(root).arg(s);
        QDir().mkpath(point + QStringLiteral("/docs"));
        table += QStringLiteral("%1 20 0:%2 / %3 rw - cifs //server/s%2 rw\n")
                     .arg(200 + s)
                     .arg(s)
                     .arg(point)
                     .toUtf8();
    }
    w.table = root + QStringLiteral("/mountinfo");
    QFile f(w.table);
    f.open(QIODevice::WriteOnly);
    f.write(table);
    f.close();

    QRandomGenerator rng(34);
    for (int i = 0; i < count; ++i) {
        MediumLocation m;
        m.IDMedia = i + 1;
        m.Label = QStringLiteral("Medium %1").arg(i);
        const int kind = int(rng.bounded(10));
        if (kind < 6) { // identity: a third on a mounted volume
            MediumIdentity id;
            const bool mounted = rng.bounded(3) == 0;
            const int v = int(rng.bounded(kMounted));
            id.VolumeUuid = mounted ? QStringLiteral("uuid-sd%1").arg(v)
                                    : QStringLiteral("uuid-away-%1").arg(i);
            id.FileSystem = QStringLiteral("ext4");
            id.FolderInVolume =
                rng.bounded(2) ? QStringLiteral("/photos/") : QStringLiteral("/gone/");
            m.Identity = id;
            w.folders.append(
                QStringLiteral("%1/mnt/v%2%3").arg(root).arg(v).arg(id.FolderInVolume));
        } else if (kind < 8) { // a share: its stored path
            MediumIdentity id;
            const int s = int(rng.bounded(10));
            id.ScanRoot = QStringLiteral("%1/share%2").arg(root).arg(s);
            id.ScannedPath =
                id.ScanRoot + (rng.bounded(2) ? QStringLiteral("/docs") : QStringLiteral("/away"));
            m.Identity = id;
            w.folders.append(id.ScannedPath);
        } else { // catalogued before identities
            m.FirstFolder = QStringLiteral("%1/old%2/").arg(root).arg(i);
            if (rng.bounded(2))
                QDir().mkpath(m.FirstFolder);
            w.folders.append(m.FirstFolder);
        }
        w.media.append(m);
    }
    return w;
}

int connectedCount(const MediaPresence& p, const QList<MediumLocation>& media) {
    int n = 0;
    for (const MediumLocation& m : media)
        n += p.place(m.IDMedia)->Connected;
    return n;
}

double loadMs(const QString& folder, const QList<MediumLocation>& media, int runs) {
    Database db;
    if (!QuorvaneBench::openSqliteCatalogue(db, folder))
        return -1;
    Main main(db);
    db.beginBatch();
    for (const MediumLocation& m : media) {
        Media row;
        row.Label = m.Label;
        row.SerialNumber = QStringLiteral("S-%1").arg(m.IDMedia);
        main.set_Media(row);
        if (m.Identity) {
            MediumIdentity id = *m.Identity;
            id.IDMedia = main.get_Media(row.SerialNumber, QString(), 0, false).id;
            MediumIdentityStore(db).setIdentity(id);
        }
    }
    db.commitBatch();
    QList<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const auto all = MediumIdentityStore(db).locations();
        times.append(t.nsecsElapsed() / 1e6);
        if (!all || all->size() != media.size())
            return -1;
    }
    return medianMs(times);
}

} // namespace

// Wall and CPU time of this thread, in ms: the machine is shared, and a
// wall figure may hold time another program had the core.
struct Clock {
    QElapsedTimer wall;
    double cpu0 = 0;
    static double cpuMs() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
    }
    void start() {
        wall.start();
        cpu0 = cpuMs();
    }
    void stop(QList<double>& wallMs, QList<double>& cpuMsList) const {
        wallMs.append(wall.nsecsElapsed() / 1e6);
        cpuMsList.append(cpuMs() - cpu0);
    }
};

struct Row {
    QList<double> wall, cpu;
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 21;
    QTemporaryDir dir;
    const QString root = QDir(dir.path()).canonicalPath();
    const World world = makeWorld(root, count);
    auto described = std::make_shared<Described>();

    Row base, full, media, real;
    int connected = 0, realConnected = 0, present = 0;
    Clock c;
    for (int r = 0; r < runs; ++r) {
        c.start();
        present = 0;
        for (const QString& folder : world.folders) {
            struct stat st {};
            present += ::stat(QFile::encodeName(folder).constData(), &st) == 0;
        }
        c.stop(base.wall, base.cpu);

        MediaPresence presence(std::make_unique<MountWatch>(world.table), described);
        c.start();
        presence.setMedia(world.media);
        presence.refresh();
        c.stop(full.wall, full.cpu);
        connected = connectedCount(presence, world.media);

        c.start();
        presence.setMedia(world.media);
        presence.refresh();
        c.stop(media.wall, media.cpu);

        MediaPresence own;
        c.start();
        own.setMedia(world.media);
        own.refresh();
        c.stop(real.wall, real.cpu);
        realConnected = connectedCount(own, world.media);
    }

    MediaPresence watched;
    watched.setMedia(world.media);
    watched.refresh();
    const int idleCalls = 200000;
    int recomputed = 0;
    Row idle;
    c.start();
    for (int i = 0; i < idleCalls; ++i)
        recomputed += watched.refresh();
    c.stop(idle.wall, idle.cpu);

    QTemporaryDir catalogue;
    const double load = loadMs(catalogue.path(), world.media, std::max(3, runs / 3));

    const double b = medianMs(base.cpu);
    std::printf("presence of %d media (%d mounted volumes with a device, 10 shares; %d of the "
                "folders exist); median of %d runs, ms\n\n",
                count, kMounted, present, runs);
    std::printf("%-6s %10s %10s %8s  %s\n", "row", "cpu", "wall", "cpu/base", "");
    const auto row = [b](const char* name, const Row& r, const QString& note) {
        std::printf("%-6s %10.3f %10.3f %8.2f  %s\n", name, medianMs(r.cpu), medianMs(r.wall),
                    medianMs(r.cpu) / b, note.toUtf8().constData());
    };
    row("base", base, QStringLiteral("one stat() of each medium's folder"));
    row("full", full,
        QStringLiteral("%1 connected; goal < 10 ms: %2")
            .arg(connected)
            .arg(medianMs(full.cpu) < 10 && medianMs(full.wall) < 10 ? "met" : "NOT MET"));
    row("media", media, QStringLiteral("a new list of media, the table unchanged"));
    row("real", real,
        QStringLiteral("this process's mount table (%1 connected)").arg(realConnected));
    const double idleCpuUs = idle.cpu.first() * 1e3 / idleCalls;
    std::printf("%-6s %10.5f %10.5f %8.4f  one refresh() while nothing changed (%d calls, "
                "recomputed %d times)\n",
                "idle", idleCpuUs / 1e3, idle.wall.first() / idleCalls, idleCpuUs / 1e3 / b,
                idleCalls, recomputed);
    std::printf("%-6s %10s %10.3f %8s  MediumIdentityStore::locations() on SQLite\n", "load", "",
                load, "");
    return 0;
}
