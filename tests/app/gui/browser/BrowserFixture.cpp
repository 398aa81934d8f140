/*
 * Builds a main window over a test catalogue whose questions are answered from scripted queues and
 * recorded. SetUp puts the scripted asker, a version text and a settings saver that only counts
 * calls into the program state before any window exists. window() makes the window on first use
 * and pumps the event loop until its worker is idle, so tests start with the media list already
 * read. Other helpers add media with folder rows, count a medium's real files, and install a
 * statement watch that TearDown clears before it drops the window.
 */
#include "BrowserFixture.h"

#include "CatalogueWorker.h"
#include "catalogue/Main.h"
#include "engine/UseWatch.h"
#include "properties/FileProperty.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

namespace QuorvaneTest {

bool ScriptedAsker::askYesNo(QWidget*, const QString& title, const QString& text) {
    // The question is recorded before whileAsked runs, so that callback already sees it in
    // `questions`; with no scripted answer left the answer is No.
    questions << title + QLatin1Char('|') + text;
    if (whileAsked)
        whileAsked(text);
    if (yesNo.empty())
        return false;
    // Answers are used in order: yesNo = {false, true} answers No to the first question, Yes to
    // the second and No to any after that.
    const bool answer = yesNo.front();
    yesNo.pop_front();
    return answer;
}

std::optional<QString> ScriptedAsker::askSaveFile(QWidget*, const QString& title,
                                                  const QString& suggested, const QString&) {
    prompts << title + QLatin1Char('|') + suggested;
    if (files.empty())
        return std::nullopt;
    // A queued nullopt counts as a cancel, and it still uses up one entry of the queue.
    const std::optional<QString> answer = files.front();
    files.pop_front();
    return answer;
}

std::optional<QString> ScriptedAsker::askText(QWidget*, const QString& title, const QString& prompt,
                                              const QString& value) {
    prompts << title + QLatin1Char('|') + prompt + QLatin1Char('|') + value;
    if (texts.empty())
        return std::nullopt;
    const std::optional<QString> answer = texts.front();
    texts.pop_front();
    return answer;
}

void BrowserTest::SetUp() {
    CatalogueTest::SetUp();
    // A skipped test or a failed base SetUp leaves `state` unfilled; TearDown checks IsSkipped for
    // the same reason.
    if (IsSkipped() || HasFatalFailure())
        return;
    state.main = &main();
    state.asker = &asker;
    state.versionText = QStringLiteral("1.2.3");
    // Counts each save and reports success, so tests can check how often settings were written.
    state.saveSettings = [this](QuorvaneSDK::SetUp&) {
        ++settingsSaved;
        return true;
    };
}

void BrowserTest::TearDown() {
    // The watch is cleared before the window and catalogue go, and only when SetUp got far enough
    // to run.
    if (!IsSkipped())
        stopWatchingWindowThread();
    m_window.reset();
    CatalogueTest::TearDown();
}

void BrowserTest::watchWindowThread(std::function<void()> onWindowThread) {
    QuorvaneSDK::setUseWatch(db(), [onWindowThread = std::move(onWindowThread)] {
        // Statements made on the worker's thread are ignored; only those on the application's main
        // thread reach onWindowThread.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            onWindowThread();
    });
}

void BrowserTest::stopWatchingWindowThread() {
    QuorvaneSDK::setUseWatch(db(), {});
}

QuorvaneGui::MainWindow& BrowserTest::window() {
    if (!m_window) {
        m_window = std::make_unique<QuorvaneGui::MainWindow>(state);
        // The media bar is read on the worker: the window as a user sees it
        // once its list came.
        waitForJobsOf(*m_window);
    }
    return *m_window;
}

void BrowserTest::addFolderRow(qint32 mediaId, const QString& folder) {
    // The "##nullfile##" name marks a folder row; fileCount leaves such rows out.
    addFile(mediaId, folder, QStringLiteral("##nullfile##"));
}

qint32 BrowserTest::addSampleMedium(const QString& label, const QString& group) {
    const qint32 id = addMedia(label, QString(), group);
    addFolderRow(id, QStringLiteral("/"));
    // The sample medium gets 3 files (a.txt, one.txt, two.txt) and 3 folder rows, so fileCount
    // gives 3.
    addFile(id, QStringLiteral("/"), QStringLiteral("a.txt"), 1000);
    addFolderRow(id, QStringLiteral("/docs/"));
    addFolderRow(id, QStringLiteral("/docs/letters/"));
    addFile(id, QStringLiteral("/docs/letters/"), QStringLiteral("one.txt"), 1500);
    addFile(id, QStringLiteral("/docs/letters/"), QStringLiteral("two.txt"), 2500);
    return id;
}

qint64 BrowserTest::fileCount(qint32 mediaId) {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM Files WHERE IDMedia = %1 AND FileName <> "
                                 "'##nullfile##'")
                      .arg(mediaId));
}

} // namespace QuorvaneTest

namespace QuorvaneTest {

void BrowserTest::waitForJobs() {
    // A test without a main window has none of its jobs to wait for.
    if (m_window)
        waitForJobsOf(*m_window);
}

void BrowserTest::waitForJobsOf(QuorvaneGui::MainWindow& window) {
    QElapsedTimer timer;
    timer.start();
    // Polls in 10 ms slices for at most 30 s; if the worker is still busy after that, the assert
    // fails the test.
    while (window.worker().isBusy() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(window.worker().isBusy());
}

QuorvaneGui::FileProperty* propertiesOf(QuorvaneGui::MainWindow& window, qint32 id,
                                        bool contained) {
    QuorvaneGui::FileProperty* shown = nullptr;
    // The slot writes to a local through a reference, so it is disconnected before returning; the
    // loop ends at the first window shown, when the worker goes idle, or after 30 s.
    const QMetaObject::Connection c =
        QObject::connect(&window, &QuorvaneGui::MainWindow::propertiesShown,
                         [&shown](QuorvaneGui::FileProperty* w) { shown = w; });
    window.showProperties(id, contained);
    QElapsedTimer timer;
    timer.start();
    while (!shown && window.worker().isBusy() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QObject::disconnect(c);
    return shown;
}

bool BrowserTest::showFolder(const QuorvaneSDK::Media& medium, const QString& folder,
                             qint32 fileId) {
    QSignalSpy browsed(&window(), &QuorvaneGui::MainWindow::browsed);
    if (!window().select_File(medium, folder, fileId))
        return false;
    waitForJobs();
    // True only when exactly one browsed signal came and its first argument is true; a refused
    // select_File returns without waiting.
    return browsed.size() == 1 && browsed.first().first().toBool();
}

} // namespace QuorvaneTest
