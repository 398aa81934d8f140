#pragma once
// While it lives, remembers the description of the last error the SDK
// reported on the thread that created it (and the text of the last message
// above Normal priority, such as "Database non trovato: ..."). Reports made
// on other threads (a scan on a worker thread) are not taken for this
// thread's reason.

#include <QMetaObject>
#include <QString>

class QThread;

namespace QuorvaneApp {

class SdkErrorWatch {
public:
    SdkErrorWatch();
    ~SdkErrorWatch();
    SdkErrorWatch(const SdkErrorWatch&) = delete;
    SdkErrorWatch& operator=(const SdkErrorWatch&) = delete;

    // The last reason, simplified to one line ("" when none).
    QString reason() const { return m_reason; }
    void clear() { m_reason.clear(); }
    // "what: reason", or just "what" when the SDK gave none.
    QString withReason(const QString& what) const;

private:
    QThread* m_thread;
    QString m_reason;
    QMetaObject::Connection m_errors;
    QMetaObject::Connection m_messages;
};

} // namespace QuorvaneApp
