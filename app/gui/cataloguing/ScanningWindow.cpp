/*
 * Drives one cataloguing run from a non-modal dialog. AddFiles either starts the ScanRunner at
 * once or, for an update, first reads the stored medium on the context's worker and asks whether
 * to clean it. The runner reports back through signals: progress refreshes the labels,
 * changesFound opens a change report whose answer lets the run go on, and finished writes the
 * final counts and title. The state is held in three flags: m_checking while the medium is read,
 * m_started once a run is launched, and m_scanning while the button means Cancel. A timer keeps
 * the elapsed seconds moving between progress reports.
 */
#include "ScanningWindow.h"

#include "ChangeReportWindow.h"

#include "Notify.h"
#include "ScanRunner.h"

#include "CatalogueWorker.h"
#include "catalogue/Main.h"
#include "common/JobNotice.h"
#include "common/Legibility.h"
#include "common/WindowStyle.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace QuorvaneGui {

using QuorvaneApp::ScanOutcome;
using QuorvaneSDK::Media;
using QuorvaneSDK::MessageType;
using Result = QuorvaneApp::ScanOutcome::Result;

namespace {

// Shown when there is no worker to read the medium with, when the medium read back has another id,
// and when the run reports an unknown medium.
const QString kNoCatalogue = QStringLiteral("Please select a catalog before updating");

QLabel* progressLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Long texts must not widen the fixed window.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Plain text keeps a file name with markup-like characters from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// The window starts in the Cancel state before anything runs; clickButton turns it to OK if
// nothing was started.
ScanningWindow::ScanningWindow(CataloguingContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_context(std::move(context)), m_runner(new ScanRunner(this)),
      m_elapsedTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("Form_Scanning"));
    setWindowTitle(QStringLiteral("Scanning..."));
    setModal(false);
    buildLayout();
    applyWindowStyle(this);
    // Comes after buildLayout, which creates m_title, and after applyWindowStyle, because the
    // title colour is derived from the styled window palette.
    colourTitle();
    connect(m_runner, &ScanRunner::progress, this, &ScanningWindow::showProgress);
    connect(m_runner, &ScanRunner::finished, this, &ScanningWindow::onEnded);
    connect(m_runner, &ScanRunner::changesFound, this, &ScanningWindow::showChanges);
    connect(m_button, &QPushButton::clicked, this, &ScanningWindow::clickButton);
    // The seconds go on while one large file or archive is read.
    m_elapsedTimer->setInterval(250);
    connect(m_elapsedTimer, &QTimer::timeout, this, &ScanningWindow::refreshElapsed);
    // Needs the labels and button made by buildLayout, so it must stay after it.
    ResetCounters();
    set_ScanningInProcess(true);
}

ScanningWindow::~ScanningWindow() = default;

void ScanningWindow::buildLayout() {
    m_title = new QLabel(QStringLiteral("Scanning in progress"), this);
    m_title->setObjectName(QStringLiteral("Label1(1)"));
    QFont big = m_title->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    m_title->setFont(big);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setMinimumHeight(36);

    m_progress = progressLabel(this, "LabelProgress");
    m_archivedProgress = progressLabel(this, "LabelArchivedProgress");
    auto* frame = new QGroupBox(QStringLiteral("Scanned"), this);
    frame->setObjectName(QStringLiteral("Frame_Scanned"));
    m_fileCounter = progressLabel(frame, "Label_FileCounter");
    m_archivedCounter = progressLabel(frame, "Label_FileArchivedCounter");
    m_elapsed = progressLabel(frame, "Label_TimeElapsed");
    auto* counters = new QVBoxLayout(frame);
    counters->addWidget(m_fileCounter);
    counters->addWidget(m_archivedCounter);
    counters->addWidget(m_elapsed);

    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("Command_cancel"));
    m_button->setMinimumWidth(100);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(new QLabel(QStringLiteral("Last processed file:"), this));
    layout->addWidget(m_progress);
    layout->addWidget(new QLabel(QStringLiteral("Last processed archived file:"), this));
    layout->addWidget(m_archivedProgress);
    layout->addWidget(frame);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    // Together with the Ignored horizontal policy of the progress labels, a long path is clipped
    // instead of growing the window.
    setFixedSize(560, 320);
}

void ScanningWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres the window on the available area of its own screen each time it is shown.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void ScanningWindow::setProgressInterval(int ms) {
    m_runner->setProgressInterval(ms);
}

void ScanningWindow::AddFiles() {
    // A run already started, or a medium still being read, makes repeated calls do nothing, so a
    // second run is never launched.
    if (m_started || m_checking)
        return;
    show();
    raise();
    // An updateId above zero selects update mode; the run starts only after the medium has been
    // read back.
    if (m_request.updateId > 0) {
        checkMediumToUpdate();
        return;
    }
    // Outside update mode the change report path is always switched off.
    m_request.byChanges = false;
    startRun();
}

