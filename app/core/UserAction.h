#pragma once
// One action of the user: what one event of a thread's event loop starts (a
// click, a key, a timer), together with the catalogue jobs it posts and the
// jobs that their results post in turn. The desktop program tells the user
// of the first failure of an action and not of the ones that follow from
// it: a catalogue server that has gone away fails every job of a Refresh
// the same way, and the Refresh gives one notice.
//
// Jobs carry the action that posted them (CatalogueWorker); while a job
// runs on its worker, and while its result is delivered, its action is the
// current one of that thread.

#include <QtGlobal>

namespace QuorvaneApp::UserAction {

// The action of what runs now on this thread: a job's (see Scope), else
// the action of the event being handled, begun by the first call in it and
// ended when the thread's event loop takes its next event. 0 on a thread
// without an event loop outside a job (each call is then an action of its own).
quint64 current();
// Whether what runs now on this thread is a job's work or its callback (a Scope lives).
bool inJob();

// Makes `action` the current one of this thread for the scope's life
// (a job run, a job's result delivered). Scopes nest.
class Scope {
public:
    explicit Scope(quint64 action);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    quint64 m_outer;
};

// While one lives, the current event's action does not end (the thread's
// loop runs inside it, for a box that tells the user of a failure, but
// that is no new event of the user's).
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

} // namespace QuorvaneApp::UserAction
