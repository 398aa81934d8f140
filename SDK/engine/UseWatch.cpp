/*
 * Installs the watch by moving it into the database's private state.
 */
#include "engine/UseWatch.h"

#include "engine/DatabaseImpl.h"

namespace QuorvaneSDK {

void setUseWatch(Database& database, std::function<void()> watch) {
    DatabaseInternals::impl(database).useWatch = std::move(watch);
}

} // namespace QuorvaneSDK
