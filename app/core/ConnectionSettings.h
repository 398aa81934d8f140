#pragma once
// The app's name of the SDK's connection value (foundation/ConnectionParameters.h).

#include "foundation/ConnectionParameters.h"

namespace QuorvaneApp {

using ConnectionSettings = QuorvaneSDK::ConnectionParameters;
using QuorvaneSDK::DatabaseEngine;

} // namespace QuorvaneApp
