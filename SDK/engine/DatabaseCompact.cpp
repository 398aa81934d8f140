// Compaction of the catalogue and the explicit creation of a catalogue file.
#include "engine/CatalogueFile.h"
#include "engine/Database.h"

#include "engine/DatabaseImpl.h"
#include "foundation/Errors.h"
#include "foundation/Reporting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorvaneSDK {
namespace {

const QString kCompactRoutine = QStringLiteral("Database.CompactRepairDatabase");
const QString kCompactAccessRoutine = QStringLiteral("Database.CompactRepairDatabase_Access");

// A private connection to one SQLite file (not the kept one).
class FileConnection {
public:
    FileConnection(const QString& path, const QString& mode, int lockWaitMs = 5000)
        : m_name(QStringLiteral("quorvane-file-") + QUuid::createUuid().toString(QUuid::Id128)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        url.setQuery(QStringLiteral("mode=") + mode);
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(lockWaitMs));
        m_open = db.open();
        if (!m_open)
            m_error = db.lastError();
    }
    ~FileConnection() {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    QSqlError error() const { return m_error; }
    bool exec(const QString& sql, QString* firstValue = nullptr) {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql)) {
            m_error = q.lastError();
            return false;
        }
        if (firstValue)
            *firstValue = q.next() ? q.value(0).toString() : QString();
        return true;
    }

private:
    QString m_name;
    bool m_open = false;
    QSqlError m_error;
};

// How long compaction waits for other programs to finish what they are
// writing or reading, as a statement waits for a lock.
constexpr int kLockWaitMs = 5000;

QString systemError(const QString& what) {
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

bool isLockError(const QSqlError& error) {
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == 5 || code == 6 || error.text().contains(QLatin1String("database is locked"));
}

// Flushes a file (or folder) to the disk; false with errno set on failure.
bool syncPath(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

// Flushes the complete copy made under its temporary name and renames it
// over the old backup (atomic), then flushes the folder for the rename.
bool publishBackup(const QString& staging, const QString& backup, QString* why) {
    if (!syncPath(staging)) {
        *why = systemError(QStringLiteral("Cannot write ") + staging);
        QFile::remove(staging);
        return false;
    }
    if (std::rename(QFile::encodeName(staging).constData(),
                    QFile::encodeName(backup).constData()) != 0) {
        *why = systemError(QStringLiteral("Cannot rename ") + staging);
        QFile::remove(staging);
        return false;
    }
    syncPath(QFileInfo(backup).absolutePath()); // the rename itself
    return true;
}

// Copies the catalogue to backup without a moment in which the backup is
// missing or incomplete: a copy under a temporary name, flushed, then an
// atomic rename over the old backup. The caller holds the catalogue's
// exclusive lock, so the file is complete and does not change meanwhile.
bool keepBackup(const QString& path, const QString& backup, QString* why) {
    const QString staging = backup + QStringLiteral(".new");
    if (QFileInfo::exists(staging) && !QFile::remove(staging)) {
        *why = QStringLiteral("Cannot remove the stale file ") + staging;
        return false;
    }
    if (!QFile::copy(path, staging)) {
        *why = QStringLiteral("Cannot copy the catalogue to ") + staging;
        QFile::remove(staging);
        return false;
    }
    return publishBackup(staging, backup, why);
}

// Makes the missing folders of folder, from the top, readable by their
// owner only (a catalogue's folder shows what it holds, too).
bool makePrivateFolders(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath() && !makePrivateFolders(parent))
        return false;
    return ::mkdir(QFile::encodeName(info.absoluteFilePath()).constData(), 0700) == 0 ||
           (errno == EEXIST && QFileInfo(folder).isDir());
}

// Creates path as a new empty file with the given permission bits, whatever
// the umask says: before SQLite writes a byte of a catalogue into it. A
// file or link already there is never opened.
bool createEmptyFile(const QString& path, mode_t mode) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const bool ok = ::fchmod(fd, mode) == 0;
    ::close(fd);
    return ok;
}

// The same for a catalogue with a write-ahead log, whose file alone is not
// the whole catalogue: VACUUM INTO writes a consistent snapshot of it into
// an empty file made first with the catalogue's own permission bits.
bool keepSnapshot(FileConnection& file, const QString& path, const QString& backup, QString* why) {
    const QString staging = backup + QStringLiteral(".new");
    if (QFileInfo::exists(staging) && !QFile::remove(staging)) {
        *why = QStringLiteral("Cannot remove the stale file ") + staging;
        return false;
    }
    struct stat catalogue {};
    const mode_t mode = ::stat(QFile::encodeName(path).constData(), &catalogue) == 0
                            ? (catalogue.st_mode & 0777)
                            : 0600;
    errno = 0;
    if (!createEmptyFile(staging, mode)) {
        *why = systemError(QStringLiteral("Cannot create ") + staging);
        return false;
    }
    QString quoted = staging;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (!file.exec(QStringLiteral("VACUUM INTO '") + quoted + QLatin1Char('\''))) {
        *why = QStringLiteral("Cannot copy the catalogue to ") + staging + QStringLiteral(": ") +
               file.error().text();
        QFile::remove(staging);
        errno = 0;
        return false;
    }
    return publishBackup(staging, backup, why);
}

} // namespace

bool Database::CompactRepairDatabase() {
    if (d->batchDepth > 0) {
        ErrorObject e =
            captureError(kErrorBusyInBatch, QStringLiteral("Database"),
                         QStringLiteral("Compaction is not possible while a batch is open"));
        DatabaseInternals::report(*this, e, kCompactRoutine, QString(), false);
        return false;
    }
    if (d->dialect == SqlSyntax::Access2000)
        return compactSqlite();
    if (d->dialect == SqlSyntax::SqlServer)
        return local().CompactRepairDatabase_SqlServer(d->className).Number == 0;
    return false;
}

