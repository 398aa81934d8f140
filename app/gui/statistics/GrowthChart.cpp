#include "statistics/GrowthChart.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace QuorvaneGui {

using namespace QuorvaneSDK;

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
    const QRectF plot(12 + fm.horizontalAdvance(topLabel), 12 + fm.height(),
                      width() - 36 - fm.horizontalAdvance(topLabel),
                      height() - 24 - 3 * fm.height());
    if (plot.width() < 20 || plot.height() < 20)
        return;
    const qint64 first = m_points.first().Day.toJulianDay();
    const double span = std::max<qint64>(1, last.Day.toJulianDay() - first);
    const auto xOf = [&](const GrowthPoint& g) {
        return m_points.size() == 1
                   ? plot.center().x()
                   : plot.left() + plot.width() * (g.Day.toJulianDay() - first) / span;
    };
    const auto yOf = [&](double v, double top) {
        return plot.bottom() - plot.height() * (top > 0 ? v / top : 0);
    };
    // Axes and the scale's ends.
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.setPen(pal.color(QPalette::Text));
    p.drawText(QRectF(0, plot.top() - fm.height() / 2.0, plot.left() - 4, fm.height()),
               Qt::AlignRight | Qt::AlignVCenter, topLabel);
    p.drawText(QRectF(plot.left(), plot.bottom() + 4, plot.width(), fm.height()), Qt::AlignLeft,
               locale.toString(m_points.first().Day, QLocale::ShortFormat));
    p.drawText(QRectF(plot.left(), plot.bottom() + 4, plot.width(), fm.height()), Qt::AlignRight,
               locale.toString(last.Day, QLocale::ShortFormat));
    // Bytes: a filled step line (the totals change only on the media's dates).
    const QColor bytesColour(33, 150, 243);
    QPainterPath bytes;
    bytes.moveTo(plot.left(), plot.bottom());
    double prevY = plot.bottom();
    for (const GrowthPoint& g : m_points) {
        const double x = xOf(g);
        bytes.lineTo(x, prevY);
        prevY = yOf(double(g.Bytes), double(last.Bytes));
        bytes.lineTo(x, prevY);
    }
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
    // Legend.
    p.setPen(pal.color(QPalette::Text));
    p.drawText(QRectF(plot.left() + 6, 2, plot.width(), fm.height()), Qt::AlignLeft,
               QStringLiteral("%1 in %2 files on %3 media")
                   .arg(locale.formattedDataSize(last.Bytes), locale.toString(last.Files),
                        locale.toString(last.Media)));
}

} // namespace QuorvaneGui
