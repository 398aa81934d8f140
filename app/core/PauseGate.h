#pragma once
// Holds a worker at a point of its choosing while another thread asks the
// user something about it: close() before the question, open() after it.
// A worker that passes through a closed gate waits there until it opens or
// the stop flag is set (a flag a signal handler may set, which cannot wake a
// waiting thread: the wait looks at it every few milliseconds).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace QuorvaneApp {

class PauseGate {
public:
    void close() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    void open() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = false;
        }
        m_opened.notify_all();
    }
    bool isClosed() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_closed;
    }
    // Returns at once when open; otherwise when opened or stop is set.
    void passThrough(const std::atomic<bool>& stop) {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (m_closed && !stop.load())
            m_opened.wait_for(lock, std::chrono::milliseconds(20));
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_closed = false;
};

} // namespace QuorvaneApp