// The medium to update is read on the windows' worker; the window waits for
// it (busy, its button cancels) and then asks how to update, or says it is gone.
void ScanningWindow::checkMediumToUpdate() {
    // Without a worker the medium cannot be read, so the user is warned and the window closes.
    if (!m_context.worker) {
        notify(kNoCatalogue, 10, MessageType::Warning);
        abandonUpdate();
        return;
    }
    m_checking = true;
    setCursor(Qt::BusyCursor);
    m_context.worker->post(
        QString(),
        [id = m_request.updateId](QuorvaneApp::JobContext& job) {
            return job.main().get_Media(QString(), QString(), id, false);
        },
        this,
        [this](const QuorvaneApp::JobResult<Media>& r) {
            // abandonUpdate clears m_checking when the user cancels, so a reply that arrives later
            // is dropped here instead of starting a run in a closed window.
            if (!m_checking)
                return; // cancelled while it was read
            m_checking = false;
            unsetCursor();
            if (r.stopped) {
                abandonUpdate();
            } else if (r.failed()) {
                tellJobFailure(QStringLiteral("The medium to update could not be read"), r.error);
                abandonUpdate();
            } else if (r.value.id != m_request.updateId) {
                notify(kNoCatalogue, 10, MessageType::Warning);
                abandonUpdate();
            } else {
                // askHowToUpdate returns without asking for an update by changes, so startRun
                // follows in either case.
                askHowToUpdate(r.value);
                startRun();
            }
        });
}

void ScanningWindow::askHowToUpdate(const Media& stored) {
    if (m_request.byChanges)
        return;
    // Yes sets cleanOnUpdate, so the previous archived info of the medium is cleaned; No leaves it
    // false and newer info is appended.
    m_request.cleanOnUpdate =
        askUser(m_context, this,
                QStringLiteral("The unity ") + stored.Label +
                    QStringLiteral(" is already archived: do you want to clean previous archived "
                                   "info (Yes) or just apppend newer (No)?"));
}

void ScanningWindow::abandonUpdate() {
    m_checking = false;
    unsetCursor();
    // Clearing m_scanning first makes closeEvent accept the close below.
    m_scanning = false;
    close();
}

void ScanningWindow::startRun() {
    // The settings are copied at start, so later changes to the program settings do not reach this
    // run.
    if (m_context.settings)
        m_request.settings = *m_context.settings;
    // Set before the runner starts, so AddFiles refuses a second start and clickButton treats the
    // button as a real Cancel.
    m_started = true;
    // Restarts m_clock, so the elapsed seconds count from the run's start, not from the window's
    // creation.
    ResetCounters();
    setCursor(Qt::BusyCursor);
    m_elapsedTimer->start();
    m_runner->start(m_request, QuorvaneSDK::ConnectionParameters::of(m_context.main->database()));
}

ChangeReportWindow* ScanningWindow::changeReport() const {
    return m_report;
}

// The run waits for the answer; closing the window is Cancel.
void ScanningWindow::showChanges(const QuorvaneCataloguing::ChangeReport& report) {
    // m_report is a QPointer: a report already closed (deleted on close) reads as null and this
    // delete does nothing.
    delete m_report;
    m_report = new ChangeReportWindow(report, this);
    m_report->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_report, &QDialog::finished, this,
            [this](int result) { m_runner->answerChanges(result == QDialog::Accepted); });
    // open() shows the report window-modal without blocking, so this window keeps receiving the
    // runner's signals.
    m_report->open();
}

void ScanningWindow::ResetCounters() {
    m_clock.start();
    m_progress->clear();
    m_archivedProgress->clear();
    m_fileCounter->setText(QStringLiteral("Count of processed files: 0"));
    m_archivedCounter->setText(QStringLiteral("Count of archived processed files: 0"));
    refreshElapsed();
}

void ScanningWindow::set_ScanningInProcess(bool value) {
    m_scanning = value;
    m_button->setText(value ? QStringLiteral("C&ancel") : QStringLiteral("&OK"));
    // Escape reaches reject() either way; Enter only presses the button once finished.
    m_button->setAutoDefault(!value);
    m_button->setDefault(!value);
    if (!value)
        m_button->setFocus();
}

void ScanningWindow::showProgress(const QuorvaneApp::ScanProgressInfo& info) {
    // An empty name keeps the label as it was, so the last file stays visible between reports.
    if (!info.currentFile.isEmpty())
        m_progress->setText(info.currentFile);
    if (!info.currentArchivedFile.isEmpty())
        m_archivedProgress->setText(info.currentArchivedFile);
    m_fileCounter->setText(QStringLiteral("Count of processed files: ") +
                           QString::number(info.files));
    m_archivedCounter->setText(QStringLiteral("Count of archived processed files: ") +
                               QString::number(info.archivedFiles));
    refreshElapsed();
}

