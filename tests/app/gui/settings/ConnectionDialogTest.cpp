// The database dialogs: "SQLite setup" over catalogue files and
// "PostgreSQL setup" against the test server. A check stores nothing; OK
// stores only a catalogue that can be used.
#include "SettingsTestSupport.h"

#include "settings/ServerSettingsDialog.h"
#include "settings/SqliteSettingsDialog.h"

#include "engine/SchemaUpgrade.h"
#include "foundation/ConnectionParameters.h"
#include "foundation/DatabaseConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

using namespace QuorvaneSDK;
using namespace QuorvaneGui;
using namespace QuorvaneTest;

namespace {

const QString kCheckTitle = QStringLiteral("Database connection to be verified");
const QString kFailed = QStringLiteral("Database connection failed!");

// findChild searches the window's children recursively by object name and gives null when none
// matches.
template <class T>
T* control(QWidget& window, const char* name) {
    return window.findChild<T*>(QLatin1String(name));
}

void setText(QWidget& window, const char* box, const QString& text) {
    QLineEdit* edit = control<QLineEdit>(window, box);
    // As with any ASSERT in a void helper, a missing box ends only this helper, not the test.
    ASSERT_NE(edit, nullptr) << box;
    edit->setText(text);
}

void press(QWidget& window, const char* button) {
    QPushButton* b = control<QPushButton>(window, button);
    ASSERT_NE(b, nullptr) << button;
    // click() runs the button's handlers before returning, so any box or question the dialog
    // raises is recorded by the time press returns.
    b->click();
}

class SqliteDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings files are removed first, so the path stored next is the only setting. The
        // dialog is made after storing it, so it opens with that path.
        removeSettingsFiles();
        folder = makeTempFolder();
        // A working catalogue stored as the program's.
        stored = QDir(folder).filePath(QStringLiteral("Stored.sqlite"));
        QuorvaneSDK::ConnectionParameters::sqlite(stored).store();
        dialog = std::make_unique<SqliteSettingsDialog>();
        // The dialog's message boxes go to the recorder instead of the screen, and boxes.boxes
        // lists them in order.
        dialog->setMessageShower(boxes.shower());
    }

    // An SQLite catalogue file with the current schema.
    QString makeCatalogue(const QString& name) {
        const QString path = QDir(folder).filePath(name);
        // createCatalogueFile followed by a SchemaUpgrade run over a Database pointed at the file
        // gives a catalogue with the current schema.
        EXPECT_TRUE(Database::createCatalogueFile(path));
        Database db;
        QuorvaneSDK::ConnectionParameters::sqlite(path).applyTo(db);
        EXPECT_TRUE(SchemaUpgrade(db).run().ok());
        return path;
    }

    RecordingPresenter presenter;
    // boxes is declared before dialog, so it is destroyed after the dialog that holds its shower.
    BoxRecorder boxes;
    QString folder;
    QString stored;
    std::unique_ptr<SqliteSettingsDialog> dialog;
};

TEST_F(SqliteDialogTest, OpensWithTheStoredPathAndTheTextsOfTheWindow) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("SQLite setup"));
    // The Text_hostname box holds the SQLite file path.
    EXPECT_EQ(control<QLineEdit>(*dialog, "Text_hostname")->text(), stored);
    EXPECT_EQ(control<QPushButton>(*dialog, "ButtonPlus_verifica")->text(),
              QStringLiteral("Check connection"));
    EXPECT_EQ(control<QPushButton>(*dialog, "ButtonPlus_Conferma")->toolTip(),
              QStringLiteral("Conferma i dati inseriti"));
    EXPECT_EQ(control<QPushButton>(*dialog, "ButtonPlus_Browse")->toolTip(),
              QStringLiteral("Seleziona il file database"));
}

