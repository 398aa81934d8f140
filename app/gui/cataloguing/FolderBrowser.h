#pragma once
// The folder browser of the new-catalogue dialog: the places a user starts
// from (home, the file system, each mounted volume) above a tree of the
// file system's folders. Every change of the selected folder is reported
// with its path (empty for a place that is no folder).

#include <QWidget>

class QFileSystemModel;
class QListWidget;
class QListWidgetItem;
class QTreeView;

namespace QuorvaneGui {

class FolderBrowser : public QWidget {
    Q_OBJECT
public:
    explicit FolderBrowser(QWidget* parent = nullptr);

    // Selects the folder (and shows it in the tree); false when it is not one.
    bool selectFolder(const QString& path);
    QString selectedPath() const { return m_selected; }

    QTreeView* tree() const { return m_tree; }
    QListWidget* places() const { return m_places; }

signals:
    void folderSelected(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choosePlace(QListWidgetItem* item);
    void fillPlaces();
    void onSelectionChanged();

    QListWidget* m_places;
    QTreeView* m_tree;
    QFileSystemModel* m_model;
    QString m_selected;
};

} // namespace QuorvaneGui
