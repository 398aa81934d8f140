#pragma once
// "Control panel": the scan options of the settings record on the
// "Features" page (five switches with lamps, three number boxes, the list
// of extensions) and the catalogue on the "Database" page (the database
// type, compaction, the preview purges and a summary). It edits the
// program's settings record in place and writes it to Quorvane.ini when it
// closes. In set-up mode (the program started with "-setup") it is the
// only window and closing it ends the program.

#include "settings/SettingsText.h"

#include "foundation/ConnectionParameters.h"
#include "foundation/Enums.h"
#include "foundation/Records.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace QuorvaneSDK {
class Database;
enum class PreviewPurge;
} // namespace QuorvaneSDK

namespace QuorvaneApp {
class CatalogueWorker;
}

namespace QuorvaneGui {

class LampButton;
class GlobalExcludesPage;

class ControlPanel : public QWidget {
    Q_OBJECT

public:
    // settings: the program's record, changed in place; database: the
    // program's catalogue connection (purges, compaction, summary). Both
    // outlive the panel. A dialog window of its own (Escape does not close
    // it: only closing does, which writes the settings).
    ControlPanel(QuorvaneSDK::SetUp& settings, QuorvaneSDK::Database& database,
                 QWidget* parent = nullptr);
    ~ControlPanel() override;

    // Marks the panel as opened in set-up mode (compaction allowed, the
    // program ends when it closes).
    void set_OnlySetUp(bool onlySetUp = true);
    bool onlySetUp() const { return m_onlySetUp; }

    // --- the database page ---
    // A database type chosen from the list: its dialog, and when the user
    // stored new settings there, the closing note and the end.
    void chooseDatabase(QuorvaneSDK::DatabaseEngine engine);
    // Compaction of the SQLite catalogue (only in set-up mode).
    void Manutenzione();
    void purgeAnyPreviews();
    void purgeImagePreviews();
    void purgeTextPreviews();
    // The summary of the catalogue on the database page, read afresh.
    void refreshSummary();
    // The database page comes into view: the summary read (in set-up mode
    // only what the settings say, and a button to read the catalogue).
    void showDatabasePage();

    // The purges, the compaction and the summary run on this thread with a
    // connection of its own, so the panel never waits for the catalogue:
    // the program's (given before use), else one the panel makes.
    void setWorker(QuorvaneApp::CatalogueWorker* worker) { m_worker = worker; }
    // Whether work the panel started on the catalogue is still running.
    bool busy() const { return m_running > 0; }

    // How the dialog of a database type is shown: by default modal; true
    // when the user stored new settings. Tests replace it.
    using DatabaseDialogRunner =
        std::function<bool(QWidget* parent, QuorvaneSDK::DatabaseEngine engine)>;
    void setDatabaseDialogRunner(DatabaseDialogRunner runner) { m_runDialog = std::move(runner); }
    void setMessageShower(MessageShower shower) { m_shower = std::move(shower); }
    // The page of the global exclude rules (written at close).
    GlobalExcludesPage* excludesPage() const { return m_excludes; }

signals:
    // The program must end: the panel closed in set-up mode, or the
    // database settings changed.
    void endProgramRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* featuresPage();
    QWidget* databasePage();
    LampButton* optionButton(int index, const QString& text, const QString& tip, QWidget* page);
    LampButton* checksumsButton(QWidget* page);
    QLineEdit* numberBox(const QString& name, const QString& tip, QWidget* page);
    void loadFromSettings();
    void toggleOption(int index, bool on);
    void showSettings();
    void applyEnablingRules();
    void readTextBoxes();
    bool& optionField(int index);
    void fillDatabaseList();
    void endProgram();
    QuorvaneApp::CatalogueWorker& worker();
    void purgePreviews(QuorvaneSDK::PreviewPurge what);
    // One more (or one less) job of the panel running: the busy cursor
    // follows, and for a purge or compaction the maintenance buttons.
    void jobRunning(bool started, bool maintenance);

    QuorvaneSDK::SetUp& m_settings;
    QuorvaneSDK::Database& m_db;
    QuorvaneApp::CatalogueWorker* m_worker = nullptr;
    std::unique_ptr<QuorvaneApp::CatalogueWorker> m_ownWorker;
    int m_running = 0;
    int m_maintaining = 0;
    bool m_onlySetUp = false;
    bool m_ending = false;
    bool m_endRequested = false;
    bool m_placed = false;
    DatabaseDialogRunner m_runDialog;
    MessageShower m_shower;

    QTabWidget* m_tabs = nullptr;
    LampButton* m_options[6] = {};
    QLineEdit* m_maxCompressedSize = nullptr;
    QLineEdit* m_maxWords = nullptr;
    QLineEdit* m_extractType = nullptr;
    QLineEdit* m_importPreviewKB = nullptr;
    QToolButton* m_databaseButton = nullptr;
    QMenu* m_databaseList = nullptr;
    QPushButton* m_compact = nullptr;
    QLabel* m_summary = nullptr;
    GlobalExcludesPage* m_excludes = nullptr;
    QPushButton* m_readSummary = nullptr;
};

} // namespace QuorvaneGui
