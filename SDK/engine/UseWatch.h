#pragma once
// A watch on a Database's connection: called at each use of it, before a
// statement, a prepared statement, a batch or appended rows go to it. Tests
// install one to prove that a thread runs no statement (the window's
// thread, while a job runs on the worker's connection).

#include <functional>

namespace QuorvaneSDK {

class Database;

// An empty watch removes the one installed.
void setUseWatch(Database& database, std::function<void()> watch);

} // namespace QuorvaneSDK
