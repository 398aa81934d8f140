#include "reports/MediumFileList.h"

#include "catalogue/Main.h"

namespace QuorvaneGui {

MediumFileList loadMediumFileList(QuorvaneSDK::Main& main, qint32 IDMedia) {
    MediumFileList list;
    if (IDMedia < 1)
        return list;
    const QuorvaneSDK::Media medium = main.get_Media(QString(), QString(), IDMedia, false);
    if (medium.id != IDMedia)
        return list;
    list.Label = medium.Label;
    // Only the three printed values of each file, without folder rows, by
    // folder then name (the order of a search of the medium): a large
    // medium costs a few short strings per file and no whole records.
    QList<QuorvaneSDK::FileLine> files = main.get_MediaFileLines(IDMedia);
    list.Lines.reserve(files.size());
    for (QuorvaneSDK::FileLine& f : files)
        list.Lines.append(ReportLine{std::move(f.Name), std::move(f.FolderName), f.Size});
    return list;
}

} // namespace QuorvaneGui
