#include "reports/MediumFileList.h"

#include "catalogue/Main.h"

namespace QuorvaneGui {

MediumFileList loadMediumFileList(QuorvaneSDK::Main& main, qint32 IDMedia) {
    MediumFileList list;
    if (IDMedia < 1)
        return list;
    QuorvaneSDK::SearchCriteria criteria;
    criteria.Media = main.get_Media(QString(), QString(), IDMedia, false);
    if (criteria.Media.id != IDMedia)
        return list;
    list.Label = criteria.Media.Label;
    criteria.Date.IgnoreThis = true;
    criteria.Size.IgnoreThis = true;
    // The search leaves out the folder rows and orders by folder, then name
    // within the one medium. Only the three printed values are kept, so a
    // large medium costs a few short strings per file.
    QList<QuorvaneSDK::FileQuorvane> files = main.search(criteria);
    list.Lines.reserve(files.size());
    for (QuorvaneSDK::FileQuorvane& f : files) {
        list.Lines.append(ReportLine{std::move(f.Name), std::move(f.FolderName), f.Size});
        f = QuorvaneSDK::FileQuorvane{};
    }
    return list;
}

} // namespace QuorvaneGui
