/*
 * A one-tab dialog with a path box, a browse button and the check and OK buttons from
 * ConnectionDialog. The path box starts with the stored SQLite path. candidate() turns the typed
 * path into SQLite connection parameters. The two allow overrides decide whether a missing file
 * may be created and whether another program's database may take the catalogue's tables. Each is
 * answered through a replaceable function that by default asks the user through the presenter. The
 * file chooser and both questions are set in the constructor and can be swapped through the
 * setters.
 */
#include "settings/SqliteSettingsDialog.h"

#include "common/WindowStyle.h"

#include "ConnectionSetup.h"

#include "foundation/BaseFolder.h"
#include "foundation/DatabaseConnection.h"
#include "foundation/Presenter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace QuorvaneGui {

using QuorvaneSDK::ConnectionParameters;

namespace {

// The dialog opens in the shown path's folder if that folder exists, else in the base folder,
// proposing Dati.sqlite there. A cancelled dialog returns an empty string.
QString chooseCatalogueFile(QWidget* parent, const QString& current) {
    const QFileInfo shown(current);
    const QString folder =
        shown.absoluteDir().exists() ? shown.absolutePath() : QuorvaneSDK::baseFolder();
    return QFileDialog::getOpenFileName(
        parent, QStringLiteral("Quorvane SQLite data base"),
        folder + QStringLiteral("/Dati.sqlite"),
        QStringLiteral("Quorvane SQLite data base (*.sqlite *.db);;All files (*)"));
}

// With no presenter there is nobody to ask, so the answer is No and nothing is created or added.
bool ask(const QString& question) {
    QuorvaneSDK::Presenter* p = QuorvaneSDK::presenter();
    return p && p->askYesNo(QStringLiteral("SQLite setup"), question);
}

bool askToCreate(const QString& path) {
    // A relative path is shown resolved to an absolute one, with the platform's separators,
    // together with the folder the new file would go into.
    const QFileInfo file(path);
    return ask(QStringLiteral("There is no file %1.\n\nMake a new, empty catalogue there, in "
                              "the folder %2?")
                   .arg(QDir::toNativeSeparators(file.absoluteFilePath()),
                        QDir::toNativeSeparators(file.absolutePath())));
}

// Another program's database: its own tables stay, but the catalogue's
// would be added beside them, so the user says so first (No by default).
bool askToAddToOtherData(const QString& path) {
    return ask(QStringLiteral("The file %1 is another program's database: it holds tables, none "
                              "of them a Quorvane catalogue's.\n\nAdd the catalogue's tables to "
                              "it all the same?")
                   .arg(QDir::toNativeSeparators(path)));
}

} // namespace

// The default chooser and questions are installed here, so a dialog asks the user unless tests
// replace them.
SqliteSettingsDialog::SqliteSettingsDialog(QWidget* parent)
    : ConnectionDialog(parent), m_chooser(chooseCatalogueFile), m_question(askToCreate),
      m_otherDataQuestion(askToAddToOtherData) {
    setObjectName(QStringLiteral("ConfiguraAccess"));
    setWindowTitle(QStringLiteral("SQLite setup"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SmartTab_Access"));
    auto* page = new QWidget(tabs);
    auto* grid = new QGridLayout(page);
    auto* heading = new QLabel(QStringLiteral("Database path"), page);
    heading->setObjectName(QStringLiteral("Labels_4"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    grid->addWidget(heading, 0, 0, 1, 3);
    auto* label = new QLabel(QStringLiteral("Path"), page);
    label->setObjectName(QStringLiteral("Labels_2"));
    grid->addWidget(label, 1, 0);
    m_path = new QLineEdit(page);
    m_path->setObjectName(QStringLiteral("Text_hostname"));
    m_path->setMinimumWidth(360);
    label->setBuddy(m_path);
    grid->addWidget(m_path, 1, 1);
    auto* browse = new QPushButton(QStringLiteral("..."), page);
    browse->setObjectName(QStringLiteral("ButtonPlus_Browse"));
    browse->setToolTip(QStringLiteral("Seleziona il file database"));
    // Keeps the browse button from becoming the dialog's default button when it has the focus, so
    // Enter is not taken by the file chooser.
    browse->setAutoDefault(false);
    browse->setMaximumWidth(36);
    connect(browse, &QPushButton::clicked, this, &SqliteSettingsDialog::browse);
    grid->addWidget(browse, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(makeCheckButton(page));
    buttons->addWidget(makeOkButton(page));
    grid->addLayout(buttons, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);
    tabs->addTab(page, QStringLiteral("Database"));
    layout->addWidget(tabs);
    applyWindowStyle(this);
    // Filled after the layout is built: the box shows what is stored until the user types.
    m_path->setText(QuorvaneSDK::DatabaseConnection().get_DBAccessHost());
    // Fixes the window at the size its layout asks for, so it cannot be resized.
    setFixedSize(sizeHint());
}

QuorvaneSDK::ConnectionParameters SqliteSettingsDialog::candidate() const {
    QuorvaneSDK::DatabaseConnection stored;
    // A path of only blanks counts as none and falls back to the stored path. Logging of SQL is
    // always taken from the stored setting, never from this dialog.
    QString path = m_path->text().trimmed();
    if (path.isEmpty())
        path = stored.get_DBAccessHost();
    QuorvaneSDK::ConnectionParameters chosen = QuorvaneSDK::ConnectionParameters::sqlite(path);
    chosen.logSql = storedLogSql();
    return chosen;
}

void SqliteSettingsDialog::browse() {
    // With no chooser installed the button does nothing.
    if (!m_chooser)
        return;
    const QString chosen = m_chooser(this, m_path->text().trimmed());
    // A cancelled chooser leaves the path as it was.
    if (!chosen.isEmpty())
        m_path->setText(chosen);
}

bool SqliteSettingsDialog::allowCreating(const QuorvaneSDK::ConnectionParameters& settings) {
    // An existing file is never offered for creation, and no question is asked. A missing file
    // with no question function installed is not created either.
    if (QFileInfo::exists(settings.hostPath))
        return false;
    return m_question && m_question(settings.hostPath);
}

bool SqliteSettingsDialog::allowAddingToOtherData(
    const QuorvaneSDK::ConnectionParameters& settings) {
    // The question is asked only when holdsOtherData reports tables that are not the catalogue's.
    // Any other file gives false without asking.
    if (!QuorvaneApp::holdsOtherData(settings))
        return false;
    return m_otherDataQuestion && m_otherDataQuestion(settings.hostPath);
}

} // namespace QuorvaneGui