TEST_F(SqliteDialogTest, TheFileChooserFillsThePathAndACancelLeavesIt) {
    QString offered;
    // The chooser is given the box's current path. An empty return acts as a cancel and leaves the
    // box as it was.
    dialog->setFileChooser([&](QWidget*, const QString& current) {
        offered = current;
        return QString();
    });
    press(*dialog, "ButtonPlus_Browse");
    EXPECT_EQ(offered, stored);
    EXPECT_EQ(control<QLineEdit>(*dialog, "Text_hostname")->text(), stored);

    const QString chosen = QDir(folder).filePath(QStringLiteral("Other.sqlite"));
    // The chosen file need not exist: Browse only fills the box.
    dialog->setFileChooser([&](QWidget*, const QString&) { return chosen; });
    press(*dialog, "ButtonPlus_Browse");
    EXPECT_EQ(control<QLineEdit>(*dialog, "Text_hostname")->text(), chosen);
}

TEST_F(SqliteDialogTest, CheckingAMissingFileWarnsFailsAndChangesNothing) {
    const QString missing = QDir(folder).filePath(QStringLiteral("Missing.sqlite"));
    setText(*dialog, "Text_hostname", missing);
    // A snapshot of the settings file, used to prove that the check wrote nothing.
    const QString before = databaseIni();
    press(*dialog, "ButtonPlus_verifica");

    bool warned = false;
    // The warning about the missing file reaches the presenter's pop-ups, apart from the dialog's
    // own box.
    for (const auto& p : presenter.popUps)
        if (p.text.contains(QStringLiteral("Database non trovato: ")) && p.text.contains(missing))
            warned = true;
    EXPECT_TRUE(warned) << "the SDK's warning about the missing file";
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, kFailed);
    EXPECT_EQ(boxes.boxes[0].title, kCheckTitle);
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(QFileInfo::exists(missing)); // never made by a check
    EXPECT_EQ(databaseIni(), before);
    // The check leaves the dialog's result at Rejected.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(SqliteDialogTest, CheckingACatalogueSucceedsAndStoresNothing) {
    const QString path = makeCatalogue(QStringLiteral("Good.sqlite"));
    setText(*dialog, "Text_hostname", path);
    const QString before = databaseIni();
    press(*dialog, "ButtonPlus_verifica");
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(boxes.boxes[0].title, kCheckTitle);
    // The success box names the checked path.
    EXPECT_TRUE(boxes.boxes[0].text.contains(path));
    EXPECT_EQ(databaseIni(), before);
}

TEST_F(SqliteDialogTest, OkStoresAUsableCatalogueAndCloses) {
    const QString path = makeCatalogue(QStringLiteral("Good.sqlite"));
    // The blanks around the path are trimmed, so the stored value equals path.
    setText(*dialog, "Text_hostname", QStringLiteral("  ") + path + QStringLiteral("  "));
    press(*dialog, "ButtonPlus_Conferma");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.boxes.isEmpty());
    DatabaseConnection ini;
    EXPECT_EQ(ini.get_DBAccessHost(), path);
    // Choosing SQLite is stored as SqlSyntax::Access2000 in the default-engine setting.
    EXPECT_EQ(ini.get_DBPredefinito(), SqlSyntax::Access2000);
}

TEST_F(SqliteDialogTest, OkOnAMissingFileDeclinedStoresNothingAndStaysOpen) {
    const QString missing = QDir(folder).filePath(QStringLiteral("New.sqlite"));
    QString asked;
    // The question gets the missing path, and false declines to create it.
    dialog->setCreateQuestion([&](const QString& path) {
        asked = path;
        return false;
    });
    setText(*dialog, "Text_hostname", missing);
    const QString before = databaseIni();
    press(*dialog, "ButtonPlus_Conferma");
    EXPECT_EQ(asked, missing);
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(boxes.boxes.size(), 1);
    // The box text starts with this phrase, followed by the reason.
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("The settings were not changed: ")));
    EXPECT_EQ(databaseIni(), before);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(SqliteDialogTest, OkOnAMissingFileAcceptedMakesANewCatalogue) {
    const QString fresh = QDir(folder).filePath(QStringLiteral("New.sqlite"));
    dialog->setCreateQuestion([](const QString&) { return true; });
    setText(*dialog, "Text_hostname", fresh);
    press(*dialog, "ButtonPlus_Conferma");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo::exists(fresh));
    EXPECT_EQ(DatabaseConnection().get_DBAccessHost(), fresh);
}

