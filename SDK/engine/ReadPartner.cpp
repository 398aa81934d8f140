#include "engine/ReadPartner.h"

#include "engine/DatabaseImpl.h"
#include "engine/RowValues.h"
#include "foundation/ConnectionParameters.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace QuorvaneSDK {

namespace {

const QString kCaller = QStringLiteral("QuorvaneSDK.ReadPartner");

namespace Sql {

const QString beginServer = QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
const QString exportSnapshot = QStringLiteral("SELECT pg_export_snapshot()");
QString importSnapshot(const QString& id) {
    return QStringLiteral("SET TRANSACTION SNAPSHOT '%1'").arg(id);
}
const QString beginFile = QStringLiteral("BEGIN");
// Changes whenever another connection has committed; reading it also
// begins the read transaction of an open BEGIN.
const QString dataVersion = QStringLiteral("PRAGMA data_version");
const QString busyTimeout = QStringLiteral("PRAGMA busy_timeout");
QString setBusyTimeout(qint64 ms) {
    return QStringLiteral("PRAGMA busy_timeout = %1").arg(ms);
}
const QString commit = QStringLiteral("COMMIT");
const QString rollback = QStringLiteral("ROLLBACK");

} // namespace Sql

// The server names snapshots with hexadecimal digits and dashes; anything
// else is not quoted into a statement.
bool snapshotName(const QString& id) {
    static const QRegularExpression form(QStringLiteral("^[0-9A-Fa-f-]{1,64}$"));
    return form.match(id).hasMatch();
}

} // namespace

struct ReadPartner::State {
    explicit State(Database& database) : db(database) {}

    Database& db;
    bool server = false;
    bool began = false; // the Database's transaction
    quint64 generation = 0;
    std::thread thread;

    // Between the threads (SQLite's handshake, and the outcome).
    std::mutex mutex;
    std::condition_variable changed;
    bool looked = false;      // the partner read the data version (or gave up)
    qint64 firstVersion = -1; // what it read, -1 when it could not
    bool decided = false;     // the Database's transaction began, or will not
    bool go = false;          // ... and it began
    bool result = false;      // the work ran on the shared state and succeeded

    void tell(const std::function<void()>& change) {
        {
            const std::lock_guard lock(mutex);
            change();
        }
        changed.notify_all();
    }
    void waitFor(const std::function<bool()>& ready) {
        std::unique_lock lock(mutex);
        changed.wait(lock, ready);
    }

    bool beginOwn(const QStringList& settings, QString* snapshot);
    void runPartner(const ConnectionParameters& where, const QString& snapshot,
                    const QStringList& settings, const std::function<bool(Database&)>& work);
};

// The Database's transaction; on the server also the snapshot the partner
// takes. A failure is reported (the Database's reads would meet it anyway).
bool ReadPartner::State::beginOwn(const QStringList& settings, QString* snapshot) {
    if (db.execute_Sql(server ? Sql::beginServer : Sql::beginFile, kCaller, false).isError())
        return false;
    bool ok = true;
    if (server) {
        for (const QString& sql : settings)
            ok = ok && !db.execute_Sql(sql, kCaller, false).isError();
        ok = ok && db.readRows(Sql::exportSnapshot, kCaller,
                               [&](const RowValues& row) { *snapshot = row.text(0); });
    } else {
        ok = db.readRows(Sql::dataVersion, kCaller, [](const RowValues&) {});
    }
    if (!ok) {
        db.execute_Sql(Sql::rollback, kCaller, false);
        return false;
    }
    generation = DatabaseInternals::impl(db).generation;
    return true;
}

// On the partner's thread: its own connection (quietly: the caller does the
// work itself when there is none), the shared state, the work.
void ReadPartner::State::runPartner(const ConnectionParameters& where, const QString& snapshot,
                                    const QStringList& settings,
                                    const std::function<bool(Database&)>& work) {
    Database partner;
    where.applyTo(partner);
    const bool open = DatabaseInternals::openQuietly(partner);
    QSqlQuery q(open ? DatabaseInternals::connection(partner) : QSqlDatabase());
    const auto exec = [&](const QString& sql) {
        const bool ok = q.exec(sql);
        q.finish();
        return ok;
    };
    const auto integer = [&](const QString& sql) {
        qint64 v = -1;
        if (q.exec(sql) && q.next())
            v = q.value(0).toLongLong();
        q.finish();
        return v;
    };
    bool shared = false;
    if (server) {
        shared = open && snapshotName(snapshot) && exec(Sql::beginServer) &&
                 exec(Sql::importSnapshot(snapshot));
        for (const QString& sql : settings)
            shared = shared && exec(sql);
    } else {
        // The partner does not wait for a lock: a writer about to commit
        // while the Database holds its read transaction would wait for that
        // one, and the partner for the writer (with a rollback journal).
        const qint64 lockWait = open ? integer(Sql::busyTimeout) : -1;
        const qint64 first =
            lockWait >= 0 && exec(Sql::setBusyTimeout(0)) ? integer(Sql::dataVersion) : -1;
        tell([&] {
            looked = true;
            firstVersion = first;
        });
        waitFor([&] { return decided; });
        shared = go && first >= 0 && exec(Sql::beginFile) && integer(Sql::dataVersion) == first;
        if (lockWait >= 0)
            exec(Sql::setBusyTimeout(lockWait));
    }
    const bool done = shared && work(partner);
    if (open)
        exec(done ? Sql::commit : Sql::rollback);
    tell([&] { result = done; });
}

ReadPartner::ReadPartner(Database& db, std::function<bool(Database&)> work,
                         const QStringList& serverSettings)
    : d(std::make_unique<State>(db)) {
    d->server = db.get_DBPredefinito() == SqlSyntax::SqlServer;
    if (db.inBatch())
        return; // reads join the batch's transaction; nothing to share
    const ConnectionParameters where = ConnectionParameters::of(db);
    QString snapshot;
    if (d->server) {
        d->began = d->beginOwn(serverSettings, &snapshot);
        if (!d->began)
            return;
    }
    try {
        d->thread = std::thread([this, where, snapshot, serverSettings, work = std::move(work)] {
            d->runPartner(where, snapshot, serverSettings, work);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the caller reads alone, in its transaction.
        if (!d->server)
            d->began = d->beginOwn(serverSettings, nullptr);
        return;
    }
    if (!d->server) {
        // The Database's read transaction begins after the partner's first
        // look at the data version, and before its second. It begins even
        // when the partner has no connection: the caller's reads then still
        // see one state.
        d->waitFor([&] { return d->looked; });
        d->began = d->beginOwn(serverSettings, nullptr);
        d->tell([&] {
            d->decided = true;
            d->go = d->began;
        });
    }
}

bool ReadPartner::finish() {
    if (d->thread.joinable())
        d->thread.join();
    return d->result;
}

bool ReadPartner::began() const {
    return d->began;
}

bool ReadPartner::sameConnection() const {
    return !d->began || DatabaseInternals::impl(d->db).generation == d->generation;
}

ReadPartner::~ReadPartner() {
    finish();
    if (d->began && sameConnection())
        d->db.execute_Sql(Sql::commit, kCaller, false);
}

} // namespace QuorvaneSDK
