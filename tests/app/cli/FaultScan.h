#pragma once
// What the tests of database faults during a scan share: a tree that keeps
// the scan busy for a while, the switches of a full run, and a way to catch
// the run right after it committed its first rows.

#include "CliFixture.h"

namespace QuorvaneTest {

// The small tree of ScanTree.h (archive, MP3, texts), `files` plain files
// in ten folders below bulk/, written through plain system calls, and
// kSlowFiles long texts below slow/ that keep the run busy at its end.
constexpr int kSlowFiles = 3;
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
};

} // namespace QuorvaneTest
