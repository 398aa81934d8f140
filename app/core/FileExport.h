#pragma once
// The files of a medium, as the browser lists them, and their export as
// CSV or JSON (machine-readable: ISO dates, plain numbers, no locale).

#include "foundation/Records.h"

#include <QJsonArray>
#include <QList>
#include <functional>

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneApp {

// Every file of the medium (folder rows left out), by folder and name in
// binary order, the same on both engines.
QList<QuorvaneSDK::FileQuorvane> mediaFiles(QuorvaneSDK::Main& main,
                                            const QuorvaneSDK::Media& media);
// The files of one folder (its exact catalogue name), by name.
QList<QuorvaneSDK::FileQuorvane>
folderFiles(QuorvaneSDK::Main& main, const QuorvaneSDK::Media& media, const QString& folder);

// The same files handed to `file` one at a time as they are read, for long
// listings: nothing is gathered, and the order is the catalogue's (the
// names' UTF-8 bytes, which differs from the sorted list only between
// characters above U+D7FF). The number of files.
qsizetype eachFolderFile(QuorvaneSDK::Main& main, const QuorvaneSDK::Media& media,
                         const QString& folder,
                         const std::function<void(const QuorvaneSDK::FileQuorvane&)>& file);

// A header line and one line per file, CR LF ended; fields holding a comma,
// a quote or a line end are quoted.
QString filesCsv(const QList<QuorvaneSDK::FileQuorvane>& files);
QJsonArray filesJson(const QList<QuorvaneSDK::FileQuorvane>& files);
// One CSV field, quoted when needed.
QString csvField(const QString& value);

} // namespace QuorvaneApp
