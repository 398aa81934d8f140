#include "reports/ReportPage.h"

#include "catalogue/Formatting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace QuorvaneGui {

namespace {

QFont reportFont(double points, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    // No ligatures: a name copied or searched in the PDF reads "file", not
    // its "fi" ligature.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

constexpr double kGapFactor = 1.2; // space between columns, in line heights

} // namespace

ReportPage::ReportPage(QPainter& painter, const QRectF& paintRect)
    : m_painter(painter), m_rect(paintRect), m_bodyFont(reportFont(8.5, false)),
      m_titleFont(reportFont(8.5, true)), m_labelFont(reportFont(13, true)) {
    QPaintDevice* device = painter.device();
    const QFontMetricsF body(m_bodyFont, device);
    const QFontMetricsF label(m_labelFont, device);
    m_lineHeight = body.lineSpacing() * 1.15;
    m_headerHeight = label.lineSpacing() * 1.4 + m_lineHeight * 1.6;
    m_footerHeight = m_lineHeight * 2;
    m_nameWidth = m_rect.width() * 0.46;
    m_sizeWidth = m_rect.width() * 0.14;
    const double body_height = m_rect.height() - m_headerHeight - m_footerHeight;
    m_linesPerPage = std::max(1, static_cast<int>(body_height / m_lineHeight));
}

int ReportPage::pageCount(qsizetype lines) const {
    // An empty medium still gets its one page with the header.
    return std::max<qsizetype>(1, (lines + m_linesPerPage - 1) / m_linesPerPage);
}

void ReportPage::paint(const MediumFileList& rows, int page, int pages) const {
    paintHeader(rows.Label);
    const qsizetype first = static_cast<qsizetype>(page - 1) * m_linesPerPage;
    const qsizetype last = std::min<qsizetype>(rows.Lines.size(), first + m_linesPerPage);
    paintLines(rows, first, last);
    paintFooter(page, pages);
}

void ReportPage::paintHeader(const QString& label) const {
    const double gap = m_lineHeight * kGapFactor;
    m_painter.setFont(m_labelFont);
    const QFontMetricsF labelMetrics(m_labelFont, m_painter.device());
    const QRectF labelRect(m_rect.left(), m_rect.top(), m_rect.width(), labelMetrics.lineSpacing());
    m_painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
                       labelMetrics.elidedText(label, Qt::ElideRight, m_rect.width()));

    const double titleTop = m_headerHeight - m_lineHeight * 1.4 + m_rect.top();
    m_painter.setFont(m_titleFont);
    const double y = titleTop;
    m_painter.drawText(QRectF(m_rect.left(), y, m_nameWidth - gap, m_lineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("File name"));
    m_painter.drawText(QRectF(m_rect.left() + m_nameWidth, y, m_sizeWidth - gap, m_lineHeight),
                       Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Size"));
    const double folderLeft = m_rect.left() + m_nameWidth + m_sizeWidth;
    m_painter.drawText(QRectF(folderLeft, y, m_rect.right() - folderLeft, m_lineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Folder"));
    const double rule = y + m_lineHeight * 1.1;
    m_painter.drawLine(QPointF(m_rect.left(), rule), QPointF(m_rect.right(), rule));
}

QString ReportPage::fitted(const QString& text, double width) const {
    return QFontMetricsF(m_bodyFont, m_painter.device()).elidedText(text, Qt::ElideMiddle, width);
}

void ReportPage::paintLines(const MediumFileList& rows, qsizetype first, qsizetype last) const {
    const double gap = m_lineHeight * kGapFactor;
    const double folderLeft = m_rect.left() + m_nameWidth + m_sizeWidth;
    m_painter.setFont(m_bodyFont);
    double y = m_rect.top() + m_headerHeight;
    for (qsizetype i = first; i < last; ++i, y += m_lineHeight) {
        const ReportLine& line = rows.Lines[i];
        m_painter.drawText(QRectF(m_rect.left(), y, m_nameWidth - gap, m_lineHeight),
                           Qt::AlignLeft | Qt::AlignVCenter, fitted(line.Name, m_nameWidth - gap));
        m_painter.drawText(QRectF(m_rect.left() + m_nameWidth, y, m_sizeWidth - gap, m_lineHeight),
                           Qt::AlignRight | Qt::AlignVCenter,
                           QuorvaneSDK::Formatting::FormatSize(line.Size, true).Formatted);
        const double folderWidth = m_rect.right() - folderLeft;
        m_painter.drawText(QRectF(folderLeft, y, folderWidth, m_lineHeight),
                           Qt::AlignLeft | Qt::AlignVCenter, fitted(line.Folder, folderWidth));
    }
}

void ReportPage::paintFooter(int page, int pages) const {
    const double top = m_rect.bottom() - m_footerHeight;
    const double rule = top + m_lineHeight * 0.5;
    m_painter.drawLine(QPointF(m_rect.left(), rule), QPointF(m_rect.right(), rule));
    m_painter.setFont(m_bodyFont);
    m_painter.drawText(
        QRectF(m_rect.left(), rule, m_rect.width(), m_footerHeight - m_lineHeight * 0.5),
        Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Pagina %1 / %2").arg(page).arg(pages));
}

} // namespace QuorvaneGui
