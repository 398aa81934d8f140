/*
 * Packs a grid column into drag data as the grid's address and the column number, joined by a
 * colon, and unpacks it only for that same grid, so another grid's chooser refuses the column.
 */
#include "common/ColumnDrag.h"

namespace QuorvaneGui {

QMimeData* makeColumnMime(const ReportGrid* grid, int column) {
    auto* mime = new QMimeData;
    const QByteArray data =
        QByteArray::number(reinterpret_cast<quintptr>(grid)) + ':' + QByteArray::number(column);
    mime->setData(kColumnMimeType, data);
    return mime;
}

int columnFromMime(const QMimeData* mime, const ReportGrid* grid) {
    if (!mime || !mime->hasFormat(kColumnMimeType))
        return -1;
    const QList<QByteArray> parts = mime->data(kColumnMimeType).split(':');
    if (parts.size() != 2 || parts[0].toULongLong() != reinterpret_cast<quintptr>(grid))
        return -1;
    bool ok = false;
    const int column = parts[1].toInt(&ok);
    return ok ? column : -1;
}

} // namespace QuorvaneGui
