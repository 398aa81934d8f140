#pragma once
// Updates by changes against full scans: each run catalogues the tree in a
// fresh SQLite home (not timed), then times `scan --update ID --changes`.
// The changed run first changes 1% of the files, adds 1%, removes 1% and
// moves 1% (the tree is put back afterwards) and checks that the updated
// medium holds the rows a clean scan of the changed tree writes.

#include <QString>
#include <QStringList>

namespace QuorvaneBench {

struct UpdateRun {
    double seconds = 0; // median of the timed updates
    long files = 0;     // files the update looked at
    long peakKb = 0;
    QString failure;
    QString rows; // changed run: how the rows compare with a clean scan's
};

UpdateRun unchangedUpdate(const QString& cli, const QString& data, const QString& tree,
                          const QStringList& switches, int runs);
UpdateRun changedUpdate(const QString& cli, const QString& data, const QString& tree,
                        const QStringList& switches, int runs);

} // namespace QuorvaneBench
