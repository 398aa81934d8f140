/*
 * Wires the main window's quick search: the field and the archives box sit in a top tool bar, and
 * the results appear in a bottom dock. Each change of text or of the box cancels the running
 * search and restarts a single-shot timer; its timeout starts a search on TypedSearchThread. That
 * thread's pages arrive in showPage and are added only while m_running is set. textEdited and
 * clear reset m_running, and startSearch sets it, so pages from a cancelled search are dropped.
 * Choosing a row reads the file again on the thread's worker before fileChosen is emitted.
 */
#include "find/QuickSearch.h"

#include "CatalogueWorker.h"

#include "catalogue/Main.h"
#include "common/JobNotice.h"
#include "common/ReportGrid.h"
#include "find/TypedSearchThread.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>

namespace QuorvaneGui {

using QuorvaneSDK::FileQuorvane;

namespace {

// The search starts once the window has handled the keys already waiting
// (a paste or keys sent together make one search), with no pause of its own:
// a key typed later makes the running search stale and it stops at its next
// step, so waiting longer would only delay the rows after the last key.
constexpr int kPauseMs = 0;

} // namespace

QuickSearch::QuickSearch(QuorvaneSDK::Main& catalogue, QMainWindow* window)
    : QObject(window), m_window(window), m_field(new QLineEdit),
      m_archives(new QCheckBox(QStringLiteral("In archives"))),
      m_bar(new QToolBar(QStringLiteral("Search"), window)),
      m_grid(new ReportGrid(GridKind::Files)), m_summary(new QLabel),
      m_dock(new QDockWidget(QStringLiteral("Search results"), window)),
      m_thread(new TypedSearchThread(QuorvaneSDK::ConnectionParameters::of(catalogue.database()),
                                     this)) {
    m_field->setObjectName(QStringLiteral("Text_QuickSearch"));
    m_field->setPlaceholderText(QStringLiteral("Search file names (Ctrl+K)"));
    m_field->setClearButtonEnabled(true);
    m_field->setMinimumWidth(280);
    // The filter sees keys before the line edit, so Escape, Up, Down, PageUp and PageDown act on
    // the results instead of the text.
    m_field->installEventFilter(this);
    m_archives->setObjectName(QStringLiteral("Check_QuickSearchArchives"));
    m_archives->setToolTip(QStringLiteral("Also the archives holding a file of that name"));
    m_bar->setObjectName(QStringLiteral("QuickSearchBar"));
    m_bar->setMovable(false);
    // The expanding spacer pushes the field and the box to the right end of the bar.
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_bar->addWidget(spacer);
    m_bar->addWidget(m_field);
    m_bar->addWidget(m_archives);
    window->addToolBar(Qt::TopToolBarArea, m_bar);

    m_grid->setObjectName(QStringLiteral("ReportControl_QuickSearch"));
    m_summary->setObjectName(QStringLiteral("Label_QuickSearch"));
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_summary);
    layout->addWidget(m_grid);
    m_dock->setObjectName(QStringLiteral("QuickSearchDock"));
    // Only the close feature is set, so the dock cannot be moved or floated.
    m_dock->setFeatures(QDockWidget::DockWidgetClosable);
    m_dock->setWidget(page);
    // The media bar keeps the whole height on the left.
    window->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    window->addDockWidget(Qt::BottomDockWidgetArea, m_dock);
    m_dock->hide();
    // The grid is in the window now: its layout file is named after it.
    m_grid->loadLayout();

    // With a 0 ms single-shot interval, each key restarts the timer before it fires, so a burst of
    // keys handled together gives one search.
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &QuickSearch::startSearch);
    connect(m_field, &QLineEdit::textChanged, this, &QuickSearch::textEdited);
    // Toggling the box reruns the current text with the new setting, or clears when the text is
    // empty.
    connect(m_archives, &QCheckBox::toggled, this, &QuickSearch::textEdited);
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        const QModelIndex current = m_grid->currentIndex();
        // With no current row, Enter chooses row 0; chooseRow ignores a row whose id is not
        // positive.
        chooseRow(current.isValid() ? current.row() : 0);
    });
    connect(m_thread, &TypedSearchThread::page, this, &QuickSearch::showPage);
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { chooseRow(index.row()); });
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::Key_Slash)}) {
        auto* shortcut = new QShortcut(keys, window);
        connect(shortcut, &QShortcut::activated, this, &QuickSearch::focusField);
    }
}

QuickSearch::~QuickSearch() {
    // Saves the layout loaded in the constructor, so the grid's columns persist between runs.
    m_grid->saveLayout();
}

