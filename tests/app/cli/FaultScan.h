#pragma once
// What the tests of database faults during a scan share: a tree that keeps
// the scan busy for a while, the switches of a full run, and a way to catch
// the run right after it committed its first rows.

#include "CliFixture.h"

namespace QuorvaneTest {

// The small tree of ScanTree.h (archive, MP3, texts) and `files` plain
// files in ten folders below bulk/, written through plain system calls.
void writeLongTree(const QString& root, int files);

class FaultScanTest : public CliTest {
protected:
    FaultScanTest() { m_seed = false; }
    void SetUp() override;

    // scan of the tree with every analysis on.
    QStringList scanArgs(const QString& label) const;
    QStringList appendArgs(qint32 media) const;
    // Files rows (virtual folder rows included) the catalogue shows another
    // connection now; -1 when it cannot tell (an SQLite writer is committing).
    qint64 committedRows();
    // Waits until the run has committed rows, then freezes it (SIGSTOP)
    // and returns what it had committed; -1 when the run ended first.
    qint64 freezeAfterFirstCommit(CliProcess& run);
    qint32 mediumNamed(const QString& label);
    // The rows (of mediumRows) that a clean scan's rows do not hold.
    static QStringList rowsOutside(const QStringList& rows, const QStringList& clean);

    QString m_root;
    static constexpr int kBulkFiles = 3000;
    // Enough for a scan on SQLite with every analysis to go on for a second
    // or more after its first commit (a fast run of 3,000 files may end
    // before it): for tests that catch a run in the middle.
    static constexpr int kLongBulkFiles = 15000;
    int m_bulkFiles = kBulkFiles; // the tree SetUp writes
};

} // namespace QuorvaneTest
