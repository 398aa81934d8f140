/*
 * Runs the steps one at a time from a 40 ms poll timer. On each tick the current step's ready
 * check is asked; once it passes, the step is logged and its act runs from a zero-delay timer. A
 * separate single-shot timer ends the program with status 4 if the whole list is not done in time.
 * Steps must be added with step() before start(). Every failure goes through fail(), which logs
 * the reason, saves the screen and exits at once.
 */
#include "Journey.h"

#include "Ui.h"

#include <cstdio>
#include <unistd.h>

namespace EndToEnd {

Journey::Journey(const QString& log, const QString& screenshot, int limitMs)
    : m_log(log), m_screenshot(screenshot) {
    // Unbuffered append, so each line is already in the file when fail() calls _exit.
    m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    m_poll.setInterval(40);
    connect(&m_poll, &QTimer::timeout, this, &Journey::poll);
    m_limit.setSingleShot(true);
    m_limit.setInterval(limitMs);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        // The message names the step still waited on and its last missing text; "(end)" covers a
        // limit that fires after the last step has started acting.
        fail(QStringLiteral("the journey took longer than %1 s, waiting at step %2 for %3")
                 .arg(m_limit.interval() / 1000)
                 .arg(m_next < m_steps.size() ? m_steps[m_next].name : QStringLiteral("(end)"))
                 .arg(m_missing),
             4);
    });
}

void Journey::step(const QString& name, Ready ready, Act act, int timeoutMs) {
    m_steps.append({name, std::move(ready), std::move(act), timeoutMs});
}

void Journey::start() {
    m_clock.start();
    m_stepClock.start();
    note(QStringLiteral("journey of %1 steps starts").arg(m_steps.size()));
    m_poll.start();
    m_limit.start();
}

void Journey::note(const QString& text) {
    const QByteArray line =
        QStringLiteral("[%1 ms] %2\n").arg(m_clock.elapsed(), 6).arg(text).toUtf8();
    m_log.write(line);
    std::fputs(line.constData(), stderr);
}

void Journey::fail(const QString& text, int status) {
    note(QStringLiteral("FAIL %1").arg(text));
    if (!m_screenshot.isEmpty() && saveScreen(m_screenshot))
        note(QStringLiteral("screen saved to %1").arg(m_screenshot));
    m_log.close();
    std::fflush(stderr);
    // Nothing of the program may run on: no settings written, no question asked.
    ::_exit(status);
}

void Journey::poll() {
    if (m_acting)
        return;
    if (m_next >= m_steps.size()) {
        m_poll.stop();
        m_limit.stop();
        return;
    }
    const Step& current = m_steps[m_next];
    // Cleared on every tick, so the failure message reflects only the latest check.
    m_missing.clear();
    if (!current.ready(m_missing)) {
        // The step clock restarts when the previous act runs, so for the default 90000 ms the step
        // fails "within 90 s" of that act, not of start().
        if (m_stepClock.elapsed() > current.timeoutMs)
            fail(QStringLiteral("step \"%1\" did not come within %2 s: %3")
                     .arg(current.name)
                     .arg(current.timeoutMs / 1000)
                     .arg(m_missing));
        return;
    }
    note(QStringLiteral("ok %1 (%2 ms)").arg(current.name).arg(m_stepClock.elapsed()));
    // Blocks further ticks until the zero timer fires, so the same step is neither logged nor
    // acted on twice.
    m_acting = true;
    const Act act = current.act;
    // The act starts afresh from the event loop: if it opens a modal window,
    // the later steps are polled inside that window's loop.
    QTimer::singleShot(0, this, [this, act] {
        // The index moves on before the act runs: if the act opens a modal loop, ticks inside it
        // already check the next step.
        ++m_next;
        m_acting = false;
        m_stepClock.restart();
        if (act)
            act();
    });
}

} // namespace EndToEnd