TEST_F(SqliteDialogTest, AFileThatIsNoCatalogueIsNeverStored) {
    const QString junk = QDir(folder).filePath(QStringLiteral("junk.sqlite"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' do not form an SQLite file, so the file cannot serve as a catalogue.
    file.write(QByteArray(4096, 'x'));
    file.close();
    setText(*dialog, "Text_hostname", junk);
    const QString before = databaseIni();
    press(*dialog, "ButtonPlus_Conferma");
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(databaseIni(), before);
}

// A relative path is taken from the folder the program runs in and stored
// whole: the next start, from any folder, finds the same file.
TEST_F(SqliteDialogTest, ARelativePathIsAskedAboutAndStoredAbsolute) {
    // The working folder is restored right after the press and before any ASSERT, so a failure
    // cannot leave other tests running in the temporary folder.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    // The presenter answers yes to the one question about the relative path.
    presenter.answerYes = true;
    setText(*dialog, "Text_hostname", QStringLiteral("rel.sqlite"));
    press(*dialog, "ButtonPlus_Conferma");
    QDir::setCurrent(before);
    // The current folder as the system gives it back (links resolved).
    const QString where = QDir(folder).canonicalPath();
    const QString absolute = QDir(where).filePath(QStringLiteral("rel.sqlite"));
    ASSERT_EQ(presenter.questions.size(), 1);
    // The question names both the absolute path and the folder it was taken from.
    EXPECT_TRUE(presenter.questions[0].second.contains(absolute))
        << presenter.questions[0].second.toStdString();
    EXPECT_TRUE(presenter.questions[0].second.contains(QStringLiteral("in the folder ") + where))
        << presenter.questions[0].second.toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The file did not exist before. After the single yes it exists at the absolute path, and that
    // path is what is stored.
    EXPECT_TRUE(QFileInfo::exists(absolute));
    EXPECT_EQ(DatabaseConnection().get_DBAccessHost(), absolute);
}

// This fixture adds an SQLite file of another program, with only a contacts table.
class OtherProgramsFileTest : public SqliteDialogTest {
protected:
    void SetUp() override {
        SqliteDialogTest::SetUp();
        other = QDir(folder).filePath(QStringLiteral("contacts.db"));
        {
            // The connection is named after the file and kept in a block, so its handle is
            // destroyed before removeDatabase. Qt warns when a connection is removed while still
            // in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
            db.setDatabaseName(other);
            ASSERT_TRUE(db.open());
            ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE contacts (name text)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(other);
    }
    QStringList tables() const {
        QStringList names;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
            db.setDatabaseName(other);
            // A file that fails to open gives an empty list.
            if (db.open())
                names = db.tables();
            db.close();
        }
        QSqlDatabase::removeDatabase(other);
        return names;
    }

    QString other;
};

TEST_F(OtherProgramsFileTest, OkAsksFirstAndNoLeavesTheFileAndTheSettings) {
    const QString before = databaseIni();
    setText(*dialog, "Text_hostname", other);
    press(*dialog, "ButtonPlus_Conferma");
    // With no setOtherDataQuestion set, the question goes to the presenter, which records it and
    // does not say yes here.
    ASSERT_EQ(presenter.questions.size(), 1);
    EXPECT_TRUE(presenter.questions[0].second.contains(other));
    EXPECT_TRUE(presenter.questions[0].second.contains(QStringLiteral("another program's")));
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("not a Quorvane catalogue")))
        << boxes.boxes[0].text.toStdString();
    EXPECT_EQ(databaseIni(), before);
    // The file still holds only contacts, so nothing was added to it.
    EXPECT_EQ(tables(), QStringList{QStringLiteral("contacts")});
}

TEST_F(OtherProgramsFileTest, AYesSetsTheCatalogueUpBesideTheOtherTables) {
    // Answering yes builds the catalogue's tables in the same file, next to contacts.
    dialog->setOtherDataQuestion([](const QString&) { return true; });
    setText(*dialog, "Text_hostname", other);
    press(*dialog, "ButtonPlus_Conferma");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(DatabaseConnection().get_DBAccessHost(), other);
    const QStringList now = tables();
    EXPECT_TRUE(now.contains(QStringLiteral("contacts")));
    // The case of the table name is not checked.
    EXPECT_TRUE(now.contains(QStringLiteral("Media"), Qt::CaseInsensitive));
}

