#pragma once
// A user's way through the program as a list of steps. Each step waits
// until what the user would look for is on the screen (polled, never a
// fixed pause), then acts. The act runs from a zero timer of its own, so an
// act that opens a modal window (which runs its own event loop) does not
// stop the later steps from being checked and run inside that loop.
//
// Every step that passes is written to the log; the first that does not
// come within its time writes why, a picture of the screen, and ends the
// program at once with status 3 (a journey that stalls ends with status 4).

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace EndToEnd {

class Journey : public QObject {
    Q_OBJECT

public:
    // ready: true when the step may act; otherwise it says what is missing.
    using Ready = std::function<bool(QString& missing)>;
    using Act = std::function<void()>;

    // log: the file the steps are written to; screenshot: the picture taken
    // on failure; limitMs: the whole journey's time.
    Journey(const QString& log, const QString& screenshot, int limitMs);

    void step(const QString& name, Ready ready, Act act = {}, int timeoutMs = kStepTimeoutMs);
    void start();
    void note(const QString& text);
    // Ends the program now: the journey cannot go on.
    [[noreturn]] void fail(const QString& text, int status = 3);

    static constexpr int kStepTimeoutMs = 90000;

private:
    void poll();

    struct Step {
        QString name;
        Ready ready;
        Act act;
        int timeoutMs;
    };

    QList<Step> m_steps;
    int m_next = 0;
    bool m_acting = false;
    QString m_missing;
    QFile m_log;
    QString m_screenshot;
    QTimer m_poll;
    QTimer m_limit;
    QElapsedTimer m_clock;
    QElapsedTimer m_stepClock;
};

} // namespace EndToEnd