// Compacts the file in place; the backup copy is taken first. VACUUM is a
// transaction of its own, so a crash leaves the old or the compacted
// catalogue, and a connection that stays open on the catalogue goes on
// using the same file.
bool Database::compactSqlite() {
    closeConnection();
    const QString path = get_DBHostPath();
    if (!QFileInfo(path).isFile()) {
        ErrorObject e = captureError(kErrorFileMissing, QStringLiteral("Database"),
                                     QStringLiteral("File not found: ") + path);
        DatabaseInternals::report(*this, e, kCompactRoutine,
                                  QStringLiteral("Database path non trovato!"), false);
        return false;
    }
    auto fail = [&](const ErrorObject& captured) {
        ErrorObject e = captured;
        DatabaseInternals::report(*this, e, kCompactAccessRoutine, path, false);
        return false;
    };
    auto lockOrSqlError = [&](const QSqlError& error) {
        if (!isLockError(error))
            return captureSqlError(error);
        return captureError(error.nativeErrorCode().toInt() ? error.nativeErrorCode().toInt() : 5,
                            lookUp_DataBaseName(SqlSyntax::Access2000),
                            QStringLiteral("Another program kept the catalogue busy for %1 "
                                           "seconds; close it and compact again (nothing was "
                                           "changed)")
                                .arg(kLockWaitMs / 1000));
    };
    FileConnection file(path, QStringLiteral("rw"), kLockWaitMs);
    if (!file.isOpen())
        return fail(captureSqlError(file.error()));
    QString journal;
    if (!file.exec(QStringLiteral("PRAGMA journal_mode"), &journal))
        return fail(captureSqlError(file.error()));
    QString why;
    if (journal.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0) {
        // Readers are never kept out of a catalogue with a write-ahead log,
        // and other connections may stay open: a writer that does not
        // finish within the lock wait ends the compaction before anything
        // is changed; the backup is a snapshot of the catalogue at once.
        if (!file.exec(QStringLiteral("BEGIN IMMEDIATE")) || !file.exec(QStringLiteral("COMMIT")))
            return fail(lockOrSqlError(file.error()));
        if (!keepSnapshot(file, path, path + QStringLiteral(".bak"), &why))
            return fail(captureError(errno ? errno : 1, QStringLiteral("Database"), why));
        if (!file.exec(QStringLiteral("VACUUM")))
            return fail(lockOrSqlError(file.error()));
        // The compacted pages go from the log into the file, which shrinks now.
        file.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        return true;
    }
    // With a rollback journal, the exclusive lock is held from the copy to
    // the end of the VACUUM: no other connection writes meanwhile (a write
    // that does not get in waits, or fails with "database is locked", and
    // is never lost). It is taken in the normal locking mode, whose lock
    // wait lets a writer that is already in its transaction finish it;
    // switched to exclusive locking mode inside the transaction, the
    // connection then keeps the lock after COMMIT until it closes.
    if (!file.exec(QStringLiteral("BEGIN EXCLUSIVE")) ||
        !file.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")) ||
        !file.exec(QStringLiteral("COMMIT")))
        return fail(lockOrSqlError(file.error()));
    if (!keepBackup(path, path + QStringLiteral(".bak"), &why))
        return fail(captureError(errno ? errno : 1, QStringLiteral("Database"), why));
    if (!file.exec(QStringLiteral("VACUUM")))
        return fail(captureSqlError(file.error()));
    return true;
}

bool Database::createCatalogueFile(const QString& path) {
    return makeCatalogueFile(path).ok;
}

StatementResult makeCatalogueFile(const QString& path) {
    const QString routine = QStringLiteral("Database.createCatalogueFile");
    const QFileInfo info(path);
    if (info.exists()) {
        ErrorObject e;
        e.Number = kErrorFileExists;
        e.Source = QStringLiteral("Database");
        e.Description = QStringLiteral("The file exists already: ") + path;
        return StatementResult::failed(e, routine);
    }
    auto fail = [&](ErrorObject e) {
        reportError(e, QStringLiteral("QuorvaneSDK"), routine, path, false);
        return StatementResult::failed(e, routine);
    };
    if (!makePrivateFolders(info.absolutePath()))
        return fail(
            captureError(Database::kErrorFileMissing, QStringLiteral("Database"),
                         QStringLiteral("Cannot create the folder ") + info.absolutePath()));
    // A catalogue lists everything its owner has: owner-only, like the
    // settings and the logs. SQLite gives its journal files the same mode.
    if (!createEmptyFile(path, 0600))
        return fail(captureError(errno ? errno : 1, QStringLiteral("Database"),
                                 systemError(QStringLiteral("Cannot create ") + path)));
    bool written = false;
    {
        FileConnection file(path, QStringLiteral("rw"));
        // Writing the schema version makes SQLite write the file's header now.
        written = file.isOpen() && file.exec(QStringLiteral("PRAGMA user_version = 0")) &&
                  file.exec(QStringLiteral("VACUUM"));
        if (!written)
            Errors::setPendingError(1, QStringLiteral("SQLite"), file.error().text());
    }
    if (!written) {
        QFile::remove(path);
        return fail(Errors::shared().set_CurrentError());
    }
    if (!QFileInfo::exists(path))
        return fail(captureError(Database::kErrorFileMissing, QStringLiteral("Database"),
                                 QStringLiteral("The new catalogue file is gone: ") + path));
    return StatementResult();
}

} // namespace QuorvaneSDK
