#pragma once
// The drag of a grid column between a grid's header and the column chooser.

#include <QMimeData>

namespace QuorvaneGui {

class ReportGrid;

inline const QString kColumnMimeType = QStringLiteral("application/x-quorvane-grid-column");

QMimeData* makeColumnMime(const ReportGrid* grid, int column);
// The column carried by the drag when it comes from `grid`, else -1.
int columnFromMime(const QMimeData* mime, const ReportGrid* grid);

} // namespace QuorvaneGui
