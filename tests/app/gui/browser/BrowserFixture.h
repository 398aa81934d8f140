#pragma once
// A catalogue on each engine with a main window over it, questions answered
// by the test and notices recorded.

#include "CatalogueFixture.h"

#include "Asker.h"
#include "MainWindow.h"
#include "ProgramState.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

namespace QuorvaneTest {

// Answers the window's questions from a script and records them.
class ScriptedAsker : public QuorvaneGui::Asker {
public:
    bool askYesNo(QWidget*, const QString& title, const QString& text) override;
    std::optional<QString> askText(QWidget*, const QString& title, const QString& prompt,
                                   const QString& value) override;

    std::deque<bool> yesNo; // next answers (No when empty)
    // Runs while a Yes/No question is open, before it is answered (the
    // time a user takes to answer).
    std::function<void(const QString& text)> whileAsked;
    std::optional<QString> askSaveFile(QWidget*, const QString& title, const QString& suggested,
                                       const QString& filter) override;

    // A folder chosen: the next of `files`, as a file to save.
    std::optional<QString> askFolder(QWidget*, const QString& title,
                                     const QString& start) override {
        return askSaveFile(nullptr, title, start, QString());
    }

    std::deque<std::optional<QString>> texts; // next answers (cancel when empty)
    std::deque<std::optional<QString>> files; // next files chosen (cancel when empty)
    QStringList questions;                    // "title|text" of each question
    QStringList prompts;                      // "title|prompt|default" of each input box
};

// The properties window of a file (contained: an archive's entry) as the
// main window's menu opens it, read on its worker; null when none came.
QuorvaneGui::FileProperty* propertiesOf(QuorvaneGui::MainWindow& window, qint32 id,
                                        bool contained = false);

class BrowserTest : public CatalogueTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The window over the catalogue as it is now (made on first use, its
    // media list read).
    QuorvaneGui::MainWindow& window();
    // A medium with files: "/" a.txt; "/docs/" (only sub-folders); "/docs/letters/" two files.
    qint32 addSampleMedium(const QString& label, const QString& group);
    // A folder row (the scan's virtual file).
    void addFolderRow(qint32 mediaId, const QString& folder);
    qint64 fileCount(qint32 mediaId);
    // From now on `onWindowThread` runs for each statement of the window's
    // connection made on the window's thread; the watch ends with the test.
    void watchWindowThread(std::function<void()> onWindowThread);
    void stopWatchingWindowThread();
    // Waits until the window's catalogue jobs have ended and their results are shown.
    void waitForJobs();
    static void waitForJobsOf(QuorvaneGui::MainWindow& window);
    // Shows a folder of the medium ("/" + label + catalogue folder) as the
    // find window asks for it, then the file when fileId > 0, and waits:
    // whether they were found.
    bool showFolder(const QuorvaneSDK::Media& medium, const QString& folder, qint32 fileId = 0);

    ScriptedAsker asker;
    RecordingPresenter presenter;
    QuorvaneGui::ProgramState state;
    int settingsSaved = 0;

private:
    std::unique_ptr<QuorvaneGui::MainWindow> m_window;
};

} // namespace QuorvaneTest
