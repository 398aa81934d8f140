#pragma once
// Small pieces the settings windows share: how a number box is read, and
// the message boxes they show (through a seam tests replace).

#include <QGuiApplication>
#include <QMessageBox>
#include <QString>
#include <functional>

namespace QuorvaneGui {

// The numeric value of the text's leading number (blanks first are
// skipped; a sign and a decimal part are read as well), rounded to the
// nearest integer with halves to even and kept within 0..32767 so that it
// fits the 16-bit field: a text without leading digits gives 0, "99999"
// the largest size, "-5" 0.
qint16 leadingNumber16(const QString& text);

// The "Extract words only from" list as it is kept: each part trimmed,
// empty parts dropped (" txt , nfo," gives "txt,nfo").
QString extensionList(const QString& typed);

// One message box: icon, title, text and the details behind the
// "Show Details" button (empty for none).
struct BoxMessage {
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title;
    QString text;
    QString details;
};

// How a window shows a message box: by default modal, styled as every
// window, owned by `parent`. Tests install one that records.
using MessageShower = std::function<void(QWidget* parent, const BoxMessage& message)>;
void showBoxMessage(QWidget* parent, const BoxMessage& message);

// The hourglass while the catalogue is at work.
struct BusyCursor {
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace QuorvaneGui
