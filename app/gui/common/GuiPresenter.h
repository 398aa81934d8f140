#pragma once
// What the SDK shows the user in the desktop program: pop-up notices in the
// corner of the main window, questions as Yes/No boxes, the clipboard and
// the web browser. The program installs one at start
// (QuorvaneSDK::installPresenter) and removes it before it ends.
//
// One error notice per action of the user (QuorvaneApp::UserAction: one
// event, the catalogue jobs it posts and those their results post): the
// first error report of an action is shown; the reports that follow in
// the same action, and the warnings its jobs' callbacks give after it, are
// not. A catalogue server that has gone away fails every job of a Refresh
// the same way, and the Refresh gives one box.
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
                   const QString& soundFile, bool bold) final;
    void setClipboardText(const QString& text) override;
    void openUrl(const QString& url) override;
    void playSound(const QString& soundFile) override;

    // How a question box is answered: by default a modal QMessageBox. Tests
    // replace it to answer without a person.
    using Asker = std::function<bool(QWidget* parent, const QString& title, const QString& text)>;
    void setAsker(Asker asker);

    // How many error boxes and warnings were not shown because their
    // action had told the user already.
    int noticesSkipped() const { return m_skipped; }

protected:
    // Shows a notice that passed the one-per-action rule (on the GUI thread).
    virtual void presentPopUp(const QString& text, int displayMs, QuorvaneSDK::MessageType kind,
                              const QString& soundFile, bool bold);

private:
    bool onGuiThread() const;
    bool askOnGuiThread(const QString& title, const QString& text, quint64 action);
    void popUpOnGuiThread(const QString& text, int displayMs, QuorvaneSDK::MessageType kind,
                          const QString& soundFile, bool bold, quint64 action);
    // True the first time an action tells the user of a failure (0: no
    // action, always true); false for the ones that follow.
    bool firstNoticeOf(quint64 action);

    // Lives on the GUI thread: the target of calls carried there; calls
    // still queued when the presenter goes are dropped with it.
    QObject m_guiContext;
    NoticeStack m_notices;
    QPointer<QWidget> m_window;
    Asker m_asker;
    QList<quint64> m_toldActions; // the newest last, a few hundred at most
    int m_skipped = 0;
};

} // namespace QuorvaneGui
