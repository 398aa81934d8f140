#pragma once
// A bench's memory while it measures, sampled on a thread of its own.

#include <QByteArray>
#include <QFile>

#include <atomic>
#include <chrono>
#include <thread>

namespace QuorvaneBench {

// The process's private memory (RssAnon) and the pages of mapped files it
// holds (RssFile: the SQLite catalogue is read through a memory map, whose
// pages are the page cache's, not the program's), sampled every 5 ms on a
// thread of its own, with the step during which the private peak came.
class MemorySampler {
public:
    MemorySampler() : m_thread([this] { run(); }) {}
    ~MemorySampler() {
        m_stop = true;
        m_thread.join();
    }
    void step(const char* name) { m_step = name; }
    double peakAnonMb() const { return m_peakAnon / 1024.0; }
    double peakFileMb() const { return m_peakFile / 1024.0; }
    const char* peakStep() const { return m_peakStep; }

private:
    void run() {
        while (!m_stop) {
            QFile status(QStringLiteral("/proc/self/status"));
            if (status.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : status.readAll().split('\n')) {
                    const long kb = line.mid(8).trimmed().split(' ').first().toLong();
                    if (line.startsWith("RssAnon:") && kb > m_peakAnon) {
                        m_peakAnon = kb;
                        m_peakStep = m_step.load();
                    } else if (line.startsWith("RssFile:") && kb > m_peakFile) {
                        m_peakFile = kb;
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<const char*> m_step{"start"};
    std::atomic<long> m_peakAnon{0}, m_peakFile{0};
    std::atomic<const char*> m_peakStep{"start"};
    std::thread m_thread;
};

} // namespace QuorvaneBench
