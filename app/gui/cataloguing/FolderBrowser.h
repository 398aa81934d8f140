#pragma once
// The folder browser of the new-catalogue dialog: the places a user starts
// from (home, the file system, each mounted volume) above a tree of the
// file system's folders. Every change of the selected folder is reported
// with its path (empty for a place that is no folder).

#include <QTreeView>
#include <QWidget>

class QFileSystemModel;
class QListWidget;
class QListWidgetItem;

namespace QuorvaneGui {

// The tree of folders; tells whether a change of its selection comes from
// the user's mouse or keys (the model moves the selection too, while it
// lists and sorts in the background and folders around come and go).
class FolderTreeView : public QTreeView {
public:
    using QTreeView::QTreeView;
    bool userActing() const { return m_userActing > 0; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_userActing = 0;
};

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
    // Puts the selection back on the chosen folder (none: no selection),
    // without reporting it again.
    void restoreChoice();

    QListWidget* m_places;
    FolderTreeView* m_tree;
    QFileSystemModel* m_model;
    QString m_selected;
    bool m_choosing = false;  // selectFolder is selecting
    bool m_restoring = false; // restoreChoice is selecting
};

} // namespace QuorvaneGui