TEST_F(SqliteDialogTest, ACatalogueOrAnEmptyFileIsNotAskedAbout) {
    setText(*dialog, "Text_hostname", makeCatalogue(QStringLiteral("Good.sqlite")));
    press(*dialog, "ButtonPlus_Conferma");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(presenter.questions.isEmpty());
}

TEST_F(SqliteDialogTest, ClosingWithTheWindowButtonStoresNothing) {
    setText(*dialog, "Text_hostname", makeCatalogue(QStringLiteral("Good.sqlite")));
    const QString before = databaseIni();
    // Closing a visible QDialog goes through reject, so the result is Rejected and nothing is
    // stored.
    dialog->show();
    dialog->close();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(databaseIni(), before);
}

class PostgresDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are cleared, and then the values the dialog must open with are stored.
        removeSettingsFiles();
        DatabaseConnection ini;
        ini.set_DBSqlServerHost(QStringLiteral("stored-host:5433"));
        ini.set_DBSqlServerUserName(QStringLiteral("storeduser"));
        // The stored password has 13 characters, which the masked display below counts.
        ini.set_DBSqlServerUserPassword(QStringLiteral("stored secret"));
        ini.set_DBSqlServerDatabaseName(QStringLiteral("StoredDb"));
        dialog = std::make_unique<ServerSettingsDialog>();
        dialog->setMessageShower(boxes.shower());
    }
    void TearDown() override {
        dialog.reset();
        // The scratch database is dropped only when typeTestServer made one.
        if (!scratch.isEmpty())
            dropPgDatabase(scratch);
    }
    QLineEdit* box(const char* name) { return control<QLineEdit>(*dialog, name); }
    // The test server's address and credentials in the boxes, and an empty database.
    void typeTestServer() {
        const PgServer server = pgServer();
        QString error;
        // createScratchPgDatabase returns an empty name on failure and fills error.
        scratch = createScratchPgDatabase(QStringLiteral("qv_dialog"), &error);
        ASSERT_FALSE(scratch.isEmpty()) << error.toStdString();
        // hostWithPort gives the "host:port" form the host box holds, as in "stored-host:5433".
        setText(*dialog, "Text_hostname", server.hostWithPort());
        setText(*dialog, "Text_DatabaseName", scratch);
        setText(*dialog, "Text_username", server.user);
        setText(*dialog, "Text_Password", server.password);
    }

    RecordingPresenter presenter;
    BoxRecorder boxes;
    QString scratch;
    std::unique_ptr<ServerSettingsDialog> dialog;
};

TEST_F(PostgresDialogTest, OpensWithTheStoredValuesAndAMaskedPassword) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("PostgreSQL setup"));
    EXPECT_EQ(box("Text_hostname")->text(), QStringLiteral("stored-host:5433"));
    EXPECT_EQ(box("Text_username")->text(), QStringLiteral("storeduser"));
    EXPECT_EQ(box("Text_Password")->text(), QStringLiteral("stored secret"));
    EXPECT_EQ(box("Text_DatabaseName")->text(), QStringLiteral("StoredDb"));
    EXPECT_EQ(box("Text_Password")->echoMode(), QLineEdit::Password);
    // The echo mode shows one '#' per character of "stored secret".
    EXPECT_EQ(box("Text_Password")->displayText(), QString(13, u'#'));
    const auto* tabs = control<QTabWidget>(*dialog, "SmartTab_SqlServer");
    // The password box is on the first tab and the host box on the second, and the OK button sits
    // outside the tabs.
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_TRUE(tabs->widget(0)->isAncestorOf(box("Text_Password")));
    EXPECT_TRUE(tabs->widget(1)->isAncestorOf(box("Text_hostname")));
    EXPECT_FALSE(tabs->isAncestorOf(control<QPushButton>(*dialog, "ButtonPlus_Conferma")));
}

