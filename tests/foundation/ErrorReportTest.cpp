// The written error report, the pop-up notice and the SDK's listener.
#include "SdkTestSupport.h"

#include "foundation/BaseFolder.h"
#include "foundation/ErrorReport.h"
#include "foundation/Reporting.h"
#include "foundation/SDKMessages.h"

#include <QFile>

using namespace QuorvaneSDK;

namespace {

// Reads the SDK's log from the base folder as UTF-8. If the file cannot be opened it returns an
// empty string, so a later contains() check fails instead of the test stopping.
QString logText() {
    QFile f(baseFolder() + "/QuorvaneSDK.log");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Fills every field, so each optional line of the report appears. FullText's expected text depends
// on these exact values, and the Procedure line joins className and routine with a dot, giving
// "QuorvaneSDK.QuorvaneSDK.get_File".
ErrorReportData sample() {
    ErrorReportData d;
    d.className = "QuorvaneSDK";
    d.routine = "QuorvaneSDK.get_File";
    d.number = 3021;
    d.source = "SQLite";
    d.description = "no such table: Files";
    d.dbUsed = "SQLite";
    d.additionalInformation = "4::SELECT * FROM Files";
    d.showInstanceInfo = true;
    d.stack = "(1) SQLite - no such table: Files [1]";
    return d;
}

} // namespace

TEST(ErrorReport, FullText) {
    // Other tests of this program rely on the hook the settings install.
    const auto installed = reportContext().programVersion;
    // Pins the version hook so the report's version line reads a known value. The saved hook is
    // put back at the end of the test.
    reportContext().programVersion = [] { return QStringLiteral("1.2.3"); };
    // The report is framed by a rule of 93 dashes, and its stack part by lines of 80 equals signs.
    // Every line ends in CRLF, including the last one.
    const QString rule(93, '-');
    const QString eq(80, '=');
    const QString expected =
        rule + "\r\n" + "Procedure: QuorvaneSDK.QuorvaneSDK.get_File\r\n" +
        "Error.Source: SQLite\r\n" + "Error.Number: 3021\r\n" +
        "Error.Description: no such table: Files\r\n" + "DB Used: SQLite\r\n" +
        "AdditionalInformation: 4::SELECT * FROM Files\r\n" + "Quorvane.version: 1.2.3\r\n" +
        "Quorvane.SDK v.: SDK version: " QUORVANE_TEST_SDK_VERSION "\r\n" +
        "Quorvane.Instance: \r\n" + rule + "\r\n" + eq + "\r\n" + "Errors stack:\r\n" +
        "(1) SQLite - no such table: Files [1]\r\n" + eq + "\r\n";
    // EXPECT_EQ does not return on a mismatch, so the next line always runs and the hook is
    // restored. An ASSERT here would leave "1.2.3" installed for later tests.
    EXPECT_EQ(buildErrorReport(sample()), expected);
    reportContext().programVersion = installed;
}

// With the database name and extra information empty and the instance flag off, those lines are
// expected to be left out. A stack holding only blanks and a CRLF counts as empty. The report then
// ends with the SDK version line followed by the closing rule.
TEST(ErrorReport, OptionalLinesAreLeftOut) {
    ErrorReportData d = sample();
    d.dbUsed.clear();
    d.additionalInformation.clear();
    d.showInstanceInfo = false;
    d.stack = "  \r\n ";
    const QString text = buildErrorReport(d);
    EXPECT_FALSE(text.contains("DB Used:"));
    EXPECT_FALSE(text.contains("AdditionalInformation:"));
    EXPECT_FALSE(text.contains("Quorvane.Instance:"));
    EXPECT_FALSE(text.contains("Errors stack:"));
    EXPECT_TRUE(text.endsWith("Quorvane.SDK v.: SDK version: " QUORVANE_TEST_SDK_VERSION "\r\n" +
                              QString(93, '-') + "\r\n"));
}

// The recording presenter captures the clipboard, the questions and the opened URLs. Answering yes
// means the forum link is expected to be opened once.
TEST(ErrorReport, IsLoggedCopiedAndOffersTheForum) {
    QuorvaneTest::RecordingPresenter presenter;
    presenter.answerYes = true;
    const QString text = ShowErrorReport(sample());
    // The log is expected to hold the report indented by two spaces and followed by CRLF.
    EXPECT_TRUE(logText().contains("  " + text + "\r\n"));
    EXPECT_EQ(presenter.clipboard, text);
    ASSERT_EQ(presenter.questions.size(), 1);
    // Each recorded question is a pair: first is the title, second is the body. The body opens
    // with a fixed sentence and ends with the report itself.
    EXPECT_EQ(presenter.questions.first().first,
              "Errore: consigliato il collegamento con il forum");
    EXPECT_TRUE(presenter.questions.first().second.startsWith("Si è verificato un errore.\r\n"));
    // The system's clipboard, on every system the program runs on.
    EXPECT_TRUE(presenter.questions.first().second.contains("negli appunti (clipboard)"));
    EXPECT_FALSE(presenter.questions.first().second.contains("Windows"));
    EXPECT_TRUE(presenter.questions.first().second.endsWith(
        "Desideri collegarti al forum di supporto adesso?\r\n" + text));
    EXPECT_EQ(presenter.urls, QStringList{QString(kSupportForumUrl)});

    // Answering no must open nothing more, so the URL list keeps its single entry.
    presenter.answerYes = false;
    ShowErrorReport(sample());
    EXPECT_EQ(presenter.urls.size(), 1);
}

// No presenter is alive here, so nothing is shown and only the log is written. The description
// carries the current milliseconds so that an entry left by an earlier test cannot satisfy the
// check.
TEST(ErrorReport, WithoutPresenterOnlyTheLogIsWritten) {
    ErrorReportData d = sample();
    d.description = "only-logged-" + QString::number(QDateTime::currentMSecsSinceEpoch());
    ShowErrorReport(d);
    EXPECT_TRUE(logText().contains(d.description));
}

// Each row gives the seconds passed in, the seconds expected back, the display time and the sound.
// A warning given 10 seconds is raised to 30; one given 5 keeps 5. The error row expects 32000 ms
// while its seconds stay 10.
TEST(PopUp, WarningsLastLongerAndErrorsShowTheSupportText) {
    QuorvaneTest::RecordingPresenter presenter;
    struct Case {
        MessageType kind;
        qint16 secs;
        qint16 secsAfter;
        int displayMs;
        const char* sound;
    } cases[] = {
        {MessageType::Warning, 10, 30, 30000, "message.wav"},
        {MessageType::Warning, 5, 5, 5000, "message.wav"},
        {MessageType::Normal, 10, 10, 10000, "alert.wav"},
        {MessageType::Error, 10, 10, 32000, "alarm.wav"},
    };
    for (const Case& c : cases) {
        // Cleared per case, so the size and empty-clipboard checks see only this call.
        presenter.popUps.clear();
        presenter.clipboard.clear();
        // Copied into locals because the call can change the seconds, as the next check shows.
        qint16 secs = c.secs;
        MessageType kind = c.kind;
        ShowPopUpMessage("the message", secs, kind);
        EXPECT_EQ(secs, c.secsAfter);
        ASSERT_EQ(presenter.popUps.size(), 1);
        const auto& p = presenter.popUps.first();
        EXPECT_EQ(p.displayMs, c.displayMs);
        EXPECT_TRUE(p.soundFile.endsWith(QString("/Sound/") + c.sound));
        // For errors the pop-up shows the support text in bold, and the message itself goes to the
        // clipboard instead.
        if (c.kind == MessageType::Error) {
            EXPECT_EQ(p.text, QString("Please paste the error to ") + kSupportForumUrl);
            EXPECT_TRUE(p.bold);
            EXPECT_EQ(presenter.clipboard, "the message");
        } else {
            EXPECT_EQ(p.text, "the message");
            EXPECT_TRUE(presenter.clipboard.isEmpty());
        }
    }
}

// Two listeners are alive, the SDK's and the program's, so each event is expected twice. The
// error's description is made unique with a timestamp so that the log checks find this run's
// entry.
TEST(SDKMessagesListener, TurnsEventsIntoNoticesAndReports) {
    QuorvaneTest::RecordingPresenter presenter;
    Database db; // runs the one-time start-up, which creates the SDK's listener
    SDKMessages programListener(false, "Quorvane");

    raiseMessage("saved", MessageType::Normal);
    ASSERT_EQ(presenter.popUps.size(), 2); // one per listener
    EXPECT_EQ(presenter.popUps.first().displayMs, 10000);

    ErrorObject e = captureError(
        13, "Test", "Type mismatch-" + QString::number(QDateTime::currentMSecsSinceEpoch()));
    reportError(e, "QuorvaneSDK", "QuorvaneSDK.test", "info", true);
    EXPECT_EQ(presenter.questions.size(), 2);
    const QString sdkLog = logText();
    EXPECT_TRUE(sdkLog.contains(e.Description));
    QFile programLog(baseFolder() + "/Quorvane.log");
    ASSERT_TRUE(programLog.open(QIODevice::ReadOnly));
    const QString programText = QString::fromUtf8(programLog.readAll());
    // the program's listener always shows the instance line and no stack
    EXPECT_TRUE(programText.contains("Quorvane.Instance:"));
    // The program's listener writes its own log file, separate from the SDK's.
    EXPECT_FALSE(programText.contains("Errors stack:"));
}
