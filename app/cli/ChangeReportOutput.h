#pragma once
// The change report of an update by changes, as text and as JSON.

#include "ChangeReport.h"

#include <QJsonObject>

namespace QuorvaneCli {

// Counts and sizes on one line, then one line per change.
QString changeReportText(const QuorvaneCataloguing::ChangeReport& report);
QJsonObject changeReportJson(const QuorvaneCataloguing::ChangeReport& report);

} // namespace QuorvaneCli
