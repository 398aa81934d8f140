/*
 * Keeps the folder tree as Node objects owned through unique_ptr children of an invisible root,
 * each with its row and a byText map of its children, plus a model-wide m_byKey map, and serves
 * them to views through QModelIndex internal pointers. Nodes arrive one at a time through addChild
 * and addFolder, in batches through addFolders, or wholesale through prepare, which builds a
 * Prepared tree without signals, and adopt, which swaps it in under a model reset. Each path keeps
 * a node's row equal to its position in its parent's children, since indexOf builds indexes from
 * it.
 */
#include "FolderTreeModel.h"

#include "BrowserIcons.h"

#include <functional>
#include <utility>

namespace QuorvaneGui {

FolderTreeModel::FolderTreeModel(QObject* parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Node>()) {
    // "close" normally, "open" when selected; the root shows "open".
    m_close = BrowserIcons::named(QStringLiteral("close"));
    const QIcon open = BrowserIcons::named(QStringLiteral("open"));
    // Each size of the closed icon gets the open pixmap as its Selected mode; when the closed icon
    // lists no sizes, a 16x16 one is added so the selected state still differs.
    for (const QSize& size : m_close.availableSizes())
        m_close.addPixmap(open.pixmap(size), QIcon::Selected);
    if (m_close.availableSizes().isEmpty())
        m_close.addPixmap(open.pixmap(16, 16), QIcon::Selected);
    m_rootIcon = open;
}

FolderTreeModel::~FolderTreeModel() = default;

void FolderTreeModel::clear() {
    beginResetModel();
    m_root = std::make_unique<Node>();
    m_byKey.clear();
    // Back to "/" so folderNameOf and indexOfFolder still answer with no root set.
    m_rootFolder = QString(kSeparator);
    m_withSubFolders.clear();
    endResetModel();
}

QModelIndex FolderTreeModel::setRoot(const QString& label, const QString& rootFolder,
                                     QSet<QString> withSubFolders) {
    clear();
    m_withSubFolders = std::move(withSubFolders);
    // A trailing separator is added when missing, so prefix stripping in addFolder and
    // indexOfFolder cuts whole levels.
    m_rootFolder = rootFolder.endsWith(kSeparator) ? rootFolder : rootFolder + kSeparator;
    return addChild(QModelIndex(), label);
}

QModelIndex FolderTreeModel::addChild(const QModelIndex& parent, const QString& name) {
    Node* p = parent.isValid() ? nodeOf(parent) : m_root.get();
    // An existing child of that name is returned before any signal is sent.
    if (const auto it = p->byText.constFind(name); it != p->byText.cend())
        return indexOf(*it);
    const QString key = (p == m_root.get() ? QString() : p->key) + kSeparator + name;
    // Keys are joined strings, so a different parent and name can form a key already in use; that
    // node is returned, keeping one node per key in m_byKey.
    if (m_byKey.contains(key))
        return indexOf(m_byKey.value(key));
    const int row = static_cast<int>(p->children.size());
    // Rows are announced before the child is attached and closed after it; the node's address
    // stays fixed inside its unique_ptr, so the raw pointers in byText and m_byKey stay valid.
    beginInsertRows(parent, row, row);
    auto node = std::make_unique<Node>();
    node->key = key;
    node->text = name;
    node->parent = p;
    node->row = row;
    Node* raw = node.get();
    p->children.push_back(std::move(node));
    p->byText.insert(name, raw);
    m_byKey.insert(key, raw);
    endInsertRows();
    return indexOf(raw);
}

QModelIndex FolderTreeModel::addFolder(const QString& folderName) {
    QModelIndex at = rootIndex();
    if (!at.isValid())
        return at;
    // Example: "/a/b/c/" under root folder "/a/" becomes "b/c/", adding b under the root node and
    // c under b; the root folder itself leaves nothing and returns the root.
    const QString below =
        folderName.startsWith(m_rootFolder) ? folderName.mid(m_rootFolder.size()) : folderName;
    for (const QString& part : below.split(kSeparator, Qt::SkipEmptyParts))
        at = addChild(at, part);
    return at;
}

std::unique_ptr<FolderTreeModel::Node> FolderTreeModel::makeNode(Node* parent,
                                                                 const QString& name) const {
    auto node = std::make_unique<Node>();
    node->key = (parent == m_root.get() ? QString() : parent->key) + kSeparator + name;
    node->text = name;
    node->parent = parent;
    return node;
}

void FolderTreeModel::addFolders(const QStringList& folderNames) {
    const QModelIndex rootAt = rootIndex();
    if (!rootAt.isValid())
        return;
    Node* root = nodeOf(rootAt);
    // The new nodes below each shown node, made first and inserted after.
    std::vector<std::pair<Node*, std::vector<std::unique_ptr<Node>>>> pending;
    QHash<Node*, size_t> pendingOf;
    for (const QString& folderName : folderNames) {
        const QString below =
            folderName.startsWith(m_rootFolder) ? folderName.mid(m_rootFolder.size()) : folderName;
        Node* at = root;
        for (const QString& part : below.split(kSeparator, Qt::SkipEmptyParts)) {
            // Nodes made earlier in this same call are found too, since they enter byText and
            // m_byKey at once.
            if (Node* child = at->byText.value(part)) {
                at = child;
                continue;
            }
            std::unique_ptr<Node> node = makeNode(at, part);
            if (m_byKey.contains(node->key)) {
                at = m_byKey.value(node->key);
                continue;
            }
            Node* raw = node.get();
            raw->shown = false;
            at->byText.insert(part, raw);
            m_byKey.insert(raw->key, raw);
            // A parent the view already shows has its new children queued, with rows counted after
            // its children and the queue so far; a parent that is itself new is unknown to the
            // view, so children attach to it directly. Example: a shown root with two children and
            // folders "/x/y/", "/z/" under "/" queue x and z as rows 2 and 3, and y goes straight
            // into x.
            if (at->shown) {
                if (!pendingOf.contains(at)) {
                    pendingOf.insert(at, pending.size());
                    pending.emplace_back(at, std::vector<std::unique_ptr<Node>>());
                }
                auto& list = pending[pendingOf.value(at)].second;
                raw->row = static_cast<int>(at->children.size() + list.size());
                list.push_back(std::move(node));
            } else {
                raw->row = static_cast<int>(at->children.size());
                at->children.push_back(std::move(node));
            }
            at = raw;
        }
    }
    const std::function<void(Node*)> show = [&show](Node* node) {
        node->shown = true;
        for (const auto& child : node->children)
            show(child.get());
    };
    // One insertion per shown parent covers its whole queue, e.g. rows 2 to 3; each inserted
    // subtree is marked shown so later calls treat it as known to the view.
    for (auto& [parent, nodes] : pending) {
        const int first = static_cast<int>(parent->children.size());
        beginInsertRows(indexOf(parent), first, first + static_cast<int>(nodes.size()) - 1);
        for (auto& node : nodes) {
            show(node.get());
            parent->children.push_back(std::move(node));
        }
        endInsertRows();
    }
}

// Plain tree data with no view watching it: the same node and key rules as the model, with rows
// set directly and no signals.
class FolderTreeModel::Prepared {
public:
    // The child `name` of `parent`, made when missing (as addChild does).
    Node* add(Node* parent, const QString& name) {
        if (const auto it = parent->byText.constFind(name); it != parent->byText.cend())
            return *it;
        const QString key = (parent == root.get() ? QString() : parent->key) + kSeparator + name;
        if (Node* known = byKey.value(key))
            return known;
        auto node = std::make_unique<Node>();
        node->key = key;
        node->text = name;
        node->parent = parent;
        node->row = static_cast<int>(parent->children.size());
        Node* raw = node.get();
        parent->children.push_back(std::move(node));
        parent->byText.insert(name, raw);
        byKey.insert(key, raw);
        return raw;
    }

