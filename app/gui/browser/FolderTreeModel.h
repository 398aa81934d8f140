#pragma once
// The folder tree of one medium: keyed nodes, the root keyed by the
// separator and the medium's label, every other node by its parent's key, the
// separator and its folder name. Adding a node that exists does nothing, so
// a path's nodes may be added again without harm.
//
// The root stands for the medium's own root folder: the catalogue folder
// the scan started from ("/" for a whole volume, "/home/ann/photos/" for a
// folder), so the levels above it are never shown as nodes.

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QSet>
#include <memory>
#include <vector>

namespace QuorvaneGui {

class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    static constexpr QChar kSeparator = QLatin1Char('/');
    enum Role { KeyRole = Qt::UserRole + 1 };

    explicit FolderTreeModel(QObject* parent = nullptr);
    ~FolderTreeModel() override;

    void clear();
    // The root node (key: separator + label) standing for the catalogue
    // folder rootFolder ("/a/b/"); replaces any tree there was. The nodes of
    // withSubFolders (catalogue folders) show an expand arrow before their
    // children are added.
    QModelIndex setRoot(const QString& label, const QString& rootFolder = QString(kSeparator),
                        QSet<QString> withSubFolders = {});
    // The child `name` of `parent` (added when missing).
    QModelIndex addChild(const QModelIndex& parent, const QString& name);
    // The nodes of a catalogue folder below the root folder ("/a/b/c/" under
    // "/a/"), level by level; the index of the deepest one (the root for the
    // root folder itself).
    QModelIndex addFolder(const QString& folderName);
    // The nodes of many catalogue folders at once: the new nodes under each
    // node already shown are inserted in one step, so a view is told once
    // per such node rather than once per folder.
    void addFolders(const QStringList& folderNames);

    // A medium's whole tree (its root node as setRoot makes it, then every
    // folder of folderNames) made as plain data on any thread, for adopt():
    // a medium of 10,000 folders built on the window's thread held it for
    // 50-90 ms.
    class Prepared;
    static std::shared_ptr<Prepared> prepare(const QString& label, const QString& rootFolder,
                                             QSet<QString> withSubFolders,
                                             const QStringList& folderNames);
    // Replaces the tree with a prepared one in one step (taken from it);
    // the index of the root node.
    QModelIndex adopt(Prepared& tree);

    QModelIndex indexOfKey(const QString& key) const;
    // The node of a catalogue folder name ("/a/b/c/" under the root folder
    // "/a/"); invalid when the tree has none (or the name lies above the root).
    QModelIndex indexOfFolder(const QString& folderName) const;
    QString keyOf(const QModelIndex& index) const;
    // The catalogue folder a node stands for: the root folder for the root,
    // the root folder followed by the node's path below it ("/a/b/").
    QString folderNameOf(const QModelIndex& index) const;
    const QString& rootFolder() const { return m_rootFolder; }
    QModelIndex rootIndex() const;

    int nodeCount() const { return m_byKey.size(); }
    QStringList keys() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

private:
    struct Node {
        QString key;
        QString text;
        Node* parent = nullptr;
        int row = 0;
        std::vector<std::unique_ptr<Node>> children;
        QHash<QString, Node*> byText;
        // False while a node made by addFolders waits to be inserted.
        bool shown = true;
    };
    // A new node (not yet counted by its parent's rows when parent->shown).
    std::unique_ptr<Node> makeNode(Node* parent, const QString& name) const;
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;

    std::unique_ptr<Node> m_root; // invisible; its only child is the medium's root
    QHash<QString, Node*> m_byKey;
    QString m_rootFolder = QString(kSeparator);
    QSet<QString> m_withSubFolders;
    QIcon m_close;
    QIcon m_rootIcon;
};

} // namespace QuorvaneGui
