#pragma once
// Whether a reported catalogue error means that the catalogue takes no more
// writes for now: the server went away, the disk is full, another program
// kept the catalogue locked past the wait, or the transaction of the rows
// being written was lost. A long run (a scan) stops at the first such error
// instead of failing row after row, and leaving holes between the batches
// that still commit; what it committed before stays.

#include "foundation/Records.h"

#include <QString>

namespace QuorvaneSDK {

enum class StorageFault {
    None,            // an error of one statement or row: the run may go on
    Unreachable,     // no connection could be opened
    ConnectionLost,  // the server ended the connection
    DiskFull,        // no room left for the catalogue
    Locked,          // another program held a lock past the wait
    WriteFailed,     // the catalogue cannot be written (I/O, read-only, damaged)
    TransactionLost, // the engine ended the open transaction
};

// `routine` is the routine label the error was reported with.
StorageFault storageFaultOf(const ErrorObject& error, const QString& routine);

// What the user is told, e.g. "the catalogue's disk is full".
QString storageFaultText(StorageFault fault);

} // namespace QuorvaneSDK