void QuickSearch::focusField() {
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void QuickSearch::textEdited() {
    // Whatever runs is about an older text now.
    m_thread->cancel();
    m_running = false;
    // A text of spaces only counts as empty: no search runs, and the results are cleared.
    if (m_field->text().trimmed().isEmpty()) {
        m_pause.stop();
        clear();
        return;
    }
    m_pause.start();
}

void QuickSearch::startSearch() {
    QuorvaneApp::TypedSearchOptions options = m_options;
    options.archives = m_archives->isChecked();
    // The trimmed text is kept when the search starts, so the summary names what was searched, not
    // what was typed since.
    m_shownText = m_field->text().trimmed();
    // Old rows stay on screen through the pause and are cleared only when the new search starts.
    m_grid->clearRows();
    m_running = true;
    ++m_started;
    m_thread->start(m_shownText, options);
}

void QuickSearch::showPage(quint64, const QList<FileQuorvane>& rows, bool last,
                           const QString& error) {
    // This drops pages that arrive after cancel() or after the search's last page.
    if (!m_running)
        return;
    m_grid->appendFiles(rows);
    if (last)
        m_running = false;
    const int count = m_grid->rowsShown();
    if (count > 0) {
        if (!m_dock->isVisible())
            m_dock->show();
        // The first rows make row 0 current, so Enter and the arrow keys have a starting point.
        if (!m_grid->currentIndex().isValid())
            m_grid->setCurrentIndex(m_grid->model()->index(0, 0));
    } else if (last) {
        // Quiet: no rows, no notice; only a failure is said.
        m_dock->setVisible(!error.isEmpty());
    }
    // A failure message replaces the count line.
    if (!error.isEmpty())
        m_summary->setText(QStringLiteral("The search failed: ") + error);
    else
        updateSummary(last);
    emit resultsShown(count, last);
}

void QuickSearch::updateSummary(bool complete) {
    const int count = m_grid->rowsShown();
    QString text = QStringLiteral("Files named \"") + m_shownText + QStringLiteral("\": ") +
                   QLocale().toString(count);
    // While pages still arrive the count ends in " so far". When finished with at least maxRows
    // rows (for example 500 of 500), the line reads 'Files named "a": 500 (the first 500)'.
    if (!complete)
        text += QStringLiteral(" so far");
    else if (count >= m_options.maxRows)
        text += QStringLiteral(" (the first ") + QLocale().toString(m_options.maxRows) +
                QStringLiteral(")");
    m_summary->setText(text);
}

void QuickSearch::clear() {
    m_thread->cancel();
    m_running = false;
    m_grid->clearRows();
    m_summary->clear();
    m_dock->hide();
}

void QuickSearch::chooseRow(int row) {
    const qint32 id = m_grid->idAtRow(row);
    // A row whose id is not positive is ignored.
    if (id <= 0)
        return;
    // Read again on the worker: the file may have moved or gone since the search.
    m_grid->setCursor(Qt::BusyCursor);
    m_thread->worker().post(
        QStringLiteral("chooseRow"),
        [id](QuorvaneApp::JobContext& job) { return job.main().get_File(id); }, this,
        [this](const QuorvaneApp::JobResult<FileQuorvane>& r) {
            m_grid->unsetCursor();
            if (r.stopped)
                return;
            if (r.failed()) {
                tellJobFailure(QStringLiteral("The file could not be read"), r.error);
                return;
            }
            const FileQuorvane& file = r.value;
            // A read that returns no positive id is treated as a file removed since the search.
            if (file.id <= 0) {
                tellJobFailure(QStringLiteral("This file is no longer in the catalogue"),
                               QStringLiteral("type the name again to see the files catalogued "
                                              "now"));
                return;
            }
            // The folder is "/" followed by the label and then the folder name, so label "D1" and
            // folder "/a" give "/D1/a".
            emit fileChosen(file.Media, QLatin1Char('/') + file.Media.Label + file.FolderName,
                            file.id);
        });
}

void QuickSearch::moveCurrent(int by) {
    const int rows = m_grid->rowsShown();
    if (rows == 0)
        return;
    const QModelIndex current = m_grid->currentIndex();
    // With 5 rows and row 3 current, PageDown gives 13, clamped to 4. With no current row, any key
    // selects row 0.
    const int row = std::clamp(current.isValid() ? current.row() + by : 0, 0, rows - 1);
    m_grid->selectRow(row);
    m_grid->scrollTo(m_grid->model()->index(row, 0));
}

bool QuickSearch::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the field are handled here; every other event goes to the default
    // filter.
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    switch (key) {
    case Qt::Key_Escape:
        // Clearing the text emits textChanged, which runs textEdited and then clear, hiding the
        // dock.
        m_field->clear();
        return true;
    case Qt::Key_Down:
        moveCurrent(1);
        return true;
    case Qt::Key_Up:
        moveCurrent(-1);
        return true;
    case Qt::Key_PageDown:
        moveCurrent(10);
        return true;
    case Qt::Key_PageUp:
        moveCurrent(-10);
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace QuorvaneGui
