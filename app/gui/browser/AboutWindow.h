#pragma once
// "About Quorvane": the product, its version, who makes it and where to
// reach them.

#include <QDialog>

namespace QuorvaneGui {

struct ProgramState;

class AboutWindow : public QDialog {
    Q_OBJECT

public:
    AboutWindow(const QString& versionText, QWidget* parent = nullptr);

    // Shows the window, modeless and owned by `parent`.
    static AboutWindow* showFor(QWidget* parent, const ProgramState& state);
};

} // namespace QuorvaneGui
