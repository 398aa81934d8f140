#pragma once
// What the SDK shows the user in the desktop program: pop-up notices in the
// corner of the main window, questions as Yes/No boxes, the clipboard and
// the web browser. The program installs one at start
// (QuorvaneSDK::installPresenter) and removes it before it ends.
//
// Both the SDK's listener and the program's report every error; the second
// report of the same error asks no second question: one box per error. The
// same holds for one action of the user: a catalogue server that has gone
// away fails every statement of a click the same way, and the click gives
// one box. The error is asked again once the program has waited for the
// user (its event loop went idle) after the box.
//
// Workers (searches, scans) report too: every call made off the GUI thread
// is carried to the GUI thread, notices without waiting, questions waiting
// for the answer, so widgets are only ever touched where they live. A
// worker whose thread is asked to stop (QThread::requestInterruption) while
// it waits for an answer stops waiting and takes No.

#include "common/NoticeStack.h"
#include "foundation/Presenter.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace QuorvaneGui {

class GuiPresenter : public QuorvaneSDK::Presenter {
public:
    GuiPresenter();
    ~GuiPresenter() override;

    // The window whose corner shows notices and which owns the boxes.
    void setMainWindow(QWidget* window);
    NoticeStack& notices() { return m_notices; }

    bool askYesNo(const QString& title, const QString& text) override;
    void showPopUp(const QString& text, int displayMs, QuorvaneSDK::MessageType kind,
                   const QString& soundFile, bool bold) override;
    void setClipboardText(const QString& text) override;
    void openUrl(const QString& url) override;
    void playSound(const QString& soundFile) override;

    // How a question box is answered: by default a modal QMessageBox. Tests
    // replace it to answer without a person.
    using Asker = std::function<bool(QWidget* parent, const QString& title, const QString& text)>;
    void setAsker(Asker asker);

    // How many error questions were not asked because they repeated the
    // one just answered.
    int repeatedErrorsSkipped() const { return m_skipped; }

private:
    bool onGuiThread() const;
    bool askOnGuiThread(const QString& title, const QString& text);
    bool isRepeatOfLastError(const QString& key) const;
    // Forgets the last error the next time the program waits for the user.
    void forgetErrorWhenIdle();

    // Lives on the GUI thread: the target of calls carried there; calls
    // still queued when the presenter goes are dropped with it.
    QObject m_guiContext;
    NoticeStack m_notices;
    QPointer<QWidget> m_window;
    Asker m_asker;
    QString m_lastErrorKey;
    bool m_errorBoxOpen = false;
    bool m_watchingIdle = false;
    int m_skipped = 0;
};

// The lines of an error report that name the error itself (procedure,
// source, number, description, additional information): equal for the
// SDK's report and the program's report of one error.
QString errorReportKey(const QString& reportText);

} // namespace QuorvaneGui