void ScanningWindow::refreshElapsed() {
    // Integer division truncates: 2999 ms shows "Elapsed 2 seconds".
    m_elapsed->setText(QStringLiteral("Elapsed ") + QString::number(m_clock.elapsed() / 1000) +
                       QStringLiteral(" seconds"));
}

void ScanningWindow::clickButton() {
    // The order matters: a pending medium read is cancelled first, then a running scan is asked
    // about, and only a finished window is closed.
    if (m_checking) {
        abandonUpdate();
        return;
    }
    if (m_scanning) {
        // Still in the initial Cancel state with no run launched, so the button only turns into
        // OK.
        if (!m_runner->isRunning() && !m_started) {
            set_ScanningInProcess(false);
            return;
        }
        // The run waits while the question is open, and goes on or stops at
        // the answer: a user who takes a while must still be able to stop
        // it half way.
        m_runner->pause();
        if (askUser(m_context, this, QStringLiteral("Do you really want to stop this process?")))
            m_runner->stop(); // the run ends at its next entry; runEnded tells it
        // Resumed whether or not the user chose to stop, so a stopped run can reach its next entry
        // and end.
        m_runner->resume();
        return;
    }
    close();
    // Emitted only when the finished window is closed with its button, not when an update is
    // abandoned.
    emit closedByUser();
}

void ScanningWindow::reject() {
    // Escape and any other reject go through the button logic, so Escape during a run asks the
    // stop question instead of closing.
    clickButton();
}

void ScanningWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Recolours the title when the palette changes, for instance on a theme switch.
    if (event->type() == QEvent::PaletteChange && m_title)
        colourTitle();
}

// The title is green on whatever background the colour choice gives.
void ScanningWindow::colourTitle() {
    QPalette title = m_title->palette();
    title.setColor(QPalette::WindowText, legibleGreen(palette().color(QPalette::Window)));
    m_title->setPalette(title);
}

void ScanningWindow::closeEvent(QCloseEvent* event) {
    // Not QDialog's own handling, which would ask reject() and so the button again.
    if (m_scanning && m_runner->isRunning())
        event->ignore();
    else
        event->accept();
}

void ScanningWindow::onEnded(const ScanOutcome& outcome) {
    // Kept so outcome() can report the last run after runEnded.
    m_outcome = outcome;
    m_elapsedTimer->stop();
    unsetCursor();
    refreshElapsed();
    // The run's last file and entry, whatever the progress interval held back.
    if (!outcome.counts.currentFile.isEmpty())
        m_progress->setText(outcome.counts.currentFile);
    if (!outcome.counts.currentArchivedFile.isEmpty())
        m_archivedProgress->setText(outcome.counts.currentArchivedFile);
    m_fileCounter->setText(QStringLiteral("Count of processed files: ") +
                           QString::number(outcome.counts.files));
    m_archivedCounter->setText(QStringLiteral("Count of archived processed files: ") +
                               QString::number(outcome.counts.archivedFiles));
    // Done, Stopped and StorageFault get a black title such as "Finish at 14:03:27"; every other
    // result gets a red title and a warning.
    switch (outcome.result) {
    case Result::Done:
    case Result::Stopped:
    case Result::StorageFault:
        finishWith(QStringLiteral("Finish at ") +
                       QTime::currentTime().toString(QStringLiteral("HH:mm:ss")),
                   Qt::black);
        if (outcome.result == Result::StorageFault)
            notify(outcome.fault, 10, MessageType::Warning);
        break;
    case Result::UnknownMedium:
        notify(kNoCatalogue, 10, MessageType::Warning);
        finishWith(kNoCatalogue, Qt::red);
        break;
    case Result::NoMedium:
        notify(QStringLiteral("No media found!"), 10, MessageType::Warning);
        finishWith(QStringLiteral("No media found!"), Qt::red);
        break;
    case Result::BadStart:
    case Result::NoCatalogue:
        notify(QStringLiteral("Disk collecting can't start: ") + outcome.reason, 10,
               MessageType::Warning);
        finishWith(QStringLiteral("Nothing catalogued"), Qt::red);
        break;
    }
    if (outcome.problems > 0)
        notify(QStringLiteral("%1 entries were passed over (unreadable folders or damaged "
                              "archives)")
                   .arg(outcome.problems),
               10, MessageType::Normal);
    // Emitted last, so listeners find the title, counters and outcome() already updated.
    emit runEnded(outcome);
}

void ScanningWindow::finishWith(const QString& title, const QColor& colour) {
    m_title->setText(title);
    // The colour goes in as a name such as "#ff0000" for Qt::red, then the button turns into OK.
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    set_ScanningInProcess(false);
}

} // namespace QuorvaneGui
