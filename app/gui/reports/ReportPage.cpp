/*
 * Lays out and paints one page of a medium's file list, with every size measured from the
 * painter's device. The constructor works out the line height, the header and footer bands, the
 * column widths and how many text lines a page holds. pageStarts walks the rows through rowLines
 * to cut pages between rows, and paint draws the header, one page's rows and the footer. Both
 * pageStarts and paintLines measure rows through wrapped, so the page breaks worked out first
 * match what is painted. The painter is held by reference and its device is asked for metrics on
 * each call, so it must stay active on that device while the page is used.
 */
#include "reports/ReportPage.h"

#include "catalogue/Formatting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace QuorvaneGui {

namespace {

// The family is asked for by name with a sans-serif style hint, so a system without it falls back
// to a sans-serif face. Body text, column titles and the medium's label differ only in size and
// weight.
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

// Subtracted from the widths of the name and size columns, so their text stops short of the next
// column; with a line height of 46 the gap is 55.2.
constexpr double kGapFactor = 1.2; // space between columns, in line heights

} // namespace

// Worked example: a body line spacing of 40 gives a line height of 46 and a footer of 92. A label
// spacing of 60 gives a header of 84 + 73.6 = 157.6. On a rect 3300 high that leaves 3050.4 for
// rows, so 66 lines fit per page. The name column takes 46% of the width, the size 14% and the
// folder the remaining 40%.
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
    // At least one line, so a rect smaller than header plus footer still gives pages that advance
    // instead of none.
    m_linesPerPage = std::max(1, static_cast<int>(body_height / m_lineHeight));
}

// A new page starts only when the current page already holds something and the next row would
// overflow it. Rows are never split, and rowLines never exceeds a page. Example: with 66 lines per
// page and 64 used, a 3-line row opens page two at its index.
QList<qsizetype> ReportPage::pageStarts(const MediumFileList& rows) const {
    // An empty medium still gets its one page with the header.
    QList<qsizetype> starts{0};
    int used = 0;
    for (qsizetype i = 0; i < rows.Lines.size(); ++i) {
        const int lines = rowLines(rows.Lines[i]);
        if (used > 0 && used + lines > m_linesPerPage) {
            starts.append(i);
            used = 0;
        }
        used += lines;
    }
    return starts;
}

// Clamping last to the row count keeps an end index past the list from reading rows that are not
// there.
void ReportPage::paint(const MediumFileList& rows, qsizetype first, qsizetype last, int page,
                       int pages) const {
    paintHeader(rows.Label);
    paintLines(rows, first, std::min<qsizetype>(last, rows.Lines.size()));
    paintFooter(page, pages);
}

