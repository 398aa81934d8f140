#include "foundation/Startup.h"

#include "engine/Database.h"
#include "foundation/FirstStart.h"
#include "foundation/SDKMessages.h"

#include <atomic>

namespace QuorvaneSDK {
namespace {
// Atomic: the first objects may be made on two threads at once.
std::atomic<bool> g_started{false};
} // namespace

bool sdkStarted() {
    return g_started;
}

void ensureSdkStarted() {
    // Set first: creating the current database below re-enters from its
    // constructor.
    if (g_started.exchange(true))
        return;
    try {
        SDKMessages::sdkListener();
        applyStoredConnectionSettings(Database::current());
        createDefaultCatalogueIfMissing(Database::current());
    } catch (...) {
        // Start-up failures leave the creation defaults in place.
    }
}

} // namespace QuorvaneSDK
