#include "common/GuiPresenter.h"

#include "common/WindowStyle.h"
#include "foundation/ErrorReport.h"

#include <QAbstractEventDispatcher>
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

QString errorReportKey(const QString& reportText) {
    static const QStringList prefixes = {
        QStringLiteral("Procedure: "), QStringLiteral("Error.Source: "),
        QStringLiteral("Error.Number: "), QStringLiteral("Error.Description: "),
        QStringLiteral("AdditionalInformation: ")};
    QStringList key;
    for (const QString& line : reportText.split(QStringLiteral("\r\n"))) {
        for (const QString& prefix : prefixes) {
            if (line.startsWith(prefix)) {
                key << line;
                break;
            }
        }
    }
    return key.join(u'\n');
}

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

bool GuiPresenter::isRepeatOfLastError(const QString& key) const {
    return !key.isEmpty() && key == m_lastErrorKey;
}

void GuiPresenter::forgetErrorWhenIdle() {
    if (m_watchingIdle)
        return;
    QAbstractEventDispatcher* dispatcher =
        QAbstractEventDispatcher::instance(m_guiContext.thread());
    if (!dispatcher) {
        m_lastErrorKey.clear(); // no event loop: no action to tell apart
        return;
    }
    m_watchingIdle = true;
    // The statements of one action let pending events run without waiting;
    // only when the action is over does the loop wait for the user. The box
    // itself waits too, while it is open: that is not the end of the action.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &m_guiContext, [this] {
        if (!m_errorBoxOpen)
            m_lastErrorKey.clear();
    });
}

bool GuiPresenter::onGuiThread() const {
    return QThread::currentThread() == m_guiContext.thread();
}

bool GuiPresenter::askYesNo(const QString& title, const QString& text) {
    if (onGuiThread())
        return askOnGuiThread(title, text);
    // The worker waits for the answer; without an application to run the
    // GUI thread's loop nobody could answer, so the question is declined.
    if (!QCoreApplication::instance())
        return false;
    auto pending = std::make_shared<PendingAnswer>();
    QMetaObject::invokeMethod(
        &m_guiContext,
        [this, pending, title, text] {
            if (!pending->abandoned)
                pending->yes = askOnGuiThread(title, text);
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

bool GuiPresenter::askOnGuiThread(const QString& title, const QString& text) {
    QString key;
    if (title == kErrorTitle) {
        key = errorReportKey(text);
        if (isRepeatOfLastError(key)) {
            ++m_skipped;
            return false;
        }
        m_lastErrorKey = key;
        m_errorBoxOpen = true;
    }
    QWidget* parent = m_window ? m_window.data() : QApplication::activeWindow();
    const bool yes = m_asker(parent, title, text);
    if (!key.isEmpty()) {
        m_errorBoxOpen = false;
        forgetErrorWhenIdle();
    }
    return yes;
}

void GuiPresenter::showPopUp(const QString& text, int displayMs, QuorvaneSDK::MessageType kind,
                             const QString& soundFile, bool bold) {
    if (!onGuiThread()) {
        QMetaObject::invokeMethod(
            &m_guiContext,
            [this, text, displayMs, kind, soundFile, bold] {
                showPopUp(text, displayMs, kind, soundFile, bold);
            },
            Qt::QueuedConnection);
        return;
    }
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
