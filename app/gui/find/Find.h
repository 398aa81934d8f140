#pragma once
// The find window: criteria on the left, the results in a file grid on the
// right. Every "Find" command opens a new, independent one (deleted when it
// closes). Searches run on a thread of their own (FindSearch), so the window
// stays responsive; a new search replaces one still running.

#include "find/FindCriteria.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QMenu;
class QSplitter;

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneGui {

class MediaListModel;

class FileActions;
class FindCriteriaPanel;
class FindSearch;
class ReportGrid;
struct FindResult;

class Find : public QDialog {
    Q_OBJECT
public:
    // catalogue: the program's catalogue object, whose connection settings
    // the window's worker takes: searches, the media list and the file of a
    // double click are read on a connection of its own.
    explicit Find(QuorvaneSDK::Main& catalogue, QWidget* parent = nullptr);
    ~Find() override;

    FindCriteriaPanel* criteria() const { return m_criteria; }
    ReportGrid* results() const { return m_grid; }
    QAction* chooseColumnsAction() const { return m_chooseColumns; }
    bool isSearching() const;
    // Open, Show in folder and Copy path in the results' menu (the main
    // window's; none: the menu has only the columns).
    void setFileActions(FileActions* actions);
    // "Look in" lists these media (the main window's list) instead of
    // reading its own.
    void setMediaList(MediaListModel* list);
    // The results' menu for the row at pos (in the grid's viewport); tests
    // look at it and trigger its entries.
    QMenu* buildResultMenu(const QPoint& pos);

    // What "Search now" does: builds the request from the form and starts it.
    void searchNow();
    void startSearch(const FindRequest& request);
    // Shows the result grid's row as chosen (double click): the file is
    // read again on the search's worker, then fileChosen tells and the
    // window closes.
    void chooseRow(int row);

signals:
    // A result was chosen: its medium, the folder "/" + the medium's label
    // + the file's folder ("/Backup/docs/"), and the file's key. The main
    // window shows it with select_File.
    void fileChosen(const QuorvaneSDK::Media& media, const QString& folder, qint32 id);
    // A search ended and its rows (possibly none) are shown.
    void searchFinished(int count);

public slots:
    // Saves the result grid's layout, then closes (and deletes) the window.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showResult(const FindResult& result);
    void showResultMenu(const QPoint& pos);

    FindCriteriaPanel* m_criteria;
    ReportGrid* m_grid;
    QAction* m_chooseColumns;
    FindSearch* m_search;
    QPointer<FileActions> m_fileActions;
    bool m_focused = false;
};

} // namespace QuorvaneGui
