#pragma once
// The scan job's values as Qt meta-types, for queued signals.

#include "ScanJob.h"

#include <QMetaType>

Q_DECLARE_METATYPE(QuorvaneApp::ScanProgressInfo)
Q_DECLARE_METATYPE(QuorvaneApp::ScanOutcome)
Q_DECLARE_METATYPE(QuorvaneCataloguing::ChangeReport)
