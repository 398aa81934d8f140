#pragma once
// The main window's search field: file names searched across the whole
// catalogue as the user types, the newest text winning (a search of an
// older text stops); the results in a file grid below the browser. Enter or a
// double click chooses a result, Escape clears the field, Up and Down move
// through the results. Nothing is said when nothing matches.

#include "TypedSearch.h"

#include "foundation/Records.h"

#include <QObject>
#include <QTimer>

class QCheckBox;
class QDockWidget;
class QLabel;
class QLineEdit;
class QMainWindow;
class QToolBar;

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneGui {

class ReportGrid;
class TypedSearchThread;

class QuickSearch : public QObject {
    Q_OBJECT
public:
    // Puts the field in a tool bar of window and the results in a dock
    // below its central widget (hidden until there are rows). Ctrl+K and
    // "/" (outside text boxes) give the field the focus. catalogue: the
    // program's catalogue object, whose connection settings the search
    // thread copies (the field runs no statement on this thread).
    QuickSearch(QuorvaneSDK::Main& catalogue, QMainWindow* window);
    ~QuickSearch() override;

    QLineEdit* field() const { return m_field; }
    QCheckBox* archivesBox() const { return m_archives; }
    ReportGrid* results() const { return m_grid; }
    QDockWidget* resultsDock() const { return m_dock; }
    QLabel* summary() const { return m_summary; }
    // A pause after the last key before a search starts (none by default).
    void setPauseMs(int ms) { m_pause.setInterval(ms); }
    void setOptions(const QuorvaneApp::TypedSearchOptions& options) { m_options = options; }
    // Searches started since the window was made (tests count them).
    int searchesStarted() const { return m_started; }
    bool isSearching() const { return m_running; }
    // The field gets the focus with its text selected.
    void focusField();
    // Chooses the result at the grid's row (as shown): the file is read
    // again on the search's worker, then fileChosen tells.
    void chooseRow(int row);

signals:
    // A result was chosen: its medium, the folder "/" + the medium's label
    // + the file's folder, and the file's key (as the find window says it).
    void fileChosen(const QuorvaneSDK::Media& media, const QString& folder, qint32 id);
    // Rows of the newest search are shown; complete once it ended.
    void resultsShown(int count, bool complete);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textEdited();
    void startSearch();
    void showPage(quint64 generation, const QList<QuorvaneSDK::FileQuorvane>& rows, bool last,
                  const QString& error);
    void clear();
    void moveCurrent(int by);
    void updateSummary(bool complete);

    QMainWindow* m_window;
    QLineEdit* m_field;
    QCheckBox* m_archives;
    QToolBar* m_bar;
    ReportGrid* m_grid;
    QLabel* m_summary;
    QDockWidget* m_dock;
    TypedSearchThread* m_thread;
    QTimer m_pause;
    QuorvaneApp::TypedSearchOptions m_options;
    QString m_shownText;
    int m_started = 0;
    bool m_running = false;
};

} // namespace QuorvaneGui
