#pragma once
// The printed catalogue of one medium. Each page is painted on its own
// straight onto the paged device (printer or PDF writer): a header with the
// medium's label and the column titles, one line per file, and a footer
// with the page number. No laid-out document of the whole list is built, so
// a medium of hundreds of thousands of files prints in constant extra memory.

#include "reports/MediumFileList.h"

#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace QuorvaneGui {

class ReportFiles {
public:
    explicit ReportFiles(MediumFileList rows);

    const MediumFileList& rows() const { return m_rows; }
    // Pages the report takes on this device.
    int pageCount(QPagedPaintDevice& device) const;
    // Paints pages from..to (1-based, clamped; 0 for all) onto the device,
    // `copies` times (collated: the whole range again; else each page
    // repeated); false when the device cannot be painted on.
    bool paint(QPagedPaintDevice& device, int fromPage = 0, int toPage = 0, int copies = 1,
               bool collate = true) const;
    // Paints onto a printer, honouring the page range and the copies the
    // user chose; a PDF gets the medium's label as its title.
    bool print(QPrinter& printer) const;
    // Writes the report to a PDF file (A4), no printer needed. On failure
    // error says why.
    bool saveAsPdf(const QString& path, QString* error = nullptr) const;
    // The print preview, from which the user prints; modal.
    void showPreview(QWidget* parent) const;
    // The preview dialog, not yet shown; this report must outlive it.
    QPrintPreviewDialog* makePreview(QWidget* parent) const;

private:
    MediumFileList m_rows;
};

} // namespace QuorvaneGui