    std::unique_ptr<Node> root = std::make_unique<Node>();
    QHash<QString, Node*> byKey;
    QString rootFolder;
    QSet<QString> withSubFolders;
};

std::shared_ptr<FolderTreeModel::Prepared>
FolderTreeModel::prepare(const QString& label, const QString& rootFolder,
                         QSet<QString> withSubFolders, const QStringList& folderNames) {
    auto tree = std::make_shared<Prepared>();
    tree->rootFolder = rootFolder.endsWith(kSeparator) ? rootFolder : rootFolder + kSeparator;
    tree->withSubFolders = std::move(withSubFolders);
    // The label node becomes the invisible root's single child, as setRoot makes it; every folder
    // then adds its levels below it.
    Node* top = tree->add(tree->root.get(), label);
    for (const QString& folderName : folderNames) {
        const QString below = folderName.startsWith(tree->rootFolder)
                                  ? folderName.mid(tree->rootFolder.size())
                                  : folderName;
        Node* at = top;
        for (const QString& part : below.split(kSeparator, Qt::SkipEmptyParts))
            at = tree->add(at, part);
    }
    return tree;
}

QModelIndex FolderTreeModel::adopt(Prepared& tree) {
    beginResetModel();
    // std::exchange leaves the Prepared with a fresh empty root and no keys; rootFolder is copied.
    m_root = std::exchange(tree.root, std::make_unique<Node>());
    m_byKey = std::exchange(tree.byKey, {});
    m_rootFolder = tree.rootFolder;
    m_withSubFolders = std::exchange(tree.withSubFolders, {});
    endResetModel();
    return rootIndex();
}

QModelIndex FolderTreeModel::indexOfKey(const QString& key) const {
    const Node* node = m_byKey.value(key);
    return node ? indexOf(node) : QModelIndex();
}

QModelIndex FolderTreeModel::indexOfFolder(const QString& folderName) const {
    const QModelIndex root = rootIndex();
    // A name above the root or without a trailing separator has no node.
    if (!root.isValid() || !folderName.startsWith(m_rootFolder) || !folderName.endsWith(kSeparator))
        return QModelIndex();
    if (folderName.size() == m_rootFolder.size())
        return root;
    // Example: root key "/Disk", root folder "/a/", name "/a/b/c/": the key looked up is
    // "/Disk/b/c", the key addChild gave node c.
    return indexOfKey(keyOf(root) + kSeparator + folderName.mid(m_rootFolder.size()).chopped(1));
}

QString FolderTreeModel::keyOf(const QModelIndex& index) const {
    const Node* node = index.isValid() ? nodeOf(index) : nullptr;
    return node ? node->key : QString();
}

QString FolderTreeModel::folderNameOf(const QModelIndex& index) const {
    QStringList parts;
    // The walk stops at the label node, whose text is the medium's label and not a folder level.
    for (const Node* n = index.isValid() ? nodeOf(index) : nullptr;
         n && n->parent && n->parent != m_root.get(); n = n->parent)
        parts.prepend(n->text);
    if (parts.isEmpty())
        return m_rootFolder;
    // Example: node c under b with root folder "/a/" gives parts b, c and "/a/b/c/".
    return m_rootFolder + parts.join(kSeparator) + kSeparator;
}

QModelIndex FolderTreeModel::rootIndex() const {
    // Invalid until setRoot or adopt gives the invisible root its child.
    return m_root->children.empty() ? QModelIndex() : indexOf(m_root->children.front().get());
}

QStringList FolderTreeModel::keys() const {
    return m_byKey.keys();
}

FolderTreeModel::Node* FolderTreeModel::nodeOf(const QModelIndex& index) const {
    return static_cast<Node*>(index.internalPointer());
}

QModelIndex FolderTreeModel::indexOf(const Node* node) const {
    // The invisible root maps to the invalid index, which is how the label node's parent is
    // expressed to views.
    if (!node || node == m_root.get())
        return QModelIndex();
    return createIndex(node->row, 0, const_cast<Node*>(node));
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return QModelIndex();
    const Node* p = parent.isValid() ? nodeOf(parent) : m_root.get();
    if (row >= static_cast<int>(p->children.size()))
        return QModelIndex();
    return createIndex(row, 0, p->children[row].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return QModelIndex();
    return indexOf(nodeOf(child)->parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
    // Columns above 0 have no children, matching index(), which answers column 0 only.
    if (parent.column() > 0)
        return 0;
    const Node* p = parent.isValid() ? nodeOf(parent) : m_root.get();
    return static_cast<int>(p->children.size());
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
    if (rowCount(parent) > 0)
        return true;
    // A folder whose sub-folders are not nodes yet: expanding it adds them.
    return parent.isValid() && parent.column() == 0 &&
           m_withSubFolders.contains(folderNameOf(parent));
}

int FolderTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    const Node* node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return node->text;
    case Qt::DecorationRole:
        // The label node, a direct child of the invisible root, shows the open icon; the others
        // show the closed one, which turns open when selected.
        return node->parent == m_root.get() ? m_rootIcon : m_close;
    case Qt::ToolTipRole:
        return node->key;
    case KeyRole:
        return node->key;
    default:
        return QVariant();
    }
}

} // namespace QuorvaneGui
