#pragma once
// The values of one row of a query read as a stream (Database::readRows):
// by column position, converted only when asked, nothing kept after the
// row. NULL reads as the empty value of each form, as Recordset's
// conversions give it.

#include "foundation/OleDate.h"

#include <QByteArrayView>
#include <QString>

namespace QuorvaneSDK {

class RowValues {
public:
    virtual ~RowValues() = default;
    virtual bool isNull(int column) const = 0;
    virtual QString text(int column) const = 0;
    // The text as UTF-8 bytes without making a QString, valid until the
    // next row (or the next call for the same column); empty for NULL. For
    // reads that compare keys of many rows and keep few of them.
    virtual QByteArrayView utf8(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual double number(int column) const = 0;
    // A stored timestamp (PostgreSQL) or its ISO text (SQLite); the null
    // date for NULL or text that reads as no date.
    virtual Date date(int column) const = 0;
};

} // namespace QuorvaneSDK
