#pragma once
// The windows of a medium's context menu that read its content: checksums
// computed (resumable: a stopped run goes on where it stopped), the medium
// verified against its catalogue, and the medium compared with another
// medium or with a folder on disk. Each runs on the catalogue worker and
// shows its report when it ends; a double click on a catalogued file of a
// report emits rowActivated with {IDMedia, FolderName, IDFile}.

#include "duplicates/JobReportWindow.h"

namespace QuorvaneGui {

JobReportWindow* openChecksumWindow(QuorvaneApp::CatalogueWorker& worker, qint32 mediaId,
                                    const QString& label, QWidget* parent);
JobReportWindow* openVerifyWindow(QuorvaneApp::CatalogueWorker& worker, qint32 mediaId,
                                  const QString& label, QWidget* parent);
// With medium `other`, or with `folder` when other is 0.
JobReportWindow* openCompareWindow(QuorvaneApp::CatalogueWorker& worker, qint32 mediaId,
                                   const QString& label, qint32 other, const QString& folder,
                                   QWidget* parent);

// The colour of the rows that tell a loss (silent corruption, missing).
QColor alarmColour();

} // namespace QuorvaneGui
