#pragma once
// Every folder of a catalogued medium has one row in Files under this file
// name; statistics count these rows as folders, searches and file lists
// leave them out.

#include <QString>

namespace QuorvaneSDK {

inline QString folderRowName() {
    return QStringLiteral("##nullfile##");
}

} // namespace QuorvaneSDK
