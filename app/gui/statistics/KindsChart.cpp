/*
 * Painted horizontal bars, one row per kind. setKinds and setByFiles store their values and
 * schedule a repaint. paintEvent first measures the widest kind title and the widest figures text
 * so every bar starts at one left edge and every text fits. It then scales each bar against the
 * largest value of the chosen measure, bytes or files.
 */
#include "statistics/KindsChart.h"

#include "statistics/KindColours.h"

#include <QLocale>
#include <QPainter>
#include <algorithm>

namespace QuorvaneGui {

using namespace QuorvaneSDK;

KindsChart::KindsChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("KindsChart"));
}

void KindsChart::setKinds(const QList<KindFigures>& kinds) {
    m_kinds = kinds;
    update();
}

void KindsChart::setByFiles(bool byFiles) {
    m_byFiles = byFiles;
    update();
}

QString KindsChart::rowText(int row) const {
    if (row < 0 || row >= m_kinds.size())
        return QString();
    const KindFigures& k = m_kinds[row];
    const QLocale locale;
    // Exactly one file takes the singular, giving "1 file, …"; any other count, zero included,
    // takes "files".
    return (k.Files == 1 ? QStringLiteral("%1 file, %2") : QStringLiteral("%1 files, %2"))
        .arg(locale.toString(k.Files), locale.formattedDataSize(k.Bytes));
}

void KindsChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    if (m_kinds.isEmpty())
        return;
    // Starting at 1 keeps the division below from being by zero when every value is 0.
    qint64 largest = 1;
    for (const KindFigures& k : m_kinds)
        largest = std::max(largest, m_byFiles ? k.Files : k.Bytes);
    const QFontMetrics fm = p.fontMetrics();
    int labelWidth = 0, figuresWidth = 0;
    for (int i = 0; i < m_kinds.size(); ++i) {
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(fileKindTitle(m_kinds[i].Kind)));
        figuresWidth = std::max(figuresWidth, fm.horizontalAdvance(rowText(i)));
    }
    const int margin = 10;
    // The rows share the height evenly. A bar takes 70% of its row, at most 28 px.
    const double rowHeight = double(height() - 2 * margin) / m_kinds.size();
    const double barHeight = std::min(rowHeight * 0.7, 28.0);
    const double barLeft = margin + labelWidth + 10;
    // The bar space never drops below 10 px, even in a narrow widget.
    const double barSpace = std::max(10.0, width() - barLeft - figuresWidth - 2 * margin - 10);
    for (int i = 0; i < m_kinds.size(); ++i) {
        const KindFigures& k = m_kinds[i];
        const double top = margin + i * rowHeight;
        const double y = top + (rowHeight - barHeight) / 2;
        p.setPen(pal.color(QPalette::Text));
        p.drawText(QRectF(margin, top, labelWidth, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   fileKindTitle(k.Kind));
        const double value = double(m_byFiles ? k.Files : k.Bytes);
        // Any nonzero value gets at least 2 px so it stays visible; zero gets no bar. For example,
        // 50 of a largest 200 in 300 px is 75 px.
        const double length = value > 0 ? std::max(2.0, barSpace * value / double(largest)) : 0;
        p.setPen(Qt::NoPen);
        p.setBrush(kindColour(k.Kind));
        p.drawRoundedRect(QRectF(barLeft, y, length, barHeight), 3, 3);
        p.setPen(pal.color(QPalette::Text));
        // The figures follow each bar's own end, 8 px after it, so they sit at different places on
        // each row.
        p.drawText(QRectF(barLeft + length + 8, top, figuresWidth + 10, rowHeight),
                   Qt::AlignVCenter | Qt::AlignLeft, rowText(i));
    }
}

} // namespace QuorvaneGui
