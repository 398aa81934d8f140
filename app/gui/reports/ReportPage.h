#pragma once
// The geometry and painting of one page of the printed catalogue, measured
// from the painter's device: where the header, the lines and the footer go.
// A name or folder wider than its column wraps onto further lines of its
// row, so the printout holds every name whole; pages are cut between rows.

#include "reports/MediumFileList.h"

#include <QFont>
#include <QRectF>
#include <QStringList>

class QPainter;

namespace QuorvaneGui {

class ReportPage {
public:
    // painter must be active on the device the page is measured for.
    ReportPage(QPainter& painter, const QRectF& paintRect);

    // Lines of text a page holds (a row takes one or more).
    int linesPerPage() const { return m_linesPerPage; }
    // The first row of each page; one page (starting at row 0) for no rows.
    QList<qsizetype> pageStarts(const MediumFileList& rows) const;
    // Paints rows first..last-1 as page `page` (1-based) of `pages`.
    void paint(const MediumFileList& rows, qsizetype first, qsizetype last, int page,
               int pages) const;

    // The most lines one name or folder takes; longer texts are cut in the
    // middle of their last line.
    static constexpr int kMaxLinesPerText = 8;
    // The text broken into the lines it takes in a column this wide.
    QStringList wrapped(const QString& text, double width) const;

private:
    void paintHeader(const QString& label) const;
    void paintLines(const MediumFileList& rows, qsizetype first, qsizetype last) const;
    void paintFooter(int page, int pages) const;
    int rowLines(const ReportLine& line) const;
    double nameColumn() const;
    double folderColumn() const;

    QPainter& m_painter;
    QRectF m_rect;
    QFont m_bodyFont;
    QFont m_titleFont;
    QFont m_labelFont;
    double m_lineHeight = 0;
    double m_headerHeight = 0;
    double m_footerHeight = 0;
    double m_nameWidth = 0;
    double m_sizeWidth = 0;
    int m_linesPerPage = 1;
};

} // namespace QuorvaneGui