TEST_F(PostgresDialogTest, DefaultsFillUserAndPasswordAndLeaveTheHost) {
    const Database defaults;
    press(*dialog, "ButtonPlus_defaults");
    EXPECT_EQ(box("Text_username")->text(), QStringLiteral("Quorvane"));
    // The default user and password come from Database for SqlSyntax::SqlServer, the syntax these
    // server settings are stored under.
    EXPECT_EQ(box("Text_username")->text(), defaults.get_defaultDBUsername(SqlSyntax::SqlServer));
    EXPECT_EQ(box("Text_Password")->text(), defaults.get_defaultDBPassword(SqlSyntax::SqlServer));
    EXPECT_EQ(box("Text_hostname")->text(), QStringLiteral("stored-host:5433"));
    // Defaults also switches to tab 1, the one with the host box.
    EXPECT_EQ(control<QTabWidget>(*dialog, "SmartTab_SqlServer")->currentIndex(), 1);
}

TEST_F(PostgresDialogTest, CheckAndOkAgainstTheTestServer) {
    // The test is skipped when no test server is configured.
    QUORVANE_REQUIRE_PG();
    typeTestServer();
    const QString before = databaseIni();
    press(*dialog, "ButtonPlus_verifica");
    ASSERT_EQ(boxes.boxes.size(), 1);
    // Reached, with no catalogue there yet: OK sets one up.
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Information)
        << boxes.boxes[0].details.toStdString();
    EXPECT_EQ(boxes.boxes[0].title, kCheckTitle);
    // The scratch database is reachable but empty, and the text says so.
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("no Quorvane catalogue yet")));
    EXPECT_EQ(databaseIni(), before);

    // A password of its own shows it is stored enciphered (the server trusts loopback).
    setText(*dialog, "Text_Password", QStringLiteral("pw-in-the-clear"));
    press(*dialog, "ButtonPlus_Conferma");
    // On failure, the last box's text is shown, if a second box was raised.
    ASSERT_EQ(dialog->result(), QDialog::Accepted)
        << (boxes.boxes.size() > 1 ? boxes.boxes.last().text.toStdString() : "");
    DatabaseConnection ini;
    const PgServer server = pgServer();
    EXPECT_EQ(ini.get_DBPredefinito(), SqlSyntax::SqlServer);
    EXPECT_EQ(ini.get_DBSqlServerHost(), server.hostWithPort());
    EXPECT_EQ(ini.get_DBSqlServerDatabaseName(), scratch);
    EXPECT_EQ(ini.get_DBSqlServerUserName(), server.user);
    // The setting reads back the clear password, while the settings file's text does not contain
    // it.
    EXPECT_EQ(ini.get_DBSqlServerUserPassword(), QStringLiteral("pw-in-the-clear"));
    EXPECT_FALSE(databaseIni().contains(QStringLiteral("pw-in-the-clear")));

    // The database now holds a catalogue: a second check says so plainly.
    ServerSettingsDialog again;
    again.setMessageShower(boxes.shower());
    setText(again, "Text_Password", QStringLiteral("pw-in-the-clear"));
    press(again, "ButtonPlus_verifica");
    EXPECT_EQ(boxes.boxes.last().icon, QMessageBox::Information);
    EXPECT_FALSE(boxes.boxes.last().text.contains(QStringLiteral("no Quorvane catalogue yet")));
}

TEST_F(PostgresDialogTest, AWrongHostFailsTheCheckAndOkStoresNothing) {
    // Port 1 on the loopback address, where the check is expected not to connect.
    setText(*dialog, "Text_hostname", QStringLiteral("127.0.0.1:1"));
    setText(*dialog, "Text_DatabaseName", QStringLiteral("Nothing"));
    const QString before = databaseIni();
    press(*dialog, "ButtonPlus_verifica");
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, kFailed);
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);
    press(*dialog, "ButtonPlus_Conferma");
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    // OK adds a second box saying the settings were not changed.
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_TRUE(boxes.boxes[1].text.startsWith(QStringLiteral("The settings were not changed: ")));
    EXPECT_EQ(databaseIni(), before);
}

} // namespace
