#pragma once
// Checksums, duplicates, verification and comparisons as the windows post
// them on the CatalogueWorker: each function runs inside a job, reports
// progress through its context and ends soon after a stop is asked of it.

#include "ChecksumJob.h"
#include "MediumComparison.h"
#include "VerifyJob.h"

#include "catalogue/CopyRow.h"

#include <QHash>
#include <QStringList>

namespace QuorvaneApp {

class JobContext;

struct ChecksumReport {
    ChecksumOutcome outcome;
    QStringList passedOver; // "path: why", the first kMaxProblems
    static constexpr int kMaxProblems = 1000;
};

// Progress of a checksum read or of a verification: done and total are
// bytes; the text is checksumProgressText's, a line break, and the file
// being read.
ChecksumReport computeChecksums(JobContext& job, qint32 IDMedia);
VerifyOutcome verifyMedium(JobContext& job, qint32 IDMedia);

// "1.2 GB of 3.4 GB, 4 of 10 files, 300 MB/s, 5 s left"
QString checksumProgressText(const ChecksumProgress& p);
// "1.2 GB" (decimal units, as the command line shows them)
QString readableBytes(double bytes);
// "42 s", "3 min 5 s", "2 h 10 min"; "?" for a negative time
QString readableDuration(double seconds);

// The media of the catalogue by key: their labels.
using MediaLabels = QHash<qint32, QString>;

struct DuplicatesReport {
    QList<QuorvaneSDK::DuplicateGroup> groups;
    MediaLabels labels;
    QString error; // not empty: the catalogue could not be read
};
DuplicatesReport findDuplicates(JobContext& job, const QuorvaneSDK::DuplicateFilter& filter);
// The labels of every medium, by label.
QList<QPair<qint32, QString>> mediaByLabel(JobContext& job);

struct ComparisonReport {
    Comparison comparison;
    QString nameA, nameB;
    QStringList unreadable; // folders of the folder side that could not be opened
    QString error;          // not empty: a side could not be read
};
// Medium a with medium b, or with a folder on disk (b = 0).
ComparisonReport compareSidesJob(JobContext& job, qint32 a, qint32 b, const QString& folder);

} // namespace QuorvaneApp
