/*
 * Measures a widget and turns two measurements, taken before and after the resize pass, into
 * report lines: who the control is first, then each measure as a design line followed by a
 * run-time line.
 */
#include "ControlReport.h"
#include "ControlFacts.h"
#include "ResizeMath.h"

namespace NX_Resize {

namespace {

QString boolText(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

double fontSizeOf(const QFont& f) {
    // A font sized in pixels has pointSizeF -1, so its pixel size is reported instead, in pixels
    // rather than points.
    return f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize();
}

bool isShownWithParent(const QWidget* w) {
    // isVisibleTo the parent ignores whether the parent itself is shown; a top-level widget falls
    // back to its actual visibility.
    return w->parentWidget() ? w->isVisibleTo(w->parentWidget()) : w->isVisible();
}

Measures measure(const QWidget* w) {
    return {w->geometry(), fontSizeOf(w->font()), isShownWithParent(w)};
}

QStringList controlReport(const QWidget* w, const Measures& before, const Measures& after) {
    QStringList lines;
    lines << QStringLiteral("-->New control");
    lines << QStringLiteral("Control Name=") + w->objectName();
    lines << QStringLiteral("Control Type=") + controlType(w);
    // Qt has no control arrays, so there is never an index to report.
    QString text;
    if (captionOf(w, &text))
        lines << QStringLiteral("Control Caption=") + text;
    if (textOf(w, &text))
        lines << QStringLiteral("Control Text=") + text;
    // This line reports the current state, while the paired Visible lines below report the two
    // measurements given.
    lines << QStringLiteral("Control Visible=") + boolText(isShownWithParent(w));

    const QString name = w->objectName();
    // Both prefixes are eleven characters long, so the design and run-time values line up under
    // each other.
    auto pair = [&](const char* suffix, const QString& b, const QString& a) {
        lines << QStringLiteral("DesignTime ") + name + QLatin1String(suffix) + b;
        lines << QStringLiteral("RunTime    ") + name + QLatin1String(suffix) + a;
    };
    auto num = [](double v) { return numberText(v); };
    pair(".Width=", num(before.geometry.width()), num(after.geometry.width()));
    pair(".Height=", num(before.geometry.height()), num(after.geometry.height()));
    pair(".Left=", num(before.geometry.x()), num(after.geometry.x()));
    pair(".Top=", num(before.geometry.y()), num(after.geometry.y()));
    // Qt has no line shapes, so X1, X2, Y1 and Y2 never appear.
    pair(".Font.Size=", num(before.fontSize), num(after.fontSize));
    pair(".Visible=", boolText(before.visible), boolText(after.visible));
    return lines;
}

} // namespace NX_Resize
