#include "FolderSource.h"

#include "catalogue/Main.h"

#include <QSet>

namespace QuorvaneGui {

FolderSource catalogueFolderSource(QuorvaneSDK::Main& main) {
    return [&main](const QuorvaneSDK::Media& medium) {
        // Until the store offers the folder list, the folders are those of
        // the medium's files: sub-folders of a folder without files still
        // show as the levels of the paths below them.
        QuorvaneSDK::SearchCriteria criteria;
        criteria.Media = medium;
        criteria.Date.IgnoreThis = true;
        criteria.Size.IgnoreThis = true;
        QSet<QString> seen;
        for (const QuorvaneSDK::FileQuorvane& f : main.search(criteria))
            seen.insert(f.FolderName);
        QStringList folders(seen.cbegin(), seen.cend());
        folders.sort();
        return folders;
    };
}

} // namespace QuorvaneGui
