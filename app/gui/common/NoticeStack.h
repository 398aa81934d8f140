#pragma once
// The pop-up notices of a window, stacked upwards from its bottom-right
// corner: a new notice goes on top of those still shown, and the others
// close up when one goes away. Without a window the notices are small
// top-level windows in the corner of the screen.

#include "foundation/Enums.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace QuorvaneGui {

class PopUpNotice;

class NoticeStack : public QObject {
    Q_OBJECT
public:
    explicit NoticeStack(QObject* parent = nullptr);
    ~NoticeStack() override;

    // The window whose corner holds the notices (nullptr: the screen's).
    void setHost(QWidget* host);
    QWidget* host() const { return m_host; }
    // The stack whose notices sit in host's corner (nullptr: none), so that
    // every notice of a window joins one stack.
    static NoticeStack* of(const QWidget* host);

    // Shows a notice. The same text of the same kind while it is still
    // shown is not stacked twice: the shown one starts its time again.
    PopUpNotice* show(const QString& text, int displayMs, QuorvaneSDK::MessageType kind,
                      bool bold = false);
    QList<PopUpNotice*> notices() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void forget(PopUpNotice* notice);

    QPointer<QWidget> m_host;
    QList<QPointer<PopUpNotice>> m_notices; // oldest first
};

} // namespace QuorvaneGui
