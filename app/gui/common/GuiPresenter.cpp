#include "common/GuiPresenter.h"

#include "common/WindowStyle.h"

#include "UserAction.h"
#include "foundation/ErrorReport.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QSemaphore>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <memory>

namespace QuorvaneGui {

namespace {

const QString kErrorTitle = QStringLiteral("Errore: consigliato il collegamento con il forum");

// A question a worker waits on; shared, as the worker may stop waiting.
struct PendingAnswer {
    QSemaphore answered;
    std::atomic<bool> abandoned{false};
    bool yes = false;
};

} // namespace

GuiPresenter::GuiPresenter() {
    m_asker = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No,
                        parent);
        box.setObjectName(QStringLiteral("ErrorReportBox"));
        box.setDefaultButton(QMessageBox::No);
        applyWindowStyle(&box);
        return box.exec() == QMessageBox::Yes;
    };
}

GuiPresenter::~GuiPresenter() {
    if (QuorvaneSDK::presenter() == this)
        QuorvaneSDK::installPresenter(nullptr);
}

void GuiPresenter::setMainWindow(QWidget* window) {
    m_window = window;
    m_notices.setHost(window);
}

void GuiPresenter::setAsker(Asker asker) {
    if (asker)
        m_asker = std::move(asker);
}

bool GuiPresenter::firstNoticeOf(quint64 action) {
    if (action == 0)
        return true;
    if (m_toldActions.contains(action))
        return false;
    m_toldActions.append(action);
    // Actions end; the ones of long ago will not report again.
    if (m_toldActions.size() > 256)
        m_toldActions.remove(0, 128);
    return true;
}

bool GuiPresenter::onGuiThread() const {
    return QThread::currentThread() == m_guiContext.thread();
}

bool GuiPresenter::askYesNo(const QString& title, const QString& text) {
    // Whose report it is, taken on the thread that reports.
    const quint64 action = QuorvaneApp::UserAction::current();
    if (onGuiThread())
        return askOnGuiThread(title, text, action);
    // The worker waits for the answer; without an application to run the
    // GUI thread's loop nobody could answer, so the question is declined.
    if (!QCoreApplication::instance())
        return false;
    auto pending = std::make_shared<PendingAnswer>();
    QMetaObject::invokeMethod(
        &m_guiContext,
        [this, pending, title, text, action] {
            if (!pending->abandoned)
                pending->yes = askOnGuiThread(title, text, action);
            pending->answered.release();
        },
        Qt::QueuedConnection);
    // A window that ends its worker waits for the thread while the question
    // waits for the window: a worker asked to stop gives up and answers No.
    while (!pending->answered.tryAcquire(1, 50)) {
        if (QThread::currentThread()->isInterruptionRequested()) {
            pending->abandoned = true;
            return false;
        }
    }
    return pending->yes;
}

bool GuiPresenter::askOnGuiThread(const QString& title, const QString& text, quint64 action) {
    if (title == kErrorTitle && !firstNoticeOf(action)) {
        ++m_skipped;
        return false;
    }
    // The box runs the loop while it is open: no new action of the user.
    const QuorvaneApp::UserAction::Hold hold;
    QWidget* parent = m_window ? m_window.data() : QApplication::activeWindow();
    return m_asker(parent, title, text);
}

void GuiPresenter::showPopUp(const QString& text, int displayMs, QuorvaneSDK::MessageType kind,
                             const QString& soundFile, bool bold) {
    // A job's warnings count as its action's notices; a warning of the
    // window's own (no job) is always shown.
    const quint64 action =
        QuorvaneApp::UserAction::inJob() ? QuorvaneApp::UserAction::current() : 0;
    if (!onGuiThread()) {
        QMetaObject::invokeMethod(
            &m_guiContext,
            [this, text, displayMs, kind, soundFile, bold, action] {
                popUpOnGuiThread(text, displayMs, kind, soundFile, bold, action);
            },
            Qt::QueuedConnection);
        return;
    }
    popUpOnGuiThread(text, displayMs, kind, soundFile, bold, action);
}

void GuiPresenter::popUpOnGuiThread(const QString& text, int displayMs,
                                    QuorvaneSDK::MessageType kind, const QString& soundFile,
                                    bool bold, quint64 action) {
    const bool failure =
        kind == QuorvaneSDK::MessageType::Warning || kind == QuorvaneSDK::MessageType::Error;
    if (failure && !firstNoticeOf(action)) {
        ++m_skipped;
        return;
    }
    presentPopUp(text, displayMs, kind, soundFile, bold);
}

void GuiPresenter::presentPopUp(const QString& text, int displayMs, QuorvaneSDK::MessageType kind,
                                const QString& soundFile, bool bold) {
    m_notices.show(text, displayMs, kind, bold);
    playSound(soundFile);
}

void GuiPresenter::setClipboardText(const QString& text) {
    if (!onGuiThread()) {
        QMetaObject::invokeMethod(
            &m_guiContext, [this, text] { setClipboardText(text); }, Qt::QueuedConnection);
        return;
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void GuiPresenter::openUrl(const QString& url) {
    if (!onGuiThread()) {
        QMetaObject::invokeMethod(
            &m_guiContext, [this, url] { openUrl(url); }, Qt::QueuedConnection);
        return;
    }
    QDesktopServices::openUrl(QUrl(url));
}

// No sound ships with the program and the build has no audio library:
// a sound file the user placed is answered with the desktop's bell.
void GuiPresenter::playSound(const QString& soundFile) {
    if (!onGuiThread()) {
        QMetaObject::invokeMethod(
            &m_guiContext, [this, soundFile] { playSound(soundFile); }, Qt::QueuedConnection);
        return;
    }
    if (!soundFile.isEmpty() && QFileInfo::exists(soundFile))
        QApplication::beep();
}

} // namespace QuorvaneGui
