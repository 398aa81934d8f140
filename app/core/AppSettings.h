#pragma once
// The program's settings record: read from Quorvane.ini once at start into
// one record in memory, changed there by the windows, written back at exit.

#include "foundation/Records.h"

#include <functional>

namespace QuorvaneApp {

class AppSettings {
public:
    // Reads Quorvane.ini afresh, puts programVersion into VersioneQuorvane
    // and makes the record the SDK's shared one (memory only), so that
    // error reports carry the program's version.
    explicit AppSettings(const QString& programVersion);

    QuorvaneSDK::SetUp& values() { return m_values; }
    const QuorvaneSDK::SetUp& values() const { return m_values; }

    // Writes the record to Quorvane.ini; false when the file could not be
    // written.
    bool save();

private:
    QuorvaneSDK::SetUp m_values;
};

// The periodic clean-up of rows left without a name: when CleanJunk is
// zero it becomes today and nothing is cleaned; when more than 60 days
// have passed since it, it becomes `now` and `clean` runs. True when
// `clean` ran.
bool applyJunkCleanUp(QuorvaneSDK::SetUp& values, const QuorvaneSDK::Date& now,
                      const std::function<void()>& clean);

inline constexpr double kJunkCleanUpDays = 60;

} // namespace QuorvaneApp
