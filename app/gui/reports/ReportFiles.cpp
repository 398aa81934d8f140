#include "reports/ReportFiles.h"

#include "reports/ReportPage.h"

#include "common/KeyboardAccess.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <memory>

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
    const qsizetype pages = ReportPage(painter, paintRect(device)).pageStarts(m_rows).size();
    painter.end();
    return static_cast<int>(pages);
}

bool ReportFiles::paint(QPagedPaintDevice& device, int fromPage, int toPage, int copies,
                        bool collate) const {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const ReportPage page(painter, paintRect(device));
    const QList<qsizetype> starts = page.pageStarts(m_rows);
    const int pages = static_cast<int>(starts.size());
    const int first = fromPage > 0 ? std::min(fromPage, pages) : 1;
    const int last = toPage > 0 ? std::clamp(toPage, first, pages) : pages;
    // Collated: the whole range again for each copy; else each page as
    // many times as there are copies.
    QList<int> sequence;
    for (int c = 0; c < std::max(1, copies) && collate; ++c)
        for (int n = first; n <= last; ++n)
            sequence.append(n);
    for (int n = first; n <= last && !collate; ++n)
        for (int c = 0; c < std::max(1, copies); ++c)
            sequence.append(n);
    for (qsizetype i = 0; i < sequence.size(); ++i) {
        if (i > 0 && !device.newPage())
            return false;
        const int n = sequence[i];
        const qsizetype end = n < pages ? starts[n] : m_rows.Lines.size();
        page.paint(m_rows, starts[n - 1], end, n, pages);
    }
    return painter.end();
}

bool ReportFiles::print(QPrinter& printer) const {
    // A PDF takes its title from the document's name: the medium's label.
    if (printer.docName().isEmpty())
        printer.setDocName(m_rows.Label);
    // A printer that makes copies itself gets one; a PDF file (or a printer
    // without that) gets the copies painted.
    const int copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    const bool ranged = printer.printRange() == QPrinter::PageRange;
    return paint(printer, ranged ? printer.fromPage() : 0, ranged ? printer.toPage() : 0, copies,
                 printer.collateCopies());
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

QPrintPreviewDialog* ReportFiles::makePreview(QWidget* parent) const {
    auto* dialog = new QPrintPreviewDialog(parent);
    dialog->setObjectName(QStringLiteral("ReportFilesPreview"));
    dialog->setWindowTitle(m_rows.Label.isEmpty() ? QStringLiteral("Print")
                                                  : QStringLiteral("Print ") + m_rows.Label);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested,
                     [this](QPrinter* printer) { print(*printer); });
    // Its tool bar reached by Tab, its boxes named, as in the program's own windows.
    // The page number and zoom boxes and the page view have no label of their own.
    for (QComboBox* zoom : dialog->findChildren<QComboBox*>())
        zoom->setAccessibleName(QStringLiteral("Zoom"));
    for (QLineEdit* page : dialog->findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(page->parentWidget()))
            page->setAccessibleName(QStringLiteral("Page"));
    for (QGraphicsView* pages : dialog->findChildren<QGraphicsView*>())
        pages->setAccessibleName(QStringLiteral("Pages"));
    applyKeyboardAccess(dialog);
    return dialog;
}

void ReportFiles::showPreview(QWidget* parent) const {
    std::unique_ptr<QPrintPreviewDialog> dialog(makePreview(parent));
    dialog->exec();
}

} // namespace QuorvaneGui
