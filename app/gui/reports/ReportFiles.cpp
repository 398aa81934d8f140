#include "reports/ReportFiles.h"

#include "reports/ReportPage.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>

namespace QuorvaneGui {

namespace {

QRectF paintRect(QPagedPaintDevice& device) {
    const QRect pixels = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // The painter's origin is the corner of the printable area.
    return QRectF(0, 0, pixels.width(), pixels.height());
}

} // namespace

ReportFiles::ReportFiles(MediumFileList rows) : m_rows(std::move(rows)) {
}

int ReportFiles::pageCount(QPagedPaintDevice& device) const {
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const int pages = ReportPage(painter, paintRect(device)).pageCount(m_rows.Lines.size());
    painter.end();
    return pages;
}

bool ReportFiles::paint(QPagedPaintDevice& device, int fromPage, int toPage) const {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const ReportPage page(painter, paintRect(device));
    const int pages = page.pageCount(m_rows.Lines.size());
    const int first = fromPage > 0 ? std::min(fromPage, pages) : 1;
    const int last = toPage > 0 ? std::clamp(toPage, first, pages) : pages;
    for (int n = first; n <= last; ++n) {
        if (n > first && !device.newPage())
            return false;
        page.paint(m_rows, n, pages);
    }
    return painter.end();
}

bool ReportFiles::print(QPrinter& printer) const {
    if (printer.printRange() == QPrinter::PageRange)
        return paint(printer, printer.fromPage(), printer.toPage());
    return paint(printer);
}

bool ReportFiles::saveAsPdf(const QString& path, QString* error) const {
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setTitle(m_rows.Label);
    writer.setCreator(QStringLiteral("Quorvane"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    if (paint(writer))
        return true;
    if (error)
        *error = QStringLiteral("The report could not be written to %1.")
                     .arg(QFileInfo(path).absoluteFilePath());
    return false;
}

void ReportFiles::showPreview(QWidget* parent) const {
    QPrintPreviewDialog dialog(parent);
    dialog.setWindowTitle(m_rows.Label.isEmpty() ? QStringLiteral("Print")
                                                 : QStringLiteral("Print ") + m_rows.Label);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [this](QPrinter* printer) { print(*printer); });
    dialog.exec();
}

} // namespace QuorvaneGui
