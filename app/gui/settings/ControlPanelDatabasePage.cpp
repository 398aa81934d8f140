// The control panel's database page: the database type, compaction of the
// SQLite catalogue, the preview purges and the catalogue's summary.
#include "settings/ControlPanel.h"

#include "settings/ServerSettingsDialog.h"
#include "settings/SqliteSettingsDialog.h"

#include "CatalogueSession.h"
#include "CatalogueWorker.h"

#include "catalogue/CatalogueMaintenance.h"
#include "common/Icons.h"
#include "engine/Database.h"
#include "foundation/DatabaseConnection.h"
#include "foundation/Presenter.h"

#include <QActionGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace QuorvaneGui {

using QuorvaneApp::JobContext;
using QuorvaneApp::JobResult;
using QuorvaneSDK::CatalogueCounts;
using QuorvaneSDK::CatalogueMaintenance;
using QuorvaneSDK::MessageType;
using QuorvaneSDK::PreviewPurge;

namespace {

// Tooltip shared by the three purge buttons.
const QString kSpaceTip = QStringLiteral("Useful for saving space");

// Messages are dropped silently when no presenter exists; only an error passes true as the last
// argument.
void popUp(const QString& text, MessageType kind = MessageType::Normal) {
    if (QuorvaneSDK::Presenter* p = QuorvaneSDK::presenter())
        p->showPopUp(text, 10000, kind, QString(), kind == MessageType::Error);
}

// The engine Database.ini names now.
QuorvaneSDK::DatabaseEngine storedEngine() {
    // A fresh DatabaseConnection is read on each call, so a type a dialog has just stored is seen
    // at once, even while m_db still uses the old one.
    return QuorvaneSDK::engineOf(QuorvaneSDK::DatabaseConnection().get_DBPredefinito());
}

// The default DatabaseDialogRunner: PostgreSql gets the server dialog, and any other engine gets
// the SQLite one. The result is true only when the dialog is accepted.
bool runDatabaseDialog(QWidget* parent, QuorvaneSDK::DatabaseEngine engine) {
    if (engine == QuorvaneSDK::DatabaseEngine::PostgreSql) {
        ServerSettingsDialog dialog(parent);
        return dialog.exec() == QDialog::Accepted;
    }
    SqliteSettingsDialog dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}

// autoDefault is off so that pressing Enter in the panel never presses a purge or maintenance
// button.
QPushButton* pageButton(const QString& name, const QString& text, const QString& tip,
                        QWidget* page) {
    auto* button = new QPushButton(text, page);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Several object names set here are looked up again by findChild in jobRunning and
// fillDatabaseList, so renaming a widget means changing those lookups as well.
QWidget* ControlPanel::databasePage() {
    // The page's list shows the dialogs modally unless a test says otherwise.
    m_runDialog = runDatabaseDialog;
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);

    m_databaseButton = new QToolButton(page);
    m_databaseButton->setObjectName(QStringLiteral("ButtonPlus_DB"));
    m_databaseButton->setText(QStringLiteral("Active database"));
    m_databaseButton->setToolTip(QStringLiteral("Change database type: please note data wo'nt be "
                                                "migrated, you have to move them manually"));
    m_databaseButton->setPopupMode(QToolButton::InstantPopup);
    m_databaseButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_databaseList = new QMenu(m_databaseButton);
    m_databaseList->setObjectName(QStringLiteral("ButtonPlus_DB_list"));
    // The action group is exclusive by default, so at most one database type is checked at a time.
    auto* group = new QActionGroup(m_databaseList);
    // Each key becomes both the object name and the data of its entry. Only "Access" maps to
    // Sqlite; the other key maps to PostgreSql. fillDatabaseList and chooseDatabase compare the
    // data against "Access", so renaming that key would break the check marks.
    const QPair<const char*, const char*> entries[] = {{"Access", "SQLite"},
                                                       {"SqlServer", "PostgreSQL"}};
    for (const auto& [key, caption] : entries) {
        QAction* entry = m_databaseList->addAction(QLatin1String(caption));
        entry->setObjectName(QLatin1String(key));
        entry->setData(QLatin1String(key));
        entry->setCheckable(true);
        group->addAction(entry);
        const QuorvaneSDK::DatabaseEngine engine = QLatin1String(key) == QLatin1String("Access")
                                                       ? QuorvaneSDK::DatabaseEngine::Sqlite
                                                       : QuorvaneSDK::DatabaseEngine::PostgreSql;
        // The engine is captured by value, so each entry keeps its own type.
        connect(entry, &QAction::triggered, this, [this, engine] { chooseDatabase(engine); });
    }
    // Opening the list shows the stored choice, whatever changed it meanwhile.
    connect(m_databaseList, &QMenu::aboutToShow, this, &ControlPanel::fillDatabaseList);
    m_databaseButton->setMenu(m_databaseList);
    grid->addWidget(m_databaseButton, 0, 0);

    // Whether this button is enabled is decided by fillDatabaseList (SQLite only) and jobRunning
    // (off while maintenance runs).
    m_compact = pageButton(QStringLiteral("ButtonPlus_AccessCompactRepair"),
                           QStringLiteral("SQLite database maintenance"), QString(), page);
    connect(m_compact, &QPushButton::clicked, this, &ControlPanel::Manutenzione);
    grid->addWidget(m_compact, 1, 0);

    QPushButton* texts = pageButton(QStringLiteral("ButtonPlus_DeletePreviewText"),
                                    QStringLiteral("Delete texts previews"), kSpaceTip, page);
    connect(texts, &QPushButton::clicked, this, &ControlPanel::purgeTextPreviews);
    QPushButton* images = pageButton(QStringLiteral("ButtonPlus_DeletePreviewImage"),
                                     QStringLiteral("Delete images previews"), kSpaceTip, page);
    connect(images, &QPushButton::clicked, this, &ControlPanel::purgeImagePreviews);
    QPushButton* any = pageButton(QStringLiteral("ButtonPlus_DeletePreviewANY"),
                                  QStringLiteral("Delete any previews"), kSpaceTip, page);
    connect(any, &QPushButton::clicked, this, &ControlPanel::purgeAnyPreviews);
    grid->addWidget(texts, 2, 0);
    grid->addWidget(images, 3, 0);
    grid->addWidget(any, 4, 0);

    auto* picture = new QLabel(page);
    picture->setObjectName(QStringLiteral("Image_topright_0"));
    picture->setPixmap(quorvaneIcon(QStringLiteral("16HARDDISK")).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // The picture spans rows 0 and 1, and the summary spans rows 2 to 4, beside the purge buttons.
    grid->addWidget(picture, 0, 1, 2, 1);
    m_summary = new QLabel(page);
    m_summary->setObjectName(QStringLiteral("Label_DatabaseSummary"));
    m_summary->setWordWrap(true);
    m_summary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(m_summary, 2, 1, 3, 1);
    // Set-up mode is for a catalogue that may be broken: there it is read
    // only when the user asks, through this button.
    m_readSummary =
        pageButton(QStringLiteral("ButtonPlus_ReadSummary"), QStringLiteral("Count what it holds"),
                   QStringLiteral("Reads the catalogue's media and files"), page);
    // Stays hidden until showDatabasePage runs in set-up mode.
    m_readSummary->setVisible(false);
    connect(m_readSummary, &QPushButton::clicked, this, &ControlPanel::refreshSummary);
    grid->addWidget(m_readSummary, 5, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    // Row 6 stays empty and takes up the spare height, keeping the buttons at the top.
    grid->setRowStretch(6, 1);
    return page;
}

// Outside set-up mode the catalogue is counted again each time the page is shown. In set-up mode
// the summary box gets only the description from the settings. Because that happens only when the
// box is empty, counts already read through the button survive showing the page again.
void ControlPanel::showDatabasePage() {
    if (!m_onlySetUp) {
        refreshSummary();
        return;
    }
    m_readSummary->setVisible(true);
    if (m_summary->text().isEmpty())
        m_summary->setText(QStringLiteral("In use: ") + QuorvaneApp::describeCatalogue(m_db) +
                           QStringLiteral("\n\nIn set-up mode the catalogue is read only when "
                                          "you ask."));
}

// Whatever was clicked, the check mark is set from the stored type: with SQLite stored, the entry
// whose data is "Access" is checked and the other unchecked. Compaction is enabled only for
// SQLite. The summary and the picture get the active connection as their tooltip.
void ControlPanel::fillDatabaseList() {
    const QuorvaneSDK::DatabaseEngine stored = storedEngine();
    for (QAction* entry : m_databaseList->actions())
        entry->setChecked((entry->data().toString() == QLatin1String("Access")) ==
                          (stored == QuorvaneSDK::DatabaseEngine::Sqlite));
    m_compact->setEnabled(stored == QuorvaneSDK::DatabaseEngine::Sqlite);
    const QString connection = m_db.get_DefaultActiveConnection();
    for (QWidget* shown : {static_cast<QWidget*>(m_summary),
                           findChild<QWidget*>(QStringLiteral("Image_topright_0"))})
        shown->setToolTip(connection);
}

// The program's worker wins whenever one is set, even after the panel has made its own. The
// panel's own worker is created on first use from m_db's connection parameters and then kept for
// the panel's lifetime.
QuorvaneApp::CatalogueWorker& ControlPanel::worker() {
    if (m_worker)
        return *m_worker;
    if (!m_ownWorker)
        m_ownWorker = std::make_unique<QuorvaneApp::CatalogueWorker>(
            QuorvaneSDK::ConnectionParameters::of(m_db));
    return *m_ownWorker;
}

// Every call with started true needs a matching call with false and the same maintenance flag, or
// the counters drift. For example, with a purge and a summary both running m_running is 2, and the
// busy cursor stays until both have finished. While m_maintaining is above 0 the purge and
// compaction buttons are disabled. At 0, fillDatabaseList re-enables compaction only for SQLite.
void ControlPanel::jobRunning(bool started, bool maintenance) {
    m_running += started ? 1 : -1;
    if (m_running > 0)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
    if (!maintenance)
        return;
    m_maintaining += started ? 1 : -1;
    const bool busy = m_maintaining > 0;
    for (const char* name : {"ButtonPlus_DeletePreviewText", "ButtonPlus_DeletePreviewImage",
                             "ButtonPlus_DeletePreviewANY"})
        findChild<QPushButton*>(QLatin1String(name))->setEnabled(!busy);
    if (busy)
        m_compact->setEnabled(false);
    else
        fillDatabaseList(); // the compaction button as the stored type allows
}

void ControlPanel::refreshSummary() {
    // The head is computed before the job starts and captured, so the text before and after the
    // reading begins the same way.
    const QString head = QStringLiteral("In use: ") + QuorvaneApp::describeCatalogue(m_db);
    m_summary->setText(head + QStringLiteral("\n\nReading the catalogue..."));
    jobRunning(true, false);
    // The first lambda runs on the worker with the job's own database connection. The second is
    // delivered with this panel as its context and gets the optional counts.
    worker().post(
        QString(),
        [](JobContext& job) { return CatalogueMaintenance(job.database()).get_CatalogueCounts(); },
        this,
        [this, head](const JobResult<std::optional<CatalogueCounts>>& r) {
            jobRunning(false, false);
            const QLocale locale;
            // An empty optional means the counts could not be read, and that note replaces the
            // waiting text. Counts are formatted with the locale's group separators, so 12345 can
            // show as "12,345".
            if (const std::optional<CatalogueCounts>& counts = r.value)
                m_summary->setText(
                    head + QStringLiteral("\n\n%1 media\n%2 files\n%3 files inside archives")
                               .arg(locale.toString(counts->media), locale.toString(counts->files),
                                    locale.toString(counts->containedFiles)));
            else
                m_summary->setText(head + QStringLiteral("\n\nThe catalogue cannot be read now."));
        });
}

// The chosen entry is checked while its dialog is open. fillDatabaseList then resets the marks to
// the stored type, so a cancelled dialog restores the previous mark. Without a runner, changed
// stays false and nothing more happens.
void ControlPanel::chooseDatabase(QuorvaneSDK::DatabaseEngine engine) {
    for (QAction* entry : m_databaseList->actions())
        entry->setChecked((entry->data().toString() == QLatin1String("Access")) ==
                          (engine == QuorvaneSDK::DatabaseEngine::Sqlite));
    const bool changed = m_runDialog && m_runDialog(this, engine);
    fillDatabaseList();
    if (!changed)
        return;
    if (m_shower)
        m_shower(this,
                 {QMessageBox::Information, QStringLiteral("Quorvane"),
                  QStringLiteral("Quorvane will now close: please open it again!"), QString()});
    // A stored change ends the program even when no message shower is set.
    endProgram();
}

// The checks run in order: set-up mode, then SQLite as the stored type, then the warning and the
// yes/no question. Without a presenter the question cannot be asked, so nothing runs.
void ControlPanel::Manutenzione() {
    if (!m_onlySetUp) {
        popUp(QStringLiteral("This maintenace is allowed only starting Quorvane in maintenance "
                             "mode"));
        return;
    }
    if (storedEngine() != QuorvaneSDK::DatabaseEngine::Sqlite) {
        popUp(QStringLiteral("This maintenace is allowed only if you are using SQLite database"));
        return;
    }
    popUp(QStringLiteral("Please close all Quorvane instances except this one."));
    QuorvaneSDK::Presenter* p = QuorvaneSDK::presenter();
    if (!p || !p->askYesNo(QStringLiteral("Archives compression"),
                           QStringLiteral("Please close all Quorvane instances before proceed: do "
                                          "you wish to start maintenance right now?")))
        return;
    // Counted as maintenance, so the purge and compaction buttons stay disabled until the result
    // arrives.
    jobRunning(true, true);
    worker().post(
        QString(), [](JobContext& job) { return job.database().CompactRepairDatabase(); }, this,
        [this](const JobResult<bool>& r) {
            jobRunning(false, true);
            // A failure has been reported by the database layer; it is not told as done.
            if (r.value)
                popUp(QStringLiteral("Activity ultimated."));
            else
                popUp(
                    QStringLiteral("The maintenance did not complete: the catalogue is as it was."),
                    MessageType::Warning);
        });
}

// The result of the purge is ignored; its callback only takes the job off the counters. Counting
// it as maintenance disables the purge buttons, so no second purge can start while one runs.
void ControlPanel::purgePreviews(PreviewPurge what) {
    jobRunning(true, true);
    worker().post(
        QString(),
        [what](JobContext& job) {
            return CatalogueMaintenance(job.database()).purge_Previews(what);
        },
        this, [this](const JobResult<std::optional<qint64>>&) { jobRunning(false, true); });
}

// Each of these three wrappers only chooses which previews purgePreviews removes.
void ControlPanel::purgeAnyPreviews() {
    purgePreviews(PreviewPurge::Any);
}

void ControlPanel::purgeImagePreviews() {
    purgePreviews(PreviewPurge::Images);
}

void ControlPanel::purgeTextPreviews() {
    purgePreviews(PreviewPurge::Texts);
}

} // namespace QuorvaneGui
