/*
 * Loads the settings record once, puts the running version into it, and writes it back on request;
 * applyJunkCleanUp decides when the periodic clean-up is due.
 */
#include "AppSettings.h"

#include "foundation/Impostazioni.h"

namespace QuorvaneApp {

using namespace QuorvaneSDK;

AppSettings::AppSettings(const QString& programVersion) {
    Impostazioni store;
    m_values = store.get_Values(true);
    m_values.VersioneQuorvane = programVersion;
    store.set_Values(m_values, false);
}

bool AppSettings::save() {
    return Impostazioni().set_Values(m_values, true);
}

bool applyJunkCleanUp(SetUp& values, const Date& now, const std::function<void()>& clean) {
    if (values.CleanJunk.isNull()) {
        // On the first call only today's date is stored, without its time, so the first clean-up
        // comes after a full period.
        values.CleanJunk = Date::fromDate(now.date());
        return false;
    }
    // A gap of exactly 60 days still returns false; 60.5 days runs the clean.
    if (now.toDouble() - values.CleanJunk.toDouble() <= kJunkCleanUpDays)
        return false;
    values.CleanJunk = now;
    if (clean)
        clean();
    return true;
}

} // namespace QuorvaneApp