// The label gets a line of its own font's spacing, cut at the right to the page width. The column
// titles and their rule fill the rest of the header band.
void ReportPage::paintHeader(const QString& label) const {
    const double gap = m_lineHeight * kGapFactor;
    m_painter.setFont(m_labelFont);
    const QFontMetricsF labelMetrics(m_labelFont, m_painter.device());
    const QRectF labelRect(m_rect.left(), m_rect.top(), m_rect.width(), labelMetrics.lineSpacing());
    m_painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
                       labelMetrics.elidedText(label, Qt::ElideRight, m_rect.width()));

    // From the header formula this equals the top plus the label's spacing times 1.4 plus 0.2 line
    // heights, so the titles sit just under the label. The rule 1.1 lines below them stays inside
    // the band.
    const double titleTop = m_headerHeight - m_lineHeight * 1.4 + m_rect.top();
    m_painter.setFont(m_titleFont);
    const double y = titleTop;
    m_painter.drawText(QRectF(m_rect.left(), y, m_nameWidth - gap, m_lineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("File name"));
    // The same box, shortened by the gap and right-aligned, is used for each size in paintLines,
    // so the title lines up with the figures.
    m_painter.drawText(QRectF(m_rect.left() + m_nameWidth, y, m_sizeWidth - gap, m_lineHeight),
                       Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Size"));
    const double folderLeft = m_rect.left() + m_nameWidth + m_sizeWidth;
    m_painter.drawText(QRectF(folderLeft, y, m_rect.right() - folderLeft, m_lineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Folder"));
    const double rule = y + m_lineHeight * 1.1;
    m_painter.drawLine(QPointF(m_rect.left(), rule), QPointF(m_rect.right(), rule));
}

double ReportPage::nameColumn() const {
    return m_nameWidth - m_lineHeight * kGapFactor;
}

// The last column needs no gap: it runs to the right edge.
double ReportPage::folderColumn() const {
    return m_rect.width() - m_nameWidth - m_sizeWidth;
}

// Example: a name needing ten lines at this width gives seven whole lines and an eighth that holds
// the rest, elided in its middle.
QStringList ReportPage::wrapped(const QString& text, double width) const {
    const QFontMetricsF metrics(m_bodyFont, m_painter.device());
    // Most names fit: measured once, without a layout.
    if (metrics.horizontalAdvance(text) <= width)
        return {text};
    QTextLayout layout(text, m_bodyFont, m_painter.device());
    QTextOption option;
    // At a blank or a separator where there is one, else anywhere: a long
    // name without blanks still breaks.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == kMaxLinesPerText - 1) {
            // The last line allowed takes the rest, cut in its middle.
            lines.append(metrics.elidedText(text.mid(line.textStart()), Qt::ElideMiddle, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    // When the layout made no line, the text is returned as its only line, so every row counts at
    // least one.
    return lines.isEmpty() ? QStringList{text} : lines;
}

// The taller of the two wrapped columns; a name of 3 lines beside a folder of 1 makes a 3-line
// row.
int ReportPage::rowLines(const ReportLine& line) const {
    const qsizetype lines = std::max(wrapped(line.Name, nameColumn()).size(),
                                     wrapped(line.Folder, folderColumn()).size());
    // Capped at a page, so pageStarts can always place the row on an empty page; drawColumn drops
    // the lines beyond the page's bottom.
    return static_cast<int>(std::clamp<qsizetype>(lines, 1, m_linesPerPage));
}

// Each row is drawn from its own top: name and folder line by line, and the size only on its first
// line. The next row starts below the taller column.
void ReportPage::paintLines(const MediumFileList& rows, qsizetype first, qsizetype last) const {
    const double gap = m_lineHeight * kGapFactor;
    const double folderLeft = m_rect.left() + m_nameWidth + m_sizeWidth;
    const double bottom = m_rect.bottom() - m_footerHeight;
    m_painter.setFont(m_bodyFont);
    double y = m_rect.top() + m_headerHeight;
    const auto drawColumn = [this, bottom](const QStringList& lines, double left, double width,
                                           double top) {
        for (const QString& text : lines) {
            // Half a unit of slack, so a line that ends exactly at the footer is not lost to
            // rounding in the summed positions.
            if (top + m_lineHeight > bottom + 0.5)
                break; // a row of more lines than a page holds keeps to its page
            m_painter.drawText(QRectF(left, top, width, m_lineHeight),
                               Qt::AlignLeft | Qt::AlignVCenter, text);
            top += m_lineHeight;
        }
    };
    for (qsizetype i = first; i < last; ++i) {
        const ReportLine& line = rows.Lines[i];
        const QStringList names = wrapped(line.Name, nameColumn());
        const QStringList folders = wrapped(line.Folder, folderColumn());
        drawColumn(names, m_rect.left(), nameColumn(), y);
        m_painter.drawText(QRectF(m_rect.left() + m_nameWidth, y, m_sizeWidth - gap, m_lineHeight),
                           Qt::AlignRight | Qt::AlignVCenter,
                           QuorvaneSDK::Formatting::FormatSize(line.Size, true).Formatted);
        drawColumn(folders, folderLeft, folderColumn(), y);
        // The same rowLines that pageStarts used, so rows land where the page break was computed.
        y += m_lineHeight * rowLines(line);
    }
}

// The rule lies half a line into the footer band, and the page number is right-aligned in the
// space below it.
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
