/*
 * Reduces the rows of a catalogue to one SHA-256 digest and compares it with a digest kept in a
 * file. withConnection opens a uniquely named Qt SQL connection configured by a setup lambda and
 * hands it to digestOf. digestOf reads each listed table in key order and hashes every
 * non-volatile column value with separators. compareWithKept matches the result against the kept
 * file, or writes the result there when no file can be read.
 */
#include "RowDigest.h"

#include "BenchCatalogues.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace QuorvaneBench {
namespace {

struct Table {
    const char* name;
    const char* order;
};

// Key order; the preview tables have no key of their own.
const Table kTables[] = {
    {"Files", "IDFile"},
    {"FilesContained", "IDFileContained"},
    {"Words", "IDWord"},
    {"WordsFileIndex", "IDIndex"},
    {"WordsFileContainedIndex", "IDIndex"},
    {"Mp3TagsFile", "IDMP3Tag"},
    {"Mp3TagsFileContained", "IDMP3Tag"},
    {"PreviewFile", "IDFile, Type"},
    {"PreviewFileContained", "IDFileContained, Type"},
};

// Access dates are skipped in every row; a folder row also skips every column whose lowercased
// name starts with "filedate".
bool isVolatile(const QString& column, bool folderRow) {
    const QString c = column.toLower();
    if (c == QLatin1String("filedateaccessed"))
        return true;
    return folderRow && c.startsWith(QLatin1String("filedate"));
}

// NULL gets its own marker bytes, so it hashes apart from an empty string. Blobs go in raw and
// anything else as UTF-8 text.
QByteArray valueBytes(const QVariant& value) {
    if (value.isNull())
        return QByteArrayLiteral("\x01null");
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return value.toString().toUtf8();
}

RowDigest digestOf(QSqlDatabase& db) {
    RowDigest result;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const Table& table : kTables) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                        .arg(QLatin1String(table.name), QLatin1String(table.order)))) {
            // A failing query ends the digest with the error and an empty digest, which
            // compareWithKept reports as rows not read.
            result.failure = q.lastError().text();
            return result;
        }
        // The table name, 0x1f after each value and a newline after each row keep the boundaries
        // in the hash, so a value moved to a neighbouring column or row changes the digest.
        hash.addData(QByteArray(table.name) + '\n');
        const QSqlRecord columns = q.record();
        // indexOf gives -1 in tables without FileName, but it is only read for Files.
        const int nameColumn = columns.indexOf(QStringLiteral("FileName"));
        const bool files = qstrcmp(table.name, "Files") == 0;
        while (q.next()) {
            const bool folderRow =
                files && q.value(nameColumn).toString() == QLatin1String("##nullfile##");
            for (int i = 0; i < columns.count(); ++i) {
                if (isVolatile(columns.fieldName(i), folderRow))
                    continue;
                hash.addData(valueBytes(q.value(i)));
                hash.addData(QByteArrayView("\x1f", 1));
            }
            hash.addData(QByteArrayView("\n", 1));
            ++result.rows;
        }
    }
    result.digest = QString::fromLatin1(hash.result().toHex());
    return result;
}

template <typename Setup>
RowDigest withConnection(const char* driver, Setup setup) {
    // A fresh UUID name keeps this connection apart from any other registered in the process.
    const QString name = QUuid::createUuid().toString();
    RowDigest result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QLatin1String(driver), name);
        setup(db);
        if (db.open())
            result = digestOf(db);
        else
            result.failure = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

RowDigest sqliteRowDigest(const QString& catalogueFile) {
    return withConnection("QSQLITE", [&](QSqlDatabase& db) {
        db.setDatabaseName(catalogueFile);
        // A read-only open keeps the digest from changing the catalogue file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    });
}

RowDigest postgresRowDigest(const PgServer& server, const QString& database) {
    return withConnection("QPSQL", [&](QSqlDatabase& db) {
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setUserName(server.user);
        db.setPassword(server.password);
        db.setDatabaseName(database);
    });
}

QString compareWithKept(const QString& file, const RowDigest& now) {
    if (now.digest.isEmpty())
        return QStringLiteral("rows not read: ") + now.failure;
    QFile kept(file);
    if (kept.open(QIODevice::ReadOnly)) {
        // The kept file holds "digest time" on one line; a file holding only a digest yields an
        // empty time.
        const QList<QByteArray> parts = kept.readAll().trimmed().split(' ');
        const QString when = parts.size() > 1 ? QString::fromLatin1(parts.at(1)) : QString();
        if (QString::fromLatin1(parts.value(0)) == now.digest)
            return QStringLiteral("rows same as kept (%1 rows, kept %2)").arg(now.rows).arg(when);
        return QStringLiteral("ROWS DIFFER from those kept %1 (%2 rows now; remove %3 to keep "
                              "these)")
            .arg(when)
            .arg(now.rows)
            .arg(file);
    }
    // Reached when the file cannot be opened for reading, as on the first run; the current UTC
    // time is written after the digest.
    if (kept.open(QIODevice::WriteOnly)) {
        kept.write(now.digest.toLatin1() + ' ' +
                   QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1() + '\n');
        return QStringLiteral("rows kept for later runs (%1 rows)").arg(now.rows);
    }
    return QStringLiteral("rows digest cannot be kept in ") + file;
}

} // namespace QuorvaneBench
