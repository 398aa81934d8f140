#pragma once
// Files held more than once across media: the media to look in (all at
// first), a minimum size, and the groups found, each with its confidence
// and its copies (medium, folder, connected). The media list and the
// groups are read on the catalogue worker; a double click on a copy asks
// the main window to show it.

#include "duplicates/DuplicateTreeModel.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTreeView;

namespace QuorvaneApp {
class CatalogueWorker;
}

namespace QuorvaneGui {

class DuplicatesWindow : public QWidget {
    Q_OBJECT
public:
    DuplicatesWindow(QuorvaneApp::CatalogueWorker& worker, QWidget* parent = nullptr);

    // Whether a medium is connected now; call connectionsChanged when the
    // answer may have changed.
    void setConnectedTest(DuplicateTreeModel::ConnectedTest test);
    void connectionsChanged();

    // Reads the media, then the groups of all of them.
    void load();
    // Reads the groups again with the media checked and the minimum size.
    void search();

    DuplicateTreeModel* model() const { return m_model; }
    QTreeView* tree() const { return m_tree; }
    QListWidget* mediaList() const { return m_media; }
    QSpinBox* minimumSize() const { return m_minSize; }
    QPushButton* searchButton() const { return m_search; }
    QLabel* summary() const { return m_summary; }

signals:
    // A copy was double clicked.
    void fileChosen(qint32 mediaId, const QString& folderName, qint32 idFile);
    // The groups of a search are shown (tests wait on it).
    void groupsShown();

private:
    void buildLayout();
    QList<qint32> checkedMedia() const;
    void showSummary();

    QuorvaneApp::CatalogueWorker& m_worker;
    DuplicateTreeModel* m_model = nullptr;
    QListWidget* m_media = nullptr;
    QSpinBox* m_minSize = nullptr;
    QPushButton* m_search = nullptr;
    QLabel* m_summary = nullptr;
    QTreeView* m_tree = nullptr;
};

} // namespace QuorvaneGui
