#pragma once
// The values of one row of a query read as a stream (Database::readRows):
// by column position, converted only when asked, nothing kept after the
// row. NULL reads as the empty value of each form, as Recordset's
// conversions give it.

#include "foundation/OleDate.h"

#include <QString>

namespace QuorvaneSDK {

class RowValues {
public:
    virtual ~RowValues() = default;
    virtual bool isNull(int column) const = 0;
    virtual QString text(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual double number(int column) const = 0;
    // A stored timestamp (PostgreSQL) or its ISO text (SQLite); the null
    // date for NULL or text that reads as no date.
    virtual Date date(int column) const = 0;
};

} // namespace QuorvaneSDK
