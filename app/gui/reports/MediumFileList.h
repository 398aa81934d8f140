#pragma once
// The rows of the printed catalogue: one medium's label and its files
// (no folder rows), by folder, then by name, as the catalogue returns them.

#include <QList>
#include <QString>

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneGui {

struct ReportLine {
    QString Name;
    QString Folder;
    double Size = 0;
};

struct MediumFileList {
    QString Label;
    QList<ReportLine> Lines;
};

// Reads medium IDMedia through the catalogue API. The label is read by key
// even when the medium has no files, so an empty report still says which
// medium it lists.
MediumFileList loadMediumFileList(QuorvaneSDK::Main& main, qint32 IDMedia);

} // namespace QuorvaneGui
