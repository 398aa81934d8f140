#include "engine/StorageFault.h"

#include "engine/Database.h"

namespace QuorvaneSDK {
namespace {

// Routine labels the database layer reports its own failures with.
const QString kConnectionRoutine = QStringLiteral("DBConnection.get_NewConnection");
const QString kBatchRoutine = QStringLiteral("Database.Batch");

StorageFault sqliteFault(qint32 number) {
    switch (number & 0xff) { // the primary code of an extended one
    case 5:                  // SQLITE_BUSY
    case 6:                  // SQLITE_LOCKED
        return StorageFault::Locked;
    case 13: // SQLITE_FULL
        return StorageFault::DiskFull;
    case 8:  // SQLITE_READONLY
    case 10: // SQLITE_IOERR
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return StorageFault::WriteFailed;
    case 14: // SQLITE_CANTOPEN
        return StorageFault::Unreachable;
    default:
        return StorageFault::None;
    }
}

// The driver drops the code of a failed COMMIT; SQLite's own texts for its
// codes are fixed, so they tell the fault then.
StorageFault sqliteFaultByText(const QString& description) {
    if (description.contains(QLatin1String("database or disk is full")))
        return StorageFault::DiskFull;
    if (description.contains(QLatin1String("database is locked")) ||
        description.contains(QLatin1String("database table is locked")))
        return StorageFault::Locked;
    if (description.contains(QLatin1String("disk I/O error")) ||
        description.contains(QLatin1String("attempt to write a readonly database")) ||
        description.contains(QLatin1String("database disk image is malformed")))
        return StorageFault::WriteFailed;
    return StorageFault::None;
}

StorageFault serverFault(qint32 number) {
    // Errors the client library makes itself (a broken connection) come
    // without a SQLSTATE.
    if (number == 1)
        return StorageFault::ConnectionLost;
    const QString state = Database::numberToSqlState(number);
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
        state == QLatin1String("57P02") || state == QLatin1String("57P03"))
        return StorageFault::ConnectionLost;
    if (state == QLatin1String("53100"))
        return StorageFault::DiskFull;
    if (state == QLatin1String("55P03") || state == QLatin1String("57014"))
        return StorageFault::Locked; // lock or statement timeout: a wait ran out
    if (state.startsWith(QLatin1String("53")) || state.startsWith(QLatin1String("58")) ||
        state == QLatin1String("25006") || state.startsWith(QLatin1String("XX")))
        return StorageFault::WriteFailed;
    if (state == QLatin1String("25P02"))
        return StorageFault::TransactionLost;
    return StorageFault::None;
}

} // namespace

StorageFault storageFaultOf(const ErrorObject& error, const QString& routine) {
    if (error.Number == 0)
        return StorageFault::None;
    if (error.Number == Database::kErrorBatchLost)
        return StorageFault::TransactionLost;
    StorageFault fault = StorageFault::None;
    if (error.Number < 30000 || error.Number > 30999) {
        if (error.Source == Database::lookUp_DataBaseName(SqlSyntax::SqlServer))
            fault = serverFault(error.Number);
        else if (error.Source == Database::lookUp_DataBaseName(SqlSyntax::Access2000))
            fault = error.Number == 1 ? sqliteFaultByText(error.Description)
                                      : sqliteFault(error.Number);
    }
    if (fault != StorageFault::None)
        return fault;
    if (routine == kConnectionRoutine)
        return StorageFault::Unreachable;
    // A batch that cannot begin or commit loses the rows written in it.
    if (routine == kBatchRoutine)
        return StorageFault::TransactionLost;
    return StorageFault::None;
}

QString storageFaultText(StorageFault fault) {
    switch (fault) {
    case StorageFault::None:
        return QString();
    case StorageFault::Unreachable:
        return QStringLiteral("the catalogue cannot be opened");
    case StorageFault::ConnectionLost:
        return QStringLiteral("the connection to the catalogue server was lost");
    case StorageFault::DiskFull:
        return QStringLiteral("the catalogue's disk is full");
    case StorageFault::Locked:
        return QStringLiteral("another program kept the catalogue locked");
    case StorageFault::WriteFailed:
        return QStringLiteral("the catalogue cannot be written");
    case StorageFault::TransactionLost:
        return QStringLiteral("the catalogue dropped the rows being written");
    }
    return QString();
}

} // namespace QuorvaneSDK
