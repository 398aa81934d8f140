#pragma once
// The SDK records as JSON objects, with the field names the records use
// (the machine-readable form of both front ends: dates ISO, numbers plain).

#include "foundation/Records.h"

#include <QJsonObject>

namespace QuorvaneApp {

// "yyyy-MM-ddTHH:mm:ss" local time; "" for the null date.
QString dateText(const QuorvaneSDK::Date& date);
QJsonObject mediaJson(const QuorvaneSDK::Media& media, bool withStatistics);
QJsonObject fileJson(const QuorvaneSDK::FileQuorvane& file);
QJsonObject containedJson(const QuorvaneSDK::FileQuorvaneCompressed& entry);

} // namespace QuorvaneApp
