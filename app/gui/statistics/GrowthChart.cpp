/*
 * A painted chart of GrowthPoint values; setPoints stores the list and schedules a repaint.
 * paintEvent picks one of four outcomes: a notice for no points, nothing when the plot would be
 * too small, a single column via paintOneDay for one point, or the full chart. The full chart has
 * a date axis, a filled step area for bytes, dots for files and a legend. Both series are scaled
 * against the last point's totals, and the top label is the last point's size.
 */
#include "statistics/GrowthChart.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace QuorvaneGui {

using namespace QuorvaneSDK;

namespace {
const QColor kBytesColour(33, 150, 243);
} // namespace

GrowthChart::GrowthChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GrowthChart"));
}

void GrowthChart::setPoints(const QList<GrowthPoint>& points) {
    m_points = points;
    update();
}

void GrowthChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    const QLocale locale;
    if (m_points.isEmpty()) {
        p.setPen(pal.color(QPalette::Text));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("No dated media yet"));
        return;
    }
    const QFontMetrics fm = p.fontMetrics();
    const GrowthPoint& last = m_points.last();
    const QString topLabel = locale.formattedDataSize(last.Bytes);
    // Room is left for the top label on the left, the legend line above and the date line below.
    // For example, at 560×300 with a 16 px font and a 60 px label, the plot is at (72, 28), 464
    // wide and 228 high.
    const QRectF plot(12 + fm.horizontalAdvance(topLabel), 12 + fm.height(),
                      width() - 36 - fm.horizontalAdvance(topLabel),
                      height() - 24 - 3 * fm.height());
    // Below 20 px either way only the background is painted.
    if (plot.width() < 20 || plot.height() < 20)
        return;
    if (m_points.size() == 1) {
        paintOneDay(p, plot);
        return;
    }
    // A margin of days on both sides, so the first step and the last stand clear of the axes.
    const qint64 days = last.Day.toJulianDay() - m_points.first().Day.toJulianDay();
    // The margin is a tenth of the days covered, at least one, so the span stays above zero even
    // when all points fall on one day. For example, 100 days gives a margin of 10 and a span of
    // 120, and 5 days a margin of 1.
    const qint64 margin = std::max<qint64>(1, days / 10);
    const qint64 first = m_points.first().Day.toJulianDay() - margin;
    const double span = double(days + 2 * margin);
    const auto xOf = [&](const GrowthPoint& g) {
        return plot.left() + plot.width() * double(g.Day.toJulianDay() - first) / span;
    };
    const auto yOf = [&](double v, double top) {
        // With a top of 0 every value sits on the baseline instead of dividing by zero.
        return plot.bottom() - plot.height() * (top > 0 ? v / top : 0);
    };
    // Axes and the scale's ends.
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.setPen(pal.color(QPalette::Text));
    p.drawText(QRectF(0, plot.top() - fm.height() / 2.0, plot.left() - 4, fm.height()),
               Qt::AlignRight | Qt::AlignVCenter, topLabel);
    // The dates of the steps, as many as fit without overlapping.
    double freeFrom = plot.left() - 1e9;
    for (const GrowthPoint& g : m_points) {
        const QString day = locale.toString(g.Day, QLocale::ShortFormat);
        const double w = fm.horizontalAdvance(day);
        // A label near either edge is pushed inside the widget. A label that would begin before
        // the previous one's end plus 12 px is skipped.
        const double x = std::clamp(xOf(g) - w / 2, 0.0, width() - w);
        if (x < freeFrom)
            continue;
        p.drawText(QRectF(x, plot.bottom() + 4, w + 2, fm.height()), Qt::AlignLeft, day);
        freeFrom = x + w + 12;
    }
    // Bytes: a filled step line (the totals change only on the media's dates).
    const QColor bytesColour = kBytesColour;
    QPainterPath bytes;
    bytes.moveTo(plot.left(), plot.bottom());
    double prevY = plot.bottom();
    for (const GrowthPoint& g : m_points) {
        const double x = xOf(g);
        // Each step first runs level at the previous height to the point's day, then rises to its
        // new total, so the area changes only on media dates.
        bytes.lineTo(x, prevY);
        prevY = yOf(double(g.Bytes), double(last.Bytes));
        bytes.lineTo(x, prevY);
    }
    // The last total is held to the right edge, then the path drops to the baseline and closes
    // onto its start.
    bytes.lineTo(plot.right(), prevY);
    bytes.lineTo(plot.right(), plot.bottom());
    bytes.closeSubpath();
    QColor fill = bytesColour;
    fill.setAlpha(90);
    p.setBrush(fill);
    p.setPen(QPen(bytesColour, 2));
    p.drawPath(bytes);
    // Files: points on their own scale.
    const QColor filesColour(229, 57, 53);
    p.setPen(QPen(filesColour, 1.5));
    p.setBrush(filesColour);
    for (const GrowthPoint& g : m_points)
        p.drawEllipse(QPointF(xOf(g), yOf(double(g.Files), double(last.Files))), 3, 3);
    // Legend: the totals, then what the area and the dots stand for.
    p.setPen(pal.color(QPalette::Text));
    // The totals line uses the last point, the same one the scales are taken from.
    p.drawText(QRectF(plot.left() + 6, 2, plot.width(), fm.height()), Qt::AlignLeft,
               QStringLiteral("%1 in %2 files on %3 media")
                   .arg(locale.formattedDataSize(last.Bytes), locale.toString(last.Files),
                        locale.toString(last.Media)));
    const QString sizeWord = QStringLiteral("size"), filesWord = QStringLiteral("files");
    // The legend is right-aligned to the plot. The 60 px leaves room for the 14 px swatch, the dot
    // and the gaps between the items.
    double x = plot.right() - fm.horizontalAdvance(sizeWord) - fm.horizontalAdvance(filesWord) - 60;
    const double y = 2 + fm.height() / 2.0;
    p.setPen(QPen(kBytesColour, 1));
    p.setBrush(fill);
    p.drawRect(QRectF(x, y - 5, 14, 10));
    p.setPen(pal.color(QPalette::Text));
    x += 20;
    // Half the ascent below the swatch's centre line puts the word roughly level with the swatch.
    p.drawText(QPointF(x, y + fm.ascent() / 2.0 - 1), sizeWord);
    x += fm.horizontalAdvance(sizeWord) + 16;
    p.setPen(QPen(filesColour, 1.5));
    p.setBrush(filesColour);
    p.drawEllipse(QPointF(x + 4, y), 3, 3);
    p.setPen(pal.color(QPalette::Text));
    p.drawText(QPointF(x + 12, y + fm.ascent() / 2.0 - 1), filesWord);
}

