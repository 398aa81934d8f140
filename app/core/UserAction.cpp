#include "UserAction.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <atomic>

namespace QuorvaneApp::UserAction {
namespace {

std::atomic<quint64> s_last{0};
thread_local quint64 t_scoped = 0; // the job's action (Scope)
thread_local quint64 t_event = 0;  // the action of the event being handled
thread_local int t_holds = 0;
thread_local bool t_endDue = false; // the event was over while a Hold lived

quint64 next() {
    return ++s_last;
}

// Ends the event's action when the loop takes its next event.
void endAtNextEvent() {
    QTimer::singleShot(0, [] {
        if (t_holds > 0)
            t_endDue = true;
        else
            t_event = 0;
    });
}

} // namespace

quint64 current() {
    if (t_scoped != 0)
        return t_scoped;
    if (t_event != 0)
        return t_event;
    if (!QCoreApplication::instance() ||
        !QAbstractEventDispatcher::instance(QThread::currentThread()))
        return 0;
    t_event = next();
    endAtNextEvent();
    return t_event;
}

bool inJob() {
    return t_scoped != 0;
}

Scope::Scope(quint64 action) : m_outer(t_scoped) {
    t_scoped = action;
}

Scope::~Scope() {
    t_scoped = m_outer;
}

Hold::Hold() {
    ++t_holds;
}

Hold::~Hold() {
    if (--t_holds == 0 && t_endDue) {
        t_endDue = false;
        endAtNextEvent();
    }
}

} // namespace QuorvaneApp::UserAction
