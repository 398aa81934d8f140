/*
 * Keeps a mutex-guarded error stack plus a thread-local pending error. Code calls setPendingError
 * or setPendingException where a fault happens, and set_CurrentError then moves that record onto a
 * stack, stamped with the time. Storage is split into a fixed prefix of the oldest entries and a
 * bounded deque of the newest, so memory stays capped while both ends can still be listed. Public
 * members take m_mutex; the private helpers assume it is already held.
 */
#include "foundation/Errors.h"

#include <cerrno>
#include <new>

namespace QuorvaneSDK {
namespace {

// There is one slot per thread, so a worker's error is never captured by another thread's
// set_CurrentError.
struct Pending {
    bool set = false;
    ErrorObject error;
};

Pending& pending() {
    thread_local Pending value;
    return value;
}

} // namespace

Errors& Errors::shared() {
    static Errors instance;
    return instance;
}

ErrorObject Errors::get_LastError() const {
    const std::lock_guard lock(m_mutex);
    if (!m_newest.empty())
        return m_newest.back();
    if (!m_first.isEmpty())
        return m_first.back();
    return ErrorObject();
}

QString Errors::get_Stack(qint16 Last) const {
    const std::lock_guard lock(m_mutex);
    // A negative Last counts as 0 and yields an empty string, and a Last above the held count is
    // cut down to it. Example: with 5 held and Last 3, the lines are "(1)" for at(2), "(2)" for
    // at(1) and "(3)" for at(0).
    const qsizetype k = std::min<qsizetype>(held(), std::max<qint16>(Last, 0));
    QStringList lines;
    for (qsizetype i = k - 1, j = 1; i >= 0; --i, ++j) {
        const ErrorObject& e = at(i);
        lines << QStringLiteral("(%1) %2 - %3 [%4]")
                     .arg(j)
                     .arg(e.Source, e.Description)
                     .arg(e.Number);
    }
    return lines.join(QStringLiteral("\r\n"));
}

ErrorObject Errors::set_CurrentError() {
    // The pending slot is read and cleared before the stack lock is taken; being thread-local, it
    // needs no lock.
    ErrorObject captured = pending().error;
    const bool wasSet = pending().set;
    clearPendingError();
    if (!wasSet)
        captured = ErrorObject();
    captured.OccuredOn = Date::now();
    captured.DBUsed.clear();
    const std::lock_guard lock(m_mutex);
    push(captured);
    return captured;
}

ErrorObject Errors::set_CustomError(ErrorObject& CustomError) {
    if (CustomError.OccuredOn.isNull())
        CustomError.OccuredOn = Date::now();
    const std::lock_guard lock(m_mutex);
    push(CustomError);
    return CustomError;
}

qsizetype Errors::count() const {
    const std::lock_guard lock(m_mutex);
    return held();
}

qsizetype Errors::held() const {
    return m_first.size() + static_cast<qsizetype>(m_newest.size());
}

qint64 Errors::totalPushed() const {
    const std::lock_guard lock(m_mutex);
    return m_total;
}

void Errors::clear() {
    const std::lock_guard lock(m_mutex);
    m_first.clear();
    m_newest.clear();
    m_total = 0;
}

void Errors::push(const ErrorObject& error) {
    ++m_total;
    // Example: after 11,500 pushes, m_first holds pushes 1 to 1000 and m_newest holds 1501 to
    // 11500, so held() is 11,000 and m_total is 11,500.
    if (m_first.size() < kKeepFirst) {
        m_first.append(error);
        return;
    }
    m_newest.push_back(error);
    while (static_cast<qsizetype>(m_newest.size()) > kKeepNewest)
        m_newest.pop_front();
}

const ErrorObject& Errors::at(qsizetype index) const {
    if (index < m_first.size())
        return m_first.at(index);
    // Indices past m_first continue into the deque, so index 0 is the oldest kept entry.
    return m_newest.at(static_cast<size_t>(index - m_first.size()));
}

void Errors::setPendingError(qint32 number, const QString& source, const QString& description,
                             const QString& helpFile, qint32 helpContext) {
    ErrorObject e;
    e.Number = number;
    e.Source = source;
    e.Description = description;
    e.HelpFile = helpFile;
    e.HelpContext = QString::number(helpContext);
    // errno is read at the moment the error is set, before later calls can change it.
    e.LastDllError = errno;
    pending().error = e;
    pending().set = true;
}

void Errors::setPendingException(const std::exception& error, const QString& source) {
    const bool outOfMemory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
    setPendingError(outOfMemory ? kOutOfMemory : kException, source,
                    QString::fromLocal8Bit(error.what()));
}

void Errors::clearPendingError() {
    pending().set = false;
    pending().error = ErrorObject();
}

bool Errors::hasPendingError() {
    return pending().set;
}

} // namespace QuorvaneSDK
