/*
 * Builds the three content windows of a medium. Each opener makes a JobReportWindow with its own
 * column headers and starts a job on the catalogue worker. It gives the window a callback that
 * turns the job's result into a summary text and a list of ReportRow for showReport. The helpers
 * in the anonymous namespace build those summaries and rows. Rows that stand for a catalogued file
 * carry a tag that the window hands back on a double click. Each opener then titles, shows and
 * raises the window, returns it, and the window deletes itself when closed.
 */
#include "duplicates/ContentReports.h"

#include "ContentJobs.h"

#include <QLocale>

namespace QuorvaneGui {

using namespace QuorvaneApp;
using QuorvaneSDK::CopyRow;

namespace {

// The tag of a report row is {IDMedia, FolderName, IDFile} of the catalogued copy. A row with no
// file id (IDFile 0 or less) gets an invalid QVariant, which the double click of JobReportWindow
// passes over.
QVariant fileTag(const CopyRow& row) {
    if (row.IDFile <= 0)
        return {};
    return QVariantList{row.IDMedia, row.FolderName, row.IDFile};
}

// Counts are written in the user's locale, so 1234567 takes the locale's digit grouping (1,234,567
// in English).
QString number(qint64 n) {
    return QLocale().toString(n);
}

// Titles the window and brings it to the front, also when it opened behind its parent, then
// returns it so each opener can end with it.
JobReportWindow* shown(JobReportWindow* window, const QString& title) {
    window->setWindowTitle(title);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Picks one of three texts: the outcome's message when the run failed or was not connected, a
// short notice when a stop came before anything was counted, or else what was read followed by the
// medium's checksum totals and any files passed over.
QString checksumSummary(const ChecksumReport& r, bool stopped) {
    const ChecksumOutcome& o = r.outcome;
    using Result = ChecksumOutcome::Result;
    // The outcome's message gets a capital and a full stop, so "cannot open" becomes "Cannot
    // open.". An empty message falls back to a fixed text.
    if (o.result == Result::NotConnected || o.result == Result::Failed)
        return o.message.isEmpty() ? QStringLiteral("The checksums cannot be read.")
                                   : o.message.left(1).toUpper() + o.message.mid(1) + '.';
    // Nothing was counted yet (no files in the last progress, none on the medium), so there is no
    // partial figure worth showing.
    if (stopped && o.last.filesTotal == 0 && o.counts.files == 0)
        return QStringLiteral("Stopped before anything was read. Compute checksums again to "
                              "start over.");
    QString text =
        QStringLiteral("%1 file(s) read (%2) in %3")
            .arg(number(o.filesRead), readableBytes(o.bytesRead), readableDuration(o.seconds));
    // Either the job's own stop flag or a Stopped result gives the resumable wording, since a
    // stopped run keeps what it has read.
    if (o.result == Result::Stopped || stopped)
        text = QStringLiteral("Stopped: ") + text +
               QStringLiteral(". Compute checksums again to go on where it stopped");
    text += QStringLiteral(".\n%1 of %2 file(s) of the medium have their checksum.")
                .arg(number(o.counts.withChecksum), number(o.counts.files));
    // This line appears only when some file was skipped; openChecksumWindow lists those files in
    // the window's table.
    if (o.passedOver > 0)
        text += QStringLiteral("\n%1 file(s) passed over (changed since the scan, missing or "
                               "unreadable): update the medium, then compute again.")
                    .arg(number(o.passedOver));
    return text;
}

// Like checksumSummary: an error text, or an optional stopped line, then the folder, then either
// the all-OK count or one count per state, and last how many files were read again and how many
// were checked by size and date only.
QString verifySummary(const VerifyOutcome& o, bool stopped) {
    using Result = VerifyOutcome::Result;
    using State = VerifyFinding::State;
    if (o.result == Result::NotConnected || o.result == Result::Failed)
        return o.message.isEmpty() ? QStringLiteral("The medium cannot be verified.")
                                   : o.message.left(1).toUpper() + o.message.mid(1) + '.';
    QString text = o.result == Result::Stopped || stopped
                       ? QStringLiteral("Stopped before the end: what was looked at so far.\n")
                       : QString();
    if (!o.folder.isEmpty())
        text += QStringLiteral("In %1: ").arg(o.folder);
    // Folders that could not be opened are added to the unreadable count, matching the extra rows
    // that verifyRows adds for them; 2 unreadable files and 1 such folder read "3 unreadable".
    text += o.allOk() ? QStringLiteral("All %1 file(s) are as catalogued").arg(number(o.ok))
                      : QStringLiteral("%1 OK, %2 changed, %3 silent corruption, %4 missing, "
                                       "%5 new, %6 unreadable")
                            .arg(number(o.ok), number(o.count(State::Changed)),
                                 number(o.count(State::Corrupted)), number(o.count(State::Missing)),
                                 number(o.count(State::New)),
                                 number(o.count(State::Unreadable) + o.unreadableFolders.size()));
    text +=
        QStringLiteral(" (content read again for %1, size and date only for %2; in %3).")
            .arg(number(o.contentChecked), number(o.withoutChecksum), readableDuration(o.seconds));
    return text;
}

// Makes one row per finding, then one per folder that could not be opened, in that order, under
// the columns State, File and What differs.
QList<ReportRow> verifyRows(const VerifyOutcome& o) {
    using State = VerifyFinding::State;
    QList<ReportRow> rows;
    // Paths below the medium's folder (the summary names it).
    const QString below = o.folder.endsWith(QLatin1Char('/')) ? o.folder : o.folder + '/';
    for (const VerifyFinding& f : o.findings) {
        QString detail = f.detail;
        // An empty detail is filled in only for missing and new files; other states keep the
        // finding's detail as it is, empty included.
        if (detail.isEmpty() && f.state == State::Missing)
            detail = QStringLiteral("catalogued, no longer on the medium");
        else if (detail.isEmpty() && f.state == State::New)
            detail = QStringLiteral("on the medium, not in the catalogue");
        // With folder "/mnt/d" the prefix is "/mnt/d/", and "/mnt/d/a/b.txt" shows as "a/b.txt".
        // Paths outside the folder, and every path when the folder is empty, stay whole.
        const QString path =
            !o.folder.isEmpty() && f.path.startsWith(below) ? f.path.mid(below.size()) : f.path;
        // The last field holds the state's own number, so rows of one state share that value.
        ReportRow r{{stateName(f.state), path, detail}, {}, {}, int(f.state)};
        // Losses (silent corruption, missing) are drawn in alarmColour so they stand out among
        // changed and new files.
        if (f.state == State::Corrupted || f.state == State::Missing)
            r.colour = alarmColour();
        // A new file has no catalogue row, so it gets no tag and a double click on it does
        // nothing.
        if (f.state != State::New)
            r.tag = fileTag(f.row);
        rows.append(r);
    }
    // Unreadable folders have no catalogued file behind them, so their rows get no tag and no
    // alarm colour.
    for (const QString& folder : o.unreadableFolders)
        rows.append(
            {{stateName(State::Unreadable), folder, QStringLiteral("this folder cannot be opened")},
             {},
             {},
             int(State::Unreadable)});
    return rows;
}

// Builds rows under Difference, In A and In B, grouped by kind: only in A, only in B, changed,
// moved, numbered 0 to 3 in the last field. A file only in B has its path in the B column and
// nothing in A, and a changed file names the same path on both sides. The tag comes from the A
// side's row, or from the file's own row when it is only in B.
QList<ReportRow> comparisonRows(const ComparisonReport& r) {
    const Comparison& c = r.comparison;
    QList<ReportRow> rows;
    for (const ComparedFile& f : c.onlyInA)
        rows.append({{QStringLiteral("only in A"), f.path, QString()}, {}, fileTag(f.row), 0});
    for (const ComparedFile& f : c.onlyInB)
        rows.append({{QStringLiteral("only in B"), QString(), f.path}, {}, fileTag(f.row), 1});
    for (const ChangedFile& f : c.changed)
        rows.append({{QStringLiteral("changed: ") + f.what, f.path, f.path}, {}, fileTag(f.a), 2});
    for (const MovedFile& m : c.moved)
        rows.append(
            {{QStringLiteral("moved"), m.from.path, m.to.path}, {}, fileTag(m.from.row), 3});
    return rows;
}

} // namespace

// A fixed dark red, not taken from the palette, so it reads the same in both colour schemes.
QColor alarmColour() {
    return QColor(0xb0, 0x10, 0x10);
}

// Reads the checksums of medium mediaId. The table has a single column of files passed over, which
// JobReportWindow wraps instead of cutting.
JobReportWindow* openChecksumWindow(CatalogueWorker& worker, qint32 mediaId, const QString& label,
                                    QWidget* parent) {
    auto* w = new JobReportWindow(worker, QStringLiteral("Form_Checksums"),
                                  {QStringLiteral("File passed over")}, parent);
    w->resize(620, 240); // the table of files passed over is seldom needed
    w->start(
        QStringLiteral("Reading the content checksums of %1...").arg(label),
        [mediaId](JobContext& job) { return computeChecksums(job, mediaId); },
        [w](const auto& r) {
            QList<ReportRow> rows;
            // Each entry of passedOver becomes a one-cell row with no colour, tag or kind.
            for (const QString& problem : r.value.passedOver)
                rows.append({{problem}, {}, {}, {}});
            // A failed job shows the worker's error in place of the summary; the rows are built
            // from the result either way.
            w->showReport(r.failed() ? r.error : checksumSummary(r.value, r.stopped), rows);
        });
    return shown(w, QStringLiteral("Checksums of ") + label);
}

// Verifies medium mediaId against its catalogue; a failed job shows only the error, with an empty
// table.
JobReportWindow* openVerifyWindow(CatalogueWorker& worker, qint32 mediaId, const QString& label,
                                  QWidget* parent) {
    auto* w = new JobReportWindow(
        worker, QStringLiteral("Form_Verify"),
        {QStringLiteral("State"), QStringLiteral("File"), QStringLiteral("What differs")}, parent);
    w->start(
        QStringLiteral("Verifying %1 against its catalogue...").arg(label),
        [mediaId](JobContext& job) { return verifyMedium(job, mediaId); },
        [w](const auto& r) {
            w->showReport(r.failed() ? r.error : verifySummary(r.value, r.stopped),
                          r.failed() ? QList<ReportRow>() : verifyRows(r.value));
        });
    return shown(w, QStringLiteral("Verify ") + label);
}

// Compares medium mediaId with medium other, or with folder when other is 0. The arguments are
// captured by value because the job runs after this returns.
JobReportWindow* openCompareWindow(CatalogueWorker& worker, qint32 mediaId, const QString& label,
                                   qint32 other, const QString& folder, QWidget* parent) {
    auto* w = new JobReportWindow(
        worker, QStringLiteral("Form_Compare"),
        {QStringLiteral("Difference"), QStringLiteral("In A"), QStringLiteral("In B")}, parent);
    w->start(
        QStringLiteral("Comparing %1...").arg(label),
        [mediaId, other, folder](JobContext& job) {
            return compareSidesJob(job, mediaId, other, folder);
        },
        [w](const auto& r) {
            const ComparisonReport& c = r.value;
            // The job's own failure and an error inside the report both end with that text alone.
            if (r.failed() || !c.error.isEmpty()) {
                w->showReport(r.failed() ? r.error : c.error, {});
                return;
            }
            // A stopped comparison shows no rows at all, unlike verify, which lists what it
            // reached.
            if (r.stopped) {
                w->showReport(QStringLiteral("Stopped before the end."), {});
                return;
            }
            QString text =
                QStringLiteral("A = %1, B = %2: %3 the same, %4 only in A, %5 only in B, "
                               "%6 changed, %7 moved.")
                    .arg(c.nameA, c.nameB, number(c.comparison.same),
                         number(c.comparison.onlyInA.size()), number(c.comparison.onlyInB.size()),
                         number(c.comparison.changed.size()), number(c.comparison.moved.size()));
            // Only the number of unreadable B folders is told; they get no rows of their own.
            if (!c.unreadable.isEmpty())
                text += QStringLiteral("\n%1 folder(s) of B cannot be opened; their files count "
                                       "as missing.")
                            .arg(c.unreadable.size());
            w->showReport(text, comparisonRows(c));
        });
    return shown(w, QStringLiteral("Compare ") + label);
}

} // namespace QuorvaneGui
