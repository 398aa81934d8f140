/*
 * Wires the find window. The criteria panel's Search button builds a request from the form and
 * hands it to FindSearch; its finished signal fills the result grid and retitles the window. A
 * double click reads the chosen file again on the search's worker, then emits fileChosen and
 * closes the window. The window deletes a media list it created itself when setMediaList replaces
 * it. The grid's column layout is loaded once the grid is inside the window and saved in done,
 * which every exit passes through.
 */
#include "find/Find.h"

#include "CatalogueWorker.h"

#include "catalogue/Main.h"
#include "common/ContextMenu.h"
#include "common/GridSortProxy.h"
#include "common/JobNotice.h"
#include "common/MediaListModel.h"
#include "common/ReportGrid.h"
#include "common/WindowStyle.h"
#include "find/FindCriteriaPanel.h"
#include "find/FindSearch.h"
#include "foundation/ErrorReport.h"
#include "opening/FileActions.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>

namespace QuorvaneGui {

// FindSearch is given the catalogue's connection parameters rather than the catalogue object, so
// its worker reads on its own connection.
Find::Find(QuorvaneSDK::Main& catalogue, QWidget* parent)
    : QDialog(parent), m_criteria(new FindCriteriaPanel), m_grid(new ReportGrid(GridKind::Files)),
      m_chooseColumns(new QAction(QStringLiteral("Scegli colonne"), this)),
      m_search(new FindSearch(QuorvaneSDK::ConnectionParameters::of(catalogue.database()), this)) {
    setObjectName(QStringLiteral("Find"));
    // "Look in" lists the media read on the search's worker, unless the
    // main window gives the list it shows (setMediaList).
    m_criteria->lookIn()->setMediaList(new MediaListModel(m_search->worker(), this));
    // Non-modal and deleted on close, so several find windows can be open at once, each gone once
    // it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Find"));
    setSizeGripEnabled(true);

    m_grid->setObjectName(QStringLiteral("ReportControl_Files"));
    m_grid->setAccessibleName(QStringLiteral("Search results"));
    // Results come from every folder: rows of one name differ by it.
    m_grid->showByDefault(ColumnId::Folder);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_criteria->setMinimumWidth(250);
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(m_criteria);
    splitter->addWidget(m_grid);
    // Only the grid takes extra width when the window grows; the criteria panel keeps its size.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({270, 630});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);
    resize(980, 560);

    applyWindowStyle(this);
    // The grid is in the window now: its layout file is named after it.
    m_grid->loadLayout();

    connect(m_criteria->searchButton(), &QPushButton::clicked, this, &Find::searchNow);
    connect(m_search, &FindSearch::finished, this, &Find::showResult);
    connect(m_grid, &QWidget::customContextMenuRequested, this, &Find::showResultMenu);
    connect(m_chooseColumns, &QAction::triggered, m_grid, &ReportGrid::showColumnChooser);
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { chooseRow(index.row()); });
}

Find::~Find() = default;

void Find::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A new window is for typing a name at once, not for its first group's header.
    if (!m_focused) {
        // The flag limits this to the first show, so later show events leave focus wherever the
        // user put it.
        m_focused = true;
        m_criteria->fileNameBox()->setFocus(Qt::ActiveWindowFocusReason);
    }
}

bool Find::isSearching() const {
    return m_search->isRunning();
}

void Find::searchNow() {
    // The form is read at click time, and preset date ranges are measured from this moment; for
    // example, Last week becomes now minus 7 days up to now.
    startSearch(buildFindRequest(m_criteria->form(), QuorvaneSDK::Date::now()));
}

void Find::startSearch(const FindRequest& request) {
    // The busy cursor is removed in showResult. Clearing the grid first means an empty or failed
    // search leaves no rows from an earlier one.
    setCursor(Qt::BusyCursor);
    m_grid->clearRows();
    m_search->start(request);
}

