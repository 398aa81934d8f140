#include "FolderBrowser.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QStorageInfo>
#include <QTimer>
#include <QVBoxLayout>

namespace QuorvaneGui {

namespace {

constexpr int kPathRole = Qt::UserRole + 1;

// Volumes a user catalogues: those of a real device, not the system's own
// memory and kernel file systems.
bool isUserVolume(const QStorageInfo& v) {
    if (!v.isValid() || !v.isReady() || v.rootPath() == QLatin1String("/"))
        return false;
    const QString device = QString::fromLocal8Bit(v.device());
    const QString type = QString::fromLocal8Bit(v.fileSystemType());
    if (type == QLatin1String("nfs") || type.startsWith(QLatin1String("nfs")) ||
        type == QLatin1String("cifs") || type == QLatin1String("smb3"))
        return true;
    return device.startsWith(QLatin1String("/dev/")) &&
           !v.rootPath().startsWith(QLatin1String("/boot")) &&
           !v.rootPath().startsWith(QLatin1String("/snap"));
}

// Counts the user's input while the view handles it.
class UserInput {
public:
    explicit UserInput(int& depth) : m_depth(depth) { ++m_depth; }
    ~UserInput() { --m_depth; }
    UserInput(const UserInput&) = delete;
    UserInput& operator=(const UserInput&) = delete;

private:
    int& m_depth;
};

} // namespace

void FolderTreeView::mousePressEvent(QMouseEvent* event) {
    const UserInput input(m_userActing);
    QTreeView::mousePressEvent(event);
}

void FolderTreeView::mouseMoveEvent(QMouseEvent* event) {
    const UserInput input(m_userActing);
    QTreeView::mouseMoveEvent(event);
}

void FolderTreeView::mouseReleaseEvent(QMouseEvent* event) {
    const UserInput input(m_userActing);
    QTreeView::mouseReleaseEvent(event);
}

void FolderTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    const UserInput input(m_userActing);
    QTreeView::mouseDoubleClickEvent(event);
}

void FolderTreeView::keyPressEvent(QKeyEvent* event) {
    const UserInput input(m_userActing);
    QTreeView::keyPressEvent(event);
}

FolderBrowser::FolderBrowser(QWidget* parent)
    : QWidget(parent), m_places(new QListWidget(this)), m_tree(new FolderTreeView(this)),
      m_model(new QFileSystemModel(this)) {
    setObjectName(QStringLiteral("FolderView1"));
    m_places->setObjectName(QStringLiteral("FolderView1_Places"));
    m_places->setToolTip(QStringLiteral("Your home, the file system and the mounted volumes"));
    m_tree->setObjectName(QStringLiteral("FolderView1_Tree"));
    m_tree->setAccessibleName(QStringLiteral("Folders"));
    m_tree->setToolTip(QStringLiteral("The folder to catalogue"));

    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setReadOnly(true);
    m_model->setRootPath(QStringLiteral("/"));
    m_tree->setModel(m_model);
    m_tree->setRootIndex(m_model->index(QStringLiteral("/")));
    for (int c = 1; c < m_model->columnCount(); ++c)
        m_tree->hideColumn(c);
    m_tree->header()->hide();
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);

    fillPlaces();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_places, 1);
    layout->addWidget(m_tree, 6);

    // The selection, not the current item: a tree that gets the focus with
    // the Tab key makes its first folder current, which is no choice of the
    // user's (Enter would then catalogue it).
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FolderBrowser::onSelectionChanged);
    // The folders above a chosen one are listed in the background: once
    // they are (and sorted, which the model does a moment later), the
    // chosen folder is brought into view.
    const auto showChosen = [this] {
        if (m_tree->currentIndex().isValid())
            m_tree->scrollTo(m_tree->currentIndex(), QAbstractItemView::PositionAtCenter);
    };
    connect(m_model, &QFileSystemModel::directoryLoaded, this, showChosen);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, showChosen);
    // A click, not the current item: the list makes its first item current
    // when it gets the focus, which is no choice of the user's.
    connect(m_places, &QListWidget::itemClicked, this, &FolderBrowser::choosePlace);
    // Enter chooses the place too, and only that: the dialog's default
    // button does not see it.
    m_places->installEventFilter(this);
}

void FolderBrowser::fillPlaces() {
    const auto add = [this](const QString& text, const QString& path, const QString& tip) {
        auto* item = new QListWidgetItem(text, m_places);
        item->setData(kPathRole, path);
        item->setToolTip(tip);
    };
    add(QStringLiteral("Home"), QDir::homePath(), QDir::homePath());
    add(QStringLiteral("File system"), QStringLiteral("/"), QStringLiteral("/"));
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!isUserVolume(v))
            continue;
        const QString name = v.name().isEmpty() ? v.rootPath() : v.name();
        add(name + QStringLiteral(" (") + v.rootPath() + QLatin1Char(')'), v.rootPath(),
            QString::fromLocal8Bit(v.device()));
    }
}

void FolderBrowser::choosePlace(QListWidgetItem* item) {
    if (item)
        selectFolder(item->data(kPathRole).toString());
}

bool FolderBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_places && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choosePlace(m_places->currentItem());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool FolderBrowser::selectFolder(const QString& path) {
    // The model learns about a folder it has not listed yet in the
    // background; the file system answers at once.
    if (!QFileInfo(path).isDir())
        return false;
    const QModelIndex index = m_model->index(QDir::cleanPath(path));
    if (!index.isValid())
        return false;
    m_choosing = true;
    m_tree->setCurrentIndex(index);
    m_choosing = false;
    m_tree->scrollTo(index);
    m_tree->expand(index);
    return true;
}

void FolderBrowser::onSelectionChanged() {
    if (m_restoring)
        return;
    const QModelIndexList chosen = m_tree->selectionModel()->selectedRows();
    const QString path = chosen.isEmpty() ? QString() : m_model->filePath(chosen.first());
    // The model lists and re-sorts folders in the background, which reports
    // the same selection again: only another folder is a new choice (the
    // dialog would otherwise replace a label the user typed meanwhile).
    if (path == m_selected)
        return;
    // Folders coming and going next to the chosen one move the selection
    // to a neighbour: only the user (or selectFolder) chooses. Put back
    // once the model is done.
    if (!m_choosing && !m_tree->userActing()) {
        QTimer::singleShot(0, this, &FolderBrowser::restoreChoice);
        return;
    }
    m_selected = path;
    emit folderSelected(m_selected);
}

void FolderBrowser::restoreChoice() {
    const QModelIndexList chosen = m_tree->selectionModel()->selectedRows();
    const QString path = chosen.isEmpty() ? QString() : m_model->filePath(chosen.first());
    if (path == m_selected)
        return;
    const QModelIndex index =
        m_selected.isEmpty() ? QModelIndex() : m_model->index(QDir::cleanPath(m_selected));
    if (!m_selected.isEmpty() && !index.isValid()) {
        // The chosen folder went away: no choice any more.
        m_selected.clear();
        emit folderSelected(m_selected);
        return;
    }
    m_restoring = true;
    if (index.isValid())
        m_tree->setCurrentIndex(index);
    else
        m_tree->selectionModel()->clearSelection();
    m_restoring = false;
}

} // namespace QuorvaneGui
