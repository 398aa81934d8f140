#pragma once
// One pop-up notice: the icon of its kind beside the text, in a small frame
// that closes itself after its time (or at a click on it). It never takes
// the focus and never blocks the window under it.

#include "foundation/Enums.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QTimer>

class QLabel;

namespace QuorvaneGui {

class PopUpNotice : public QFrame {
    Q_OBJECT
public:
    PopUpNotice(const QString& text, int displayMs, QuorvaneSDK::MessageType kind, bool bold,
                QWidget* parent);

    QString text() const;
    QuorvaneSDK::MessageType kind() const { return m_kind; }
    int displayMs() const { return m_displayMs; }
    // Shows the notice for its whole time again (a repeat of the same notice).
    void restart();
    qint64 shownForMs() const { return m_age.elapsed(); }

signals:
    void closed(PopUpNotice* notice);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QuorvaneSDK::MessageType m_kind;
    int m_displayMs;
    QLabel* m_text;
    QTimer m_timer;
    QElapsedTimer m_age;
};

} // namespace QuorvaneGui
