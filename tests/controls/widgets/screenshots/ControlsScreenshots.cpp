// Renders the progress bar and circle controls in their typical states into
// PNG files, so a person can look at them: controls_screenshots <folder>.
#include "NX_ProgressBar_.h"
#include "NX_ProgressCircle_.h"
#include "NX_Resize_.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>

using namespace NX_ProgressBar;

namespace {

// Lays the widget out, shows it and lets pending events run so it is painted at its final size,
// then grabs it into a PNG at path and prints the outcome; returns false when the image can't be
// written.
bool save(QWidget& w, const QString& path) {
    // Only widgets with a layout are sized to their contents; the hand-placed resize window has
    // none, so it keeps the 420 x 220 set on it.
    if (w.layout())
        w.adjustSize();
    w.show();
    QApplication::processEvents();
    const bool ok = w.grab().save(path);
    QTextStream(stdout) << (ok ? "saved " : "could not save ") << path << '\n';
    return ok;
}

// Puts a caption above control in a new box owned by parent; adding control to the box's layout
// makes it a child of the box, so the stack-held page frees every widget when the function
// returns.
QWidget* labelled(QWidget* control, const QString& text, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new QLabel(text, box));
    layout->addWidget(control);
    return box;
}

bool bars(const QString& folder) {
    QWidget page;
    page.setWindowTitle("Progress bars");
    auto* grid = new QGridLayout(&page);
    struct Case {
        double value, max;
        QString caption;
        bool showPercent;
        PB_Orientation orientation;
        QString label;
    };
    // Edge cases sit next to ordinary ones: no caption, a caption with a value, right-to-left
    // filling, a maximum of 0, a value three times its maximum and the percentage switched off.
    const QList<Case> cases = {
        {42, 200, {}, true, Horizontal_LeftRight, "42 of 200"},
        {42, 200, "Copying", true, Horizontal_LeftRight, "Copying, 42 of 200"},
        {50, 100, "Copying", true, Horizontal_LeftRight, "Copying at 50"},
        {70, 100, {}, true, Horizontal_RightLeft, "70, right to left"},
        {0, 0, {}, true, Horizontal_LeftRight, "Max 0"},
        {300, 100, {}, true, Horizontal_LeftRight, "300 of 100"},
        {35, 100, {}, false, Horizontal_LeftRight, "35, no text"},
    };
    int row = 0;
    for (const Case& c : cases) {
        auto* bar = new NX_ProgressBar_;
        bar->set_Max(c.max);
        bar->set_Value(c.value);
        bar->set_Caption(c.caption);
        bar->set_ShowPercent(c.showPercent);
        bar->set_Orientation(c.orientation);
        bar->setMinimumSize(260, 26);
        // Each case spans both grid columns on a row of its own, which leaves the two columns free
        // for the vertical bars below.
        grid->addWidget(labelled(bar, c.label, &page), row++, 0, 1, 2);
    }
    // row is not advanced in this loop, so both vertical bars share one row, top-down in column 0
    // and bottom-up in column 1; neither sets a maximum.
    for (PB_Orientation o : {Vertical_UpDown, Vertical_DownUp}) {
        auto* bar = new NX_ProgressBar_;
        bar->set_Orientation(o);
        bar->set_Value(60);
        bar->setMinimumSize(60, 160);
        grid->addWidget(
            labelled(bar, o == Vertical_UpDown ? "60, top down" : "60, bottom up", &page), row,
            o == Vertical_UpDown ? 0 : 1);
    }
    return save(page, folder + "/progress-bars.png");
}

bool circles(const QString& folder) {
    QWidget page;
    page.setWindowTitle("Progress circles");
    auto* grid = new QGridLayout(&page);
    // i counts the circles added through add, four to a row: the sixth (i = 5) lands at row 1,
    // column 1, and the eight added fill rows 0 and 1.
    int i = 0;
    auto add = [&](NX_ProgressCircle_* c, const QString& text) {
        grid->addWidget(labelled(c, text, &page), i / 4, i % 4);
        ++i;
    };
    for (int v : {0, 25, 50, 75, 100}) {
        auto* c = new NX_ProgressCircle_;
        c->set_Value(v);
        add(c, QString("value %1").arg(v));
    }
    auto* after = new NX_ProgressCircle_;
    after->set_Value(10);
    // Shows how the control is drawn when -1 is given twice after a real value.
    after->set_Value(-1);
    after->set_Value(-1);
    add(after, "10, then -1 twice");
    auto* turned = new NX_ProgressCircle_;
    turned->set_Orientation(Degrees45_ClockWise);
    turned->set_Value(30);
    add(turned, "30 from 3 o'clock");
    auto* red = new NX_ProgressCircle_;
    red->prepareGauge(windowsRgb(200, 30, 30), 0xFFFFFF, true);
    red->set_Value(65);
    add(red, "65, red gradient");
    auto* big = new NX_ProgressCircle_;
    big->setMinimumSize(220, 220);
    big->set_Value(40);
    // Row 2 is the first one left free by the eight circles; the large circle spans two columns of
    // it.
    grid->addWidget(labelled(big, "40, large", &page), 2, 0, 1, 2);
    return save(page, folder + "/progress-circles.png");
}

// A window placed by hand for 1024 x 768, before and after the proportional
// resize for a 1280 x 1024 screen.
bool resized(const QString& folder) {
    QWidget window;
    window.setWindowTitle("Resize");
    // No layout here: each child gets a fixed geometry, which is what the resizer scales.
    window.resize(420, 220);
    auto* label = new QLabel("Label:", &window);
    label->setGeometry(20, 20, 60, 24);
    auto* edit = new QLineEdit("Holiday photos 2009", &window);
    edit->setGeometry(90, 20, 300, 24);
    auto* bar = new NX_ProgressBar_(&window);
    bar->setGeometry(20, 60, 370, 24);
    bar->set_Value(42);
    auto* circle = new NX_ProgressCircle_(&window);
    circle->setGeometry(20, 95, 110, 110);
    circle->set_Value(30);
    auto* ok = new QPushButton("OK", &window);
    ok->setGeometry(300, 170, 90, 30);
    auto* resizer = new NX_Resize::NX_Resize_(&window);
    // The screen size is given explicitly, so the result doesn't depend on the screen of the
    // machine running it.
    resizer->setScreenSize(QSize(1280, 1024));
    // The before picture must be taken first, since ResizeControls changes the geometry of these
    // same children.
    bool ok1 = save(window, folder + "/resize-before.png");
    resizer->ResizeControls(1024, 768, false, false, QString(), 0, false);
    return save(window, folder + "/resize-after.png") && ok1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // Failure to create the folder isn't checked here; it shows up as failed saves and exit code
    // 1.
    QDir().mkpath(folder);
    // Bitwise & instead of && so every page is rendered and saved even when an earlier one fails.
    const bool ok = bars(folder) & circles(folder) & resized(folder);
    return ok ? 0 : 1;
}
