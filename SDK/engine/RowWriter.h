#pragma once
// The engine side of a RowAppender (internal to the database layer).

#include "engine/RowAppender.h"

#include <QStringList>
#include <memory>

namespace QuorvaneSDK {

class RowAppender::Writer {
public:
    virtual ~Writer() = default;
    // Writes or holds back one row; its key, or 0 when it was refused at
    // once (reported).
    virtual qint64 append(const std::vector<Value>& row) = 0;
    // Sends held rows; false when any was refused (each one reported).
    virtual bool flush() = 0;
    virtual bool holdsRows() const = 0;
    // Drops held rows unsent.
    virtual void discard() = 0;
    // Whether the newest row given to append() was refused.
    virtual bool lastFailed() const = 0;
};

struct RowTarget {
    QString table;
    QString keyColumn;
    QStringList columns;
    QString routine;
};

// Nullptr when the connection gives no handle of the engine (reported).
std::unique_ptr<RowAppender::Writer> makeSqliteRowWriter(Database& db, const RowTarget& target);
std::unique_ptr<RowAppender::Writer> makePostgresRowWriter(Database& db, const RowTarget& target);

} // namespace QuorvaneSDK
