// Drive info's work on the catalogue worker: the medium read, the Scan
// tab (whether its last scan finished, its exclude rules), and a save.

#include "DriveInfo.h"

#include "CatalogueWorker.h"
#include "catalogue/Formatting.h"
#include "catalogue/Main.h"
#include "engine/StatementResult.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <stdexcept>

namespace QuorvaneGui {

using QuorvaneSDK::Media;
using QuorvaneSDK::MediaType;

namespace {

// What the worker reads for the window.
struct MediumRead {
    Media medium;
    bool incomplete = false;
    QuorvaneSDK::MediumExcludes excludes;
};

// The failure of a step that only said it failed, in the words of the catalogue.
QString failureOf(QuorvaneApp::JobContext& job, const QString& what) {
    // Asks the catalogue for the reason of its last failure; with no reason the caller's words
    // stand alone, otherwise they become "the medium could not be stored: <reason>".
    const QString reason = QuorvaneSDK::lastFailure(job.database()).reason();
    return reason.isEmpty() ? what : what + QStringLiteral(": ") + reason;
}

} // namespace

// Clears the read and scan flags before posting, so the boxes, the OK button and the Scan tab wait
// ("Reading...") until this read's answer comes; a second call for another medium resets them the
// same way.
void DriveInfo::set_LocalDrive(qint32 IDMedia) {
    m_read = false;
    m_shown = false;
    m_scanKnown = false;
    showScanState();
    updateState();
    if (!m_context.worker) {
        showStatus(QStringLiteral("No catalogue to read the medium from."), true);
        return;
    }
    showStatus(QStringLiteral("Reading the medium..."), false);
    // The key is built from this window's address, so each window's reads carry a key of their
    // own.
    m_context.worker->post(
        QStringLiteral("driveInfo%1").arg(quintptr(this)),
        [IDMedia](QuorvaneApp::JobContext& job) {
            // Filled on the worker; the callback copies each field into the window's members, so
            // the window's thread runs no statement.
            MediumRead read;
            read.medium = job.main().get_Media(QString(), QString(), IDMedia, true);
            // get_Media is asked by id only; a record with another id means the medium is gone,
            // and the job stops with that message rather than showing a wrong record.
            if (read.medium.id != IDMedia)
                throw std::runtime_error("the medium is no longer in the catalogue");
            QuorvaneSDK::MediumScanStore store(job.database());
            read.incomplete = store.isIncomplete(IDMedia);
            // A medium with no stored rules reads as a default MediumExcludes instead of failing
            // the read.
            read.excludes = store.excludes(IDMedia).value_or(QuorvaneSDK::MediumExcludes{});
            return read;
        },
        this,
        [this](const QuorvaneApp::JobResult<MediumRead>& r) {
            // A stopped read leaves the window as it was, still waiting with "Reading the
            // medium...".
            if (r.stopped)
                return;
            if (r.failed()) {
                showStatus(QStringLiteral("The medium could not be read: ") + r.error, true);
                return;
            }
            // The record and scan state are kept and m_read is set before updateState enables the
            // boxes and showValues fills them.
            m_media = r.value.medium;
            m_incomplete = r.value.incomplete;
            m_excludes = r.value.excludes;
            m_scanKnown = true;
            m_read = true;
            showStatus(QString(), false);
            showScanState();
            updateState();
            showValues();
        });
}

void DriveInfo::showStatus(const QString& text, bool failure) {
    m_status->setText(text);
    // Failures show in dark red; an empty text with failure false clears both the text and the
    // colour, which is how a finished read or save hides the status line.
    m_status->setStyleSheet(failure ? QStringLiteral("color: #a00000;") : QString());
}

QString DriveInfo::statusText() const {
    return m_status->text();
}

void DriveInfo::updateState() {
    const bool editable = m_read && !m_saving;
    // Only the first tab's page is disabled, so the other tabs stay readable while the medium is
    // read or saved.
    m_tabs->widget(0)->setEnabled(editable);
    m_ok->setEnabled(editable);
    // A save that runs ends either way; until then the window stays.
    m_cancel->setEnabled(!m_saving);
    if (m_saving)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

// Whether the last scan finished, and the rules the medium's updates follow.
QWidget* DriveInfo::buildScan() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    m_scanState = new QLabel(page);
    m_scanState->setObjectName(QStringLiteral("Label_ScanState"));
    m_scanState->setWordWrap(true);
    form->addRow(QStringLiteral("Last scan:"), m_scanState);
    m_rules = new QPlainTextEdit(page);
    m_rules->setObjectName(QStringLiteral("Text_ExcludeRules"));
    m_rules->setReadOnly(true);
    form->addRow(QStringLiteral("Exclude rules:"), m_rules);
    return page;
}

namespace {
struct ScanState {
    bool incomplete = false;
    QuorvaneSDK::MediumExcludes excludes;
};
} // namespace

// Refreshes only the Scan tab; with no worker, or when the job fails or is stopped, the tab keeps
// showing "Reading...".
void DriveInfo::readScanState(qint32 IDMedia) {
    m_scanKnown = false;
    showScanState();
    if (!m_context.worker)
        return;
    m_context.worker->post(
        QStringLiteral("driveInfoScan%1").arg(quintptr(this)),
        [IDMedia](QuorvaneApp::JobContext& job) {
            QuorvaneSDK::MediumScanStore store(job.database());
            ScanState state;
            state.incomplete = store.isIncomplete(IDMedia);
            state.excludes = store.excludes(IDMedia).value_or(QuorvaneSDK::MediumExcludes{});
            return state;
        },
        this,
        [this](const QuorvaneApp::JobResult<ScanState>& r) {
            if (r.failed() || r.stopped)
                return;
            m_incomplete = r.value.incomplete;
            m_excludes = r.value.excludes;
            m_scanKnown = true;
            showScanState();
        });
}

void DriveInfo::showScanState() {
    if (!m_scanKnown) {
        m_scanState->setText(QStringLiteral("Reading..."));
        m_scanState->setStyleSheet(QString());
        m_rules->clear();
        return;
    }
    m_scanState->setText(
        m_incomplete ? QStringLiteral("Incomplete: the last scan did not finish. Update the "
                                      "medium to complete it.")
                     : QStringLiteral("Complete"));
    m_scanState->setStyleSheet(m_incomplete ? QStringLiteral("color: #a00000;") : QString());
    // Example: no rules, globalExcludes true and ignoreCase false give "(none of its own)", a
    // blank line, then "The global rules apply too.".
    QStringList lines = m_excludes.rules;
    if (lines.isEmpty())
        lines << QStringLiteral("(none of its own)");
    lines << QString()
          << (m_excludes.globalExcludes ? QStringLiteral("The global rules apply too.")
                                        : QStringLiteral("The global rules do not apply."));
    if (m_excludes.ignoreCase)
        lines << QStringLiteral("Letters match without regard to case.");
    m_rules->setPlainText(lines.join(QLatin1Char('\n')));
}

Media DriveInfo::editedRecord(bool* changed) const {
    // Starts from the kept record, so fields without a box (such as id and serial number) pass
    // through unchanged; take marks a change only when the text differs.
    Media record = m_media;
    *changed = false;
    const auto take = [changed](QString& field, const QString& text) {
        if (text != field) {
            field = text;
            *changed = true;
        }
    };
    take(record.Label, m_name->text());
    take(record.EAN13, m_ean->text());
    take(record.Description, m_description->toPlainText());
    // A group box that shows the all-media name leaves the stored group as it was, since that name
    // is never stored.
    if (m_group->text() != kAllMedia)
        take(record.Group, m_group->text());
    const MediaType type = QuorvaneSDK::Formatting::get_MediaTypeENUM(m_types->currentText());
    // With nothing chosen in the type list (index -1) the type is left alone; otherwise the chosen
    // text is mapped back to its enum and compared.
    if (m_types->currentIndex() >= 0 && type != record.Type) {
        record.Type = type;
        *changed = true;
    }
    return record;
}

void DriveInfo::save() {
    if (!m_read || m_saving)
        return;
    bool changed = false;
    const Media record = editedRecord(&changed);
    // Nothing changed, an id of 0 or no worker: there is nothing to store, so the window closes as
    // Cancel would, without mediumSaved.
    if (!changed || record.id == 0 || !m_context.worker) {
        close();
        return;
    }
    m_saving = true;
    updateState();
    showStatus(QStringLiteral("Saving..."), false);
    // The label before the edit is captured for the job, which works on its own copies rather than
    // on the window's members.
    const QString oldLabel = m_media.Label;
    m_context.worker->post(
        QString(),
        [record, oldLabel](QuorvaneApp::JobContext& job) -> QString {
            Media stored = record;
            // A medium without serial number is known by its label: the
            // new label is given to its own row first, so that storing it
            // updates that row instead of adding a second medium.
            if (stored.SerialNumber == QLatin1String("[noserialnumber]") &&
                stored.Label != oldLabel && !job.main().rename_Media(stored.id, stored.Label))
                return failureOf(job, QStringLiteral("the new label could not be stored"));
            if (!job.main().set_Media(stored))
                return failureOf(job, QStringLiteral("the medium could not be stored"));
            return QString();
        },
        this,
        [this, record](const QuorvaneApp::JobResult<QString>& r) {
            // m_saving is cleared first in every outcome, so the buttons come back whether the
            // save stored, failed or was stopped.
            m_saving = false;
            updateState();
            // A job that threw reports through r.error, and one that returned a reason reports
            // through r.value; either text follows "Not saved: ".
            const QString failure = r.failed() ? r.error : r.value;
            if (r.stopped || !failure.isEmpty()) {
                // The window stays with what the user typed, to try again or cancel.
                showStatus(QStringLiteral("Not saved: ") +
                               (r.stopped ? QStringLiteral("the save was stopped") : failure),
                           true);
                return;
            }
            saved(record);
        });
}

void DriveInfo::saved(const Media& record) {
    // m_media is updated before the signal, so a receiver that calls medium() sees the saved
    // record; close comes last.
    m_media = record;
    showStatus(QString(), false);
    emit mediumSaved(record);
    close();
}

} // namespace QuorvaneGui
