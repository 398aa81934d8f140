/*
 * Shows the SDK's notices and questions with Qt's own widgets: Yes/No questions become modal
 * warning boxes, and pop-up notices become message boxes that stay open beside the other windows
 * and close themselves on a timer. It also sets the system clipboard and opens web addresses
 * through the desktop's handler. Sound requests are accepted and ignored.
 */
#include "NoticePresenter.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

namespace QuorvaneGui {

using QuorvaneSDK::MessageType;

// No is the default button, so Enter answers No; any answer but Yes, closing the box included,
// gives false.
bool NoticePresenter::askYesNo(const QString& title, const QString& text) {
    return QMessageBox::warning(QApplication::activeWindow(), title, text,
                                QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
}

void NoticePresenter::showPopUp(const QString& text, int displayMs, MessageType kind,
                                const QString&, bool bold) {
    // Not modal: the notice closes itself after its time.
    auto* box = new QMessageBox(kind == MessageType::Error     ? QMessageBox::Critical
                                : kind == MessageType::Warning ? QMessageBox::Warning
                                                               : QMessageBox::Information,
                                QStringLiteral("Quorvane"), text, QMessageBox::Ok,
                                QApplication::activeWindow());
    box->setObjectName(QStringLiteral("PopUpNotice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    if (bold)
        box->setText(QStringLiteral("<b>") + text.toHtmlEscaped() + QStringLiteral("</b>"));
    box->show();
    // A displayMs of zero or less means 10 seconds. The timer is tied to the box, so a notice the
    // user already closed, and so deleted, gets no late call.
    QTimer::singleShot(displayMs > 0 ? displayMs : 10000, box, &QWidget::close);
}

void NoticePresenter::setClipboardText(const QString& text) {
    QApplication::clipboard()->setText(text);
}

void NoticePresenter::openUrl(const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
}

void NoticePresenter::playSound(const QString&) {
    // No sound ships with the program.
}

} // namespace QuorvaneGui
