#pragma once
// The geometry and painting of one page of the printed catalogue, measured
// from the painter's device: where the header, the lines and the footer go,
// and how many lines fit.

#include "reports/MediumFileList.h"

#include <QFont>
#include <QRectF>

class QPainter;

namespace QuorvaneGui {

class ReportPage {
public:
    // painter must be active on the device the page is measured for.
    ReportPage(QPainter& painter, const QRectF& paintRect);

    int linesPerPage() const { return m_linesPerPage; }
    int pageCount(qsizetype lines) const;
    // Paints page `page` (1-based) of `pages`.
    void paint(const MediumFileList& rows, int page, int pages) const;

private:
    void paintHeader(const QString& label) const;
    void paintLines(const MediumFileList& rows, qsizetype first, qsizetype last) const;
    void paintFooter(int page, int pages) const;
    QString fitted(const QString& text, double width) const;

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
