#pragma once
// One clickable entry of a section of the explorer bar: text beside an icon,
// a key that names it within its section, a free tag and a tooltip.

#include <QIcon>
#include <QString>

namespace NX_ExplorerBar {

struct ExplorerBarItem {
    QString key;
    QString text;
    QIcon icon;
    QString tag;
    QString toolTip;
};

} // namespace NX_ExplorerBar