// Every medium of one day: no line to draw, so one column of that day's
// totals, and a word on when the chart will show more.
void GrowthChart::paintOneDay(QPainter& p, const QRectF& plot) {
    const QPalette& pal = palette();
    const QLocale locale;
    const QFontMetrics fm = p.fontMetrics();
    const GrowthPoint& only = m_points.first();
    // The bar is at most 90 px wide, or a quarter of the plot if that is narrower. It runs from
    // two text lines below the top to the baseline, whatever the value, because one point has
    // nothing to be compared with.
    const double w = std::min(90.0, plot.width() / 4);
    const QRectF bar(plot.center().x() - w / 2, plot.top() + fm.height() * 2, w,
                     plot.bottom() - plot.top() - fm.height() * 2);
    QColor fill = kBytesColour;
    fill.setAlpha(90);
    p.setBrush(fill);
    p.setPen(QPen(kBytesColour, 2));
    p.drawRect(bar);
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.setPen(pal.color(QPalette::Text));
    // The date's box extends 60 px past each side of the bar, so a date wider than the bar still
    // centres under it.
    p.drawText(QRectF(bar.left() - 60, plot.bottom() + 4, bar.width() + 120, fm.height()),
               Qt::AlignHCenter, locale.toString(only.Day, QLocale::ShortFormat));
    p.drawText(QRectF(plot.left(), bar.top() - fm.height() - 2, plot.width(), fm.height()),
               Qt::AlignHCenter,
               QStringLiteral("%1 in %2 files on %3 media")
                   .arg(locale.formattedDataSize(only.Bytes), locale.toString(only.Files),
                        locale.toString(only.Media)));
    p.drawText(QRectF(plot.left(), plot.top(), plot.width(), fm.height()), Qt::AlignHCenter,
               QStringLiteral("Every medium is dated the same day: the chart grows as media "
                              "of other days join."));
}

} // namespace QuorvaneGui