void Find::showResult(const FindResult& result) {
    unsetCursor();
    qint16 secs = 10;
    QuorvaneSDK::MessageType kind = QuorvaneSDK::MessageType::Warning;
    const QString title = QStringLiteral(" Search Results, ");
    const int count = int(result.files.size());
    // An unknown label means nothing was searched. This branch puts no rows in the grid, and only
    // the title and the pop-up explain why.
    if (!result.unknownLabel.isEmpty()) {
        QString text = QStringLiteral("No medium is labelled \"%1\"").arg(result.unknownLabel);
        if (!result.similarLabel.isEmpty())
            text += QStringLiteral(" (did you mean \"%1\"?)").arg(result.similarLabel);
        QuorvaneSDK::ShowPopUpMessage(text + QStringLiteral(": nothing was searched."), secs, kind);
        setWindowTitle(title +
                       QStringLiteral("no medium labelled \"%1\"").arg(result.unknownLabel));
    } else if (count == 0) {
        QuorvaneSDK::ShowPopUpMessage(result.error.isEmpty()
                                          ? QStringLiteral("No files match your criteria!")
                                          : QStringLiteral("The search failed: ") + result.error,
                                      secs, kind);
        // The title no longer speaks of an earlier search's files.
        setWindowTitle(title + (result.error.isEmpty() ? QStringLiteral("no file found")
                                                       : QStringLiteral("the search failed")));
    } else {
        // cut marks a result stopped at the row limit. For example, 500 files with cut set read
        // "found more than 500 file(s): the first 500 shown".
        setWindowTitle(title + (result.cut ? QStringLiteral("found more than %1 file(s): the first "
                                                            "%1 shown (see Max records)")
                                                 .arg(count)
                                           : QStringLiteral("found %1 file(s)").arg(count)));
        m_grid->setFiles(result.files);
    }
    // Emitted on every branch, including the unknown-label and failed cases, so anything waiting
    // on a search always hears its end.
    emit searchFinished(count);
}

void Find::setMediaList(MediaListModel* list) {
    LookInCombo* lookIn = m_criteria->lookIn();
    MediaListModel* own = lookIn->mediaList();
    lookIn->setMediaList(list);
    // Only a list parented to this window, that is, the one the constructor made, is deleted.
    // Passing the same list again keeps it. deleteLater lets the combo finish switching first.
    if (own && own != list && own->parent() == this)
        own->deleteLater();
}

void Find::setFileActions(FileActions* actions) {
    // Kept in a QPointer: if the actions are destroyed before this window, the menu leaves them
    // out instead of using a dangling pointer.
    m_fileActions = actions;
}

QMenu* Find::buildResultMenu(const QPoint& pos) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menu_results"));
    if (m_fileActions) {
        // The view's index is in sorted order and must be mapped through the sort proxy to find
        // the file record. Off any row the target stays empty and addActions receives nullopt.
        const QModelIndex index = m_grid->indexAt(pos);
        std::optional<FileTarget> target;
        if (index.isValid())
            target = FileTarget::of(
                m_grid->fileModel()->record(m_grid->sortProxy()->mapToSource(index).row()));
        m_fileActions->addActions(menu, target, this);
        menu->addSeparator();
    }
    menu->addAction(m_chooseColumns);
    return menu;
}

void Find::showResultMenu(const QPoint& pos) {
    // pos is in the viewport's coordinates, so the viewport, not the grid, maps it to the screen.
    popUpContextMenu(buildResultMenu(pos), m_grid->viewport()->mapToGlobal(pos));
}

void Find::chooseRow(int row) {
    // An id of 0 or below is never sent to the worker; the double click is ignored.
    const qint32 id = m_grid->idAtRow(row);
    if (id <= 0)
        return;
    // Read again on the worker: the file may have moved or gone since the search.
    setCursor(Qt::BusyCursor);
    m_search->worker().post(
        QStringLiteral("chooseRow"),
        [id](QuorvaneApp::JobContext& job) { return job.main().get_File(id); }, this,
        [this](const QuorvaneApp::JobResult<QuorvaneSDK::FileQuorvane>& r) {
            // If a search started meanwhile, the busy cursor is left for showResult to remove.
            if (!isSearching())
                unsetCursor();
            // A stopped job ends silently, with no message and no choice.
            if (r.stopped)
                return;
            if (r.failed()) {
                // The window stays open: another row may still be read.
                tellJobFailure(QStringLiteral("The file could not be read"), r.error);
                return;
            }
            const QuorvaneSDK::FileQuorvane& file = r.value;
            // A reply without a positive id means the catalogue no longer holds the file, which is
            // reported as such instead of emitting a useless choice.
            if (file.id <= 0) {
                tellJobFailure(QStringLiteral("This file is no longer in the catalogue"),
                               QStringLiteral("search again to see the files catalogued now"));
                return;
            }
            // The folder is "/" plus the label plus FolderName; for example, label Backup and
            // folder /docs/ give /Backup/docs/.
            emit fileChosen(file.Media, QLatin1Char('/') + file.Media.Label + file.FolderName,
                            file.id);
            // close() goes through reject to done, which saves the layout; the delete-on-close
            // attribute then removes the window.
            close();
        });
}

// Every way out (close button, Escape, a chosen result) ends here.
void Find::done(int result) {
    // Saved before the base class closes the window, since after that the window is deleted.
    m_grid->saveLayout();
    QDialog::done(result);
}

} // namespace QuorvaneGui
