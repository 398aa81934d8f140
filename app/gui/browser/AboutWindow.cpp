/*
 * Builds the About dialog: a header with the task-bar picture and the product name at twice the
 * label's font size, a version line, and a maker block whose three links are flat push buttons
 * that open their address through the SDK's web service. showFor creates the dialog on the heap,
 * marks it to delete itself on close and shows it without blocking, so several may be open at
 * once.
 */
#include "AboutWindow.h"

#include "BrowserIcons.h"
#include "ProgramState.h"

#include "common/WindowStyle.h"

#include "foundation/Web.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace QuorvaneGui {

namespace {

// A link drawn as one, but a button: Tab reaches it, Enter or Space opens
// it, and screen readers read its text (a link inside a label traps the
// focus when going back with Shift+Tab).
QPushButton* linkButton(const QString& text, const QString& url, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(url);
    // The transparent 1px border in the normal state has the same width as the dotted focus
    // border, so the text does not shift when focus arrives.
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: #0b2f8a; text-decoration: underline; text-align: left;"
                       " border: 1px solid transparent; padding: 1px 2px; }"
                       "QPushButton:focus { border: 1px dotted #0b2f8a; }"));
    // Through the SDK's web service, as the program's other links.
    QObject::connect(button, &QPushButton::clicked, [url] { QuorvaneSDK::Web().Hyper_Link(url); });
    return button;
}

} // namespace

AboutWindow::AboutWindow(const QString& versionText, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_about"));
    setWindowTitle(QStringLiteral("About Quorvane"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* logo = new QLabel(this);
    logo->setPixmap(BrowserIcons::taskBar().pixmap(48, 48));
    top->addWidget(logo);
    auto* name = new QLabel(QStringLiteral("Quorvane"), this);
    QFont font = name->font();
    // Doubled from the label's own font, so the name follows the desktop's font size rather than a
    // fixed point size.
    font.setPointSizeF(font.pointSizeF() * 2);
    font.setBold(true);
    name->setFont(font);
    // Stretch 1 gives the name all spare width, so the logo stays at its 48-pixel width.
    top->addWidget(name, 1);
    layout->addLayout(top);
    auto* version = new QLabel(QStringLiteral("Version ") + versionText, this);
    version->setObjectName(QStringLiteral("lblVersion"));
    layout->addWidget(version);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Developed by:"), this));
    auto* maker = new QHBoxLayout;
    auto* makerLogo = new QLabel(this);
    // Index 15 in the group pictures is the script picture (a theme icon or a drawn "</>"), shown
    // at 32 pixels.
    makerLogo->setPixmap(BrowserIcons::groupPicture(15).pixmap(32, 32));
    maker->addWidget(makerLogo);
    auto* links = new QVBoxLayout;
    // Left alignment keeps each button at its text's width instead of stretching it to the column,
    // so the underline and click area end with the text.
    links->addWidget(
        linkButton(QStringLiteral("The Quorvane project"), ProductLinks::homePage, this), 0,
        Qt::AlignLeft);
    links->addWidget(linkButton(QStringLiteral("Support"), ProductLinks::supportPage, this), 0,
                     Qt::AlignLeft);
    links->addWidget(linkButton(QStringLiteral("Write to us"), ProductLinks::mail, this), 0,
                     Qt::AlignLeft);
    maker->addLayout(links, 1);
    layout->addLayout(maker);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Enter closes the window, unless the user has moved to a link.
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    // Focus goes to OK before the dialog is shown, so the first Tab moves on to the links.
    ok->setFocus();
    layout->addWidget(buttons);
    applyWindowStyle(this);
}

AboutWindow* AboutWindow::showFor(QWidget* parent, const ProgramState& state) {
    auto* about = new AboutWindow(state.versionText, parent);
    // The dialog frees itself when closed; the returned pointer is only valid until then.
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
    return about;
}

} // namespace QuorvaneGui
