/*
 * Subscribes in the constructor to the shared Messages error and message signals and keeps the
 * latest report, simplified, in m_reason, so that withReason can add it to a failure text. The
 * destructor removes both connections, so the lambdas, which capture this, do not run once the
 * watch is gone.
 */
#include "SdkErrorWatch.h"

#include "foundation/Messages.h"

#include <QThread>

namespace QuorvaneApp {

using namespace QuorvaneSDK;

SdkErrorWatch::SdkErrorWatch() : m_thread(QThread::currentThread()) {
    // Connections without a context object run on the emitting thread; the
    // thread test keeps other threads' reports out (and m_reason unshared).
    m_errors = QObject::connect(&Messages::shared(), &Messages::Errors,
                                [this, owner = m_thread](ErrorObject& error, const QString&,
                                                         const QString&, const QString&, bool,
                                                         const QString&) {
                                    if (QThread::currentThread() == owner)
                                        m_reason = error.Description.simplified();
                                });
    m_messages = QObject::connect(
        &Messages::shared(), &Messages::Message,
        [this, owner = m_thread](const QString& text, MessageType priority) {
            // Normal messages are ignored. Any other priority overwrites an earlier error
            // description, so the latest report wins whichever signal it came from.
            if (priority != MessageType::Normal && QThread::currentThread() == owner)
                m_reason = text.simplified();
        });
}

SdkErrorWatch::~SdkErrorWatch() {
    QObject::disconnect(m_errors);
    QObject::disconnect(m_messages);
}

QString SdkErrorWatch::withReason(const QString& what) const {
    // With an empty reason the text is returned unchanged; otherwise it gets ": " and the reason
    // appended, so "Open failed" with reason "x" becomes "Open failed: x".
    return m_reason.isEmpty() ? what : what + QStringLiteral(": ") + m_reason;
}

} // namespace QuorvaneApp
