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

QLabel* linkLabel(const QString& text, const QString& url, QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(url, text), parent);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setCursor(Qt::PointingHandCursor);
    // Through the SDK's web service, as the program's other links.
    QObject::connect(label, &QLabel::linkActivated,
                     [](const QString& link) { QuorvaneSDK::Web().Hyper_Link(link); });
    return label;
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
    font.setPointSizeF(font.pointSizeF() * 2);
    font.setBold(true);
    name->setFont(font);
    top->addWidget(name, 1);
    layout->addLayout(top);
    auto* version = new QLabel(QStringLiteral("Version ") + versionText, this);
    version->setObjectName(QStringLiteral("lblVersion"));
    layout->addWidget(version);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Developed by:"), this));
    auto* maker = new QHBoxLayout;
    auto* makerLogo = new QLabel(this);
    makerLogo->setPixmap(BrowserIcons::groupPicture(15).pixmap(32, 32));
    maker->addWidget(makerLogo);
    auto* links = new QVBoxLayout;
    links->addWidget(
        linkLabel(QStringLiteral("The Quorvane project"), ProductLinks::homePage, this));
    links->addWidget(linkLabel(QStringLiteral("Support"), ProductLinks::supportPage, this));
    links->addWidget(linkLabel(QStringLiteral("Write to us"), ProductLinks::mail, this));
    maker->addLayout(links, 1);
    layout->addLayout(maker);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    applyWindowStyle(this);
}

AboutWindow* AboutWindow::showFor(QWidget* parent, const ProgramState& state) {
    auto* about = new AboutWindow(state.versionText, parent);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
    return about;
}

} // namespace QuorvaneGui
