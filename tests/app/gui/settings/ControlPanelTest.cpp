// The control panel's "Features" page and its closing: the switches with
// their lamps, the enabling rules, the number boxes read back and the
// settings written to Quorvane.ini.
#include "SettingsTestSupport.h"

#include "settings/ControlPanel.h"
#include "settings/LampButton.h"

#include "ExcludeRules.h"
#include "ExcludeSettings.h"
#include "engine/Database.h"
#include "foundation/Impostazioni.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace QuorvaneSDK;
using namespace QuorvaneGui;
using namespace QuorvaneTest;

namespace {

// No catalogue is used here, only a default Database. The settings differ from the defaults, with
// ImportPreviewText off, so the opening state shows both on and off switches and a disabled box.
class ControlPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        removeSettingsFiles();
        settings = Impostazioni().get_Values(true);
        settings.ScanCompressedFiles = true;
        settings.ScanCompressedFilesMaxSize = 500;
        settings.CreateWordIndex = true;
        settings.CreateWordMaxWords = 300;
        settings.ExtractTextOnly = true;
        // The padding spaces let OpensWithTheRecordShown see that the box shows the trimmed list
        // "txt,nfo".
        settings.ExtractTextOnlyFrom = QStringLiteral("  txt,nfo  ");
        settings.ImportPreviewText = false;
        settings.ImportPreviewMaxSize = 20;
        settings.ImportPreviewImage = true;
    }

    // Built on first use from the current `settings` and `database`, so a test may change either
    // beforehand. After m_panel.reset() the next call builds a new panel that reads what was
    // stored.
    ControlPanel& panel() {
        if (!m_panel) {
            // Shown, so that clicks and keys reach it as a user's do.
            m_panel = std::make_unique<ControlPanel>(settings, database);
            m_panel->show();
        }
        return *m_panel;
    }
    // Switches are LampButtons named ButtonPlus_Options_N; these tests use N = 0, 1, 2, 4 and 5.
    LampButton* option(int index) {
        return panel().findChild<LampButton*>(QStringLiteral("ButtonPlus_Options_%1").arg(index));
    }
    QLineEdit* box(const char* name) { return panel().findChild<QLineEdit*>(QLatin1String(name)); }
    // Replaces the box's text as a user types it.
    void type(const char* name, const QString& text) {
        QLineEdit* edit = box(name);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Reads Quorvane.ini back from disk, so the checks see what was written rather than the
    // panel's in-memory record.
    static QuorvaneSDK::SetUp written() { return Impostazioni().get_Values(true); }

    // The panel updates this record in place: tests read it right after clicks and typing.
    QuorvaneSDK::SetUp settings;
    Database database;
    std::unique_ptr<ControlPanel> m_panel;
};

