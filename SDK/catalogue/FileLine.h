#pragma once
// One file of a medium as a listing prints it: name, folder and size.

#include <QString>

namespace QuorvaneSDK {

struct FileLine {
    QString Name;
    QString FolderName;
    double Size = 0;

    friend bool operator==(const FileLine&, const FileLine&) = default;
};

} // namespace QuorvaneSDK
