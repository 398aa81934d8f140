#pragma once
// The debug report of one control: who it is, then each measure before and
// after the pass ("DesignTime okButton.Width=100", "RunTime    okButton.Width=125").

#include <QRect>
#include <QStringList>
#include <QWidget>

namespace NX_Resize {

struct Measures {
    QRect geometry;
    double fontSize = 0;
    bool visible = false;
};

Measures measure(const QWidget* w);
// Visible as the control's own setting: shown whenever its parent is.
bool isShownWithParent(const QWidget* w);
double fontSizeOf(const QFont& f);

QStringList controlReport(const QWidget* w, const Measures& before, const Measures& after);

} // namespace NX_Resize