TEST_F(ControlPanelTest, OpensWithTheRecordShown) {
    EXPECT_EQ(panel().windowTitle(), QStringLiteral("Control panel"));
    const auto* tabs = panel().findChild<QTabWidget*>(QStringLiteral("SmartTab_Options"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Features"));
    EXPECT_EQ(option(1)->text(), QStringLiteral("S&can compressed files"));
    EXPECT_EQ(option(0)->text(), QStringLiteral("Create &words index"));
    EXPECT_EQ(option(2)->text(), QStringLiteral("Extract w&ords only from"));
    EXPECT_EQ(option(4)->text(), QStringLiteral("Import &preview text"));
    EXPECT_EQ(option(5)->text(), QStringLiteral("Import &preview image"));
    EXPECT_TRUE(option(0)->toolTip().startsWith(QStringLiteral("If Quorvane recognizes")));
    EXPECT_TRUE(option(5)->toolTip().startsWith(QStringLiteral("If possibile, Quorvane")));
    EXPECT_EQ(box("Text_ImportPreviewKB")->toolTip(),
              QStringLiteral("Max quantity in KB of text took from text files. 0 means all "
                             "entire text file!"));

    // Every switch turned on in SetUp shows its lamp green; option 4 (ImportPreviewText, set
    // false) shows neither check nor green.
    for (int index : {1, 0, 2, 5}) {
        EXPECT_TRUE(option(index)->isChecked()) << index;
        EXPECT_TRUE(option(index)->showsGreen()) << index;
    }
    EXPECT_FALSE(option(4)->isChecked());
    EXPECT_FALSE(option(4)->showsGreen());
    EXPECT_EQ(box("Text_MaxCompressedSize")->text(), QStringLiteral("500"));
    EXPECT_EQ(box("Text_maxWords")->text(), QStringLiteral("300"));
    EXPECT_EQ(box("Text_ExtractType")->text(), QStringLiteral("txt,nfo"));
    EXPECT_EQ(box("Text_ImportPreviewKB")->text(), QStringLiteral("20"));
    // Checks only the horizontal-centre bit of the alignment; the vertical flags may be anything.
    EXPECT_EQ(box("Text_MaxCompressedSize")->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // Preview text is off: its size box is disabled.
    EXPECT_FALSE(box("Text_ImportPreviewKB")->isEnabled());
}

// Turning the word index off also turns extraction off and disables its switch and both boxes.
// Turning it on again re-enables the switch and Text_maxWords, but extraction stays off, so
// Text_ExtractType stays disabled.
TEST_F(ControlPanelTest, WordIndexOffSwitchesExtractionOffAndOnAgainLeavesItOffButEnabled) {
    QTest::mouseClick(option(0), Qt::LeftButton);
    EXPECT_FALSE(settings.CreateWordIndex);
    EXPECT_FALSE(settings.ExtractTextOnly);
    EXPECT_FALSE(option(2)->isChecked());
    EXPECT_FALSE(option(2)->showsGreen());
    EXPECT_FALSE(option(2)->isEnabled());
    EXPECT_FALSE(box("Text_maxWords")->isEnabled());
    EXPECT_FALSE(box("Text_ExtractType")->isEnabled());

    QTest::mouseClick(option(0), Qt::LeftButton);
    EXPECT_TRUE(settings.CreateWordIndex);
    EXPECT_TRUE(option(0)->showsGreen());
    EXPECT_FALSE(settings.ExtractTextOnly);
    EXPECT_FALSE(option(2)->isChecked());
    EXPECT_TRUE(option(2)->isEnabled());
    EXPECT_TRUE(box("Text_maxWords")->isEnabled());
    EXPECT_FALSE(box("Text_ExtractType")->isEnabled());
}

// Each switch flips its field and enables the box that belongs to it.
struct SwitchCase {
    // Object-name suffix of the LampButton, as option() takes it.
    int option;
    // Pointer to the SetUp member the switch must flip.
    bool QuorvaneSDK::SetUp::*field;
    const char* box; // nullptr: no box of its own
    // Used as the instantiated test's name.
    const char* name;
};

class ControlPanelSwitchTest : public ControlPanelTest,
                               public ::testing::WithParamInterface<SwitchCase> {};

// Two rounds flip the switch and flip it back, testing both directions from the SetUp value. For
// example, ImportPreviewText goes false to true, then true to false.
TEST_P(ControlPanelSwitchTest, ClickFlipsTheFieldLampAndBox) {
    const SwitchCase c = GetParam();
    for (int round = 0; round < 2; ++round) {
        const bool before = settings.*c.field;
        QTest::mouseClick(option(c.option), Qt::LeftButton);
        EXPECT_EQ(settings.*c.field, !before);
        EXPECT_EQ(option(c.option)->isChecked(), !before);
        EXPECT_EQ(option(c.option)->showsGreen(), !before);
        if (c.box) {
            EXPECT_EQ(box(c.box)->isEnabled(), !before) << c.box;
        }
    }
}

// The generator returns each case's `name`, so a failure names the switch rather than an index.
INSTANTIATE_TEST_SUITE_P(
    Switches, ControlPanelSwitchTest,
    ::testing::Values(
        SwitchCase{1, &QuorvaneSDK::SetUp::ScanCompressedFiles, "Text_MaxCompressedSize",
                   "ScanCompressedFiles"},
        SwitchCase{0, &QuorvaneSDK::SetUp::CreateWordIndex, "Text_maxWords", "CreateWordIndex"},
        SwitchCase{2, &QuorvaneSDK::SetUp::ExtractTextOnly, "Text_ExtractType", "ExtractTextOnly"},
        SwitchCase{4, &QuorvaneSDK::SetUp::ImportPreviewText, "Text_ImportPreviewKB",
                   "ImportPreviewText"},
        SwitchCase{5, &QuorvaneSDK::SetUp::ImportPreviewImage, nullptr, "ImportPreviewImage"}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// Closing reads every box. "KB" gives 0, " 1200 words" gives 1200, and "99999" is capped at 32767.
// The extension list is trimmed and its empty pieces dropped. Option 4 is clicked first because
// its box is disabled until then.
TEST_F(ControlPanelTest, ClosingReadsTheBoxesAndWritesTheSettings) {
    QTest::mouseClick(option(4), Qt::LeftButton); // preview text on: its box takes input
    type("Text_MaxCompressedSize", QStringLiteral("KB"));
    type("Text_maxWords", QStringLiteral(" 1200 words"));
    type("Text_ImportPreviewKB", QStringLiteral("99999"));
    type("Text_ExtractType", QStringLiteral("  txt, doc ,, nfo  "));
    QTest::mouseClick(option(5), Qt::LeftButton);
    QSignalSpy end(&panel(), &ControlPanel::endProgramRequested);
    panel().show();
    // Outside set-up mode, closing writes the settings but emits no endProgramRequested.
    EXPECT_TRUE(panel().close());

    const QuorvaneSDK::SetUp stored = written();
    EXPECT_EQ(stored.ScanCompressedFilesMaxSize, 0); // no digits
    EXPECT_EQ(stored.CreateWordMaxWords, 1200);
    EXPECT_EQ(stored.ImportPreviewMaxSize, 32767);
    EXPECT_EQ(stored.ExtractTextOnlyFrom, QStringLiteral("txt,doc,nfo"));
    EXPECT_FALSE(stored.ImportPreviewImage);
    EXPECT_TRUE(stored.ScanCompressedFiles);
    EXPECT_EQ(settings.ScanCompressedFilesMaxSize, 0); // the program's record too
    // Opened from the main window: the program goes on.
    EXPECT_EQ(end.count(), 0);
}

// The record follows every edit, before closing: "42" gives 42, and text without leading digits
// gives 0.
TEST_F(ControlPanelTest, TheRecordFollowsTheBoxesBeforeClosing) {
    type("Text_maxWords", QStringLiteral("42"));
    EXPECT_EQ(settings.CreateWordMaxWords, 42);
    type("Text_maxWords", QStringLiteral("none"));
    EXPECT_EQ(settings.CreateWordMaxWords, 0);
}

// Option 1 starts on, so this click stores false; in set-up mode closing both writes the settings
// and emits endProgramRequested once.
TEST_F(ControlPanelTest, ClosingInSetUpModeWritesTheSettingsAndEndsTheProgram) {
    panel().set_OnlySetUp();
    QTest::mouseClick(option(1), Qt::LeftButton);
    type("Text_maxWords", QStringLiteral("64"));
    QSignalSpy end(&panel(), &ControlPanel::endProgramRequested);
    panel().show();
    EXPECT_TRUE(panel().close());
    EXPECT_EQ(end.count(), 1);
    const QuorvaneSDK::SetUp stored = written();
    EXPECT_FALSE(stored.ScanCompressedFiles);
    EXPECT_EQ(stored.CreateWordMaxWords, 64);
}

// After Escape the panel is still visible.
TEST_F(ControlPanelTest, EscapeDoesNotCloseThePanel) {
    panel().show();
    QTest::keyClick(&panel(), Qt::Key_Escape);
    EXPECT_TRUE(panel().isVisible());
}

// The Exclude page shows the global rules (the defaults at first), and
// what the user types there is what Quorvane.ini holds after closing.
TEST_F(ControlPanelTest, TheExcludePageEditsTheGlobalRules) {
    // The Exclude page is tab index 2. It first shows the default rules, one per line.
    auto* tabs = panel().findChild<QTabWidget*>(QStringLiteral("SmartTab_Options"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Exclude"));
    tabs->setCurrentIndex(2);
    auto* rules = panel().findChild<QPlainTextEdit*>(QStringLiteral("Text_GlobalExcludes"));
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->toPlainText(),
              QuorvaneCataloguing::defaultExcludeRules().join(QLatin1Char('\n')));

    rules->selectAll();
    QTest::keyClick(rules, Qt::Key_Delete);
    // Two rules separated by an empty line; the stored list holds only the two rules, so empty
    // lines are dropped.
    QTest::keyClicks(rules, QStringLiteral("*.tmp"));
    QTest::keyClick(rules, Qt::Key_Return);
    QTest::keyClick(rules, Qt::Key_Return);
    QTest::keyClicks(rules, QStringLiteral("node_modules/"));
    EXPECT_TRUE(panel().close());
    EXPECT_EQ(QuorvaneApp::globalExcludeRules(),
              (QStringList{QStringLiteral("*.tmp"), QStringLiteral("node_modules/")}));

    // Opened again it shows them; Defaults brings the first ones back.
    m_panel.reset();
    // A new panel shows the stored rules, proving they were read back from the settings rather
    // than kept in the old panel.
    rules = panel().findChild<QPlainTextEdit*>(QStringLiteral("Text_GlobalExcludes"));
    EXPECT_EQ(rules->toPlainText(), QStringLiteral("*.tmp\nnode_modules/"));
    // Defaults restores the default text, and closing stores that list.
    QTest::mouseClick(panel().findChild<QPushButton*>(QStringLiteral("Command_ExcludeDefaults")),
                      Qt::LeftButton);
    EXPECT_TRUE(panel().close());
    EXPECT_EQ(QuorvaneApp::globalExcludeRules(), QuorvaneCataloguing::defaultExcludeRules());

    // No rule at all is kept as such, not taken for the defaults.
    m_panel.reset();
    // An empty text is stored as an empty list and is not replaced by the defaults.
    panel().findChild<QPlainTextEdit*>(QStringLiteral("Text_GlobalExcludes"))->clear();
    EXPECT_TRUE(panel().close());
    EXPECT_TRUE(QuorvaneApp::globalExcludeRules().isEmpty());
}

// Set-up mode is there for a catalogue that is broken: looking at the
// database page reads nothing from it (no error report), the button does.
TEST_F(ControlPanelTest, InSetUpModeTheDatabasePageReadsTheCatalogueOnlyWhenAsked) {
    RecordingPresenter presenter;
    // A path inside a fresh temporary folder that does not exist; the database is pointed at it
    // with SqlSyntax::Access2000 before the panel is built.
    const QString missing =
        QDir(makeTempFolder(QStringLiteral("qv-setup"))).filePath(QStringLiteral("gone.sqlite"));
    database.set_DBPredefinito(SqlSyntax::Access2000);
    database.set_HostPath(missing);
    panel().set_OnlySetUp();
    panel().findChild<QTabWidget*>(QStringLiteral("SmartTab_Options"))->setCurrentIndex(1);
    auto* summary = panel().findChild<QLabel*>(QStringLiteral("Label_DatabaseSummary"));
    // In set-up mode, showing the page only names the path and says the catalogue is read on
    // request: no pop-up or question appears.
    EXPECT_TRUE(summary->text().contains(missing)) << summary->text().toStdString();
    EXPECT_TRUE(summary->text().contains(QStringLiteral("read only when you ask")));
    EXPECT_TRUE(presenter.questions.isEmpty());
    EXPECT_TRUE(presenter.popUps.isEmpty());

    auto* read = panel().findChild<QPushButton*>(QStringLiteral("ButtonPlus_ReadSummary"));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->isVisible());
    // Polls like waitForJobs for up to 30000 ms, but on the summary's text, because the read runs
    // on the catalogue worker.
    read->click();
    // The counts are read on the catalogue worker: wait for its answer.
    QElapsedTimer timer;
    timer.start();
    while (!summary->text().contains(QStringLiteral("cannot be read now")) &&
           timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(summary->text().contains(QStringLiteral("cannot be read now")))
        << summary->text().toStdString();
    // Trying to read the missing catalogue did not create its file.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// Outside set-up mode the read button exists but is hidden.
TEST_F(ControlPanelTest, OutsideSetUpModeTheDatabasePageHasNoReadButton) {
    panel().findChild<QTabWidget*>(QStringLiteral("SmartTab_Options"))->setCurrentIndex(1);
    EXPECT_FALSE(
        panel().findChild<QPushButton*>(QStringLiteral("ButtonPlus_ReadSummary"))->isVisible());
}

} // namespace
