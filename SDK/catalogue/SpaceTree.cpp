/*
 * Builds the space tree in one flat list of nodes addressed by index, node 0 being a top above
 * every folder. Folders are found or created by exact name through m_folders, and files become
 * leaves whose parent is set at once; folder parents are linked only in finish(), since rows come
 * in any order. finish() then fills the children lists, sums upwards, sorts and picks the root, so
 * it runs once after every add and before pathTo() or the sums are read.
 */
#include "catalogue/SpaceTree.h"

#include <algorithm>

namespace QuorvaneSDK {

namespace {

bool isSeparator(QChar c) {
    return c == u'/' || c == u'\\';
}

// "/a/b/" -> "/a/", "/a/" -> "/", "/" -> "" (also with "\").
QString parentName(const QString& folderName) {
    qsizetype end = folderName.size();
    if (end > 0 && isSeparator(folderName.at(end - 1)))
        --end;
    while (end > 0 && !isSeparator(folderName.at(end - 1)))
        --end;
    return folderName.left(end);
}

// "/a/b/" gives "b"; for "/" the name found is empty, so the whole name "/" is kept.
QString lastName(const QString& folderName) {
    qsizetype end = folderName.size();
    if (end > 1 && isSeparator(folderName.at(end - 1)))
        --end;
    qsizetype start = end;
    while (start > 0 && !isSeparator(folderName.at(start - 1)))
        --start;
    const QString name = folderName.mid(start, end - start);
    return name.isEmpty() ? folderName : name;
}

} // namespace

SpaceTree::SpaceTree() {
    m_nodes.append(SpaceNode{});
}

// A repeated name returns the same node, so a folder row and its files share one; a new folder's
// Parent stays -1 until finish().
qint32 SpaceTree::ensureFolder(const QString& folderName) {
    if (const auto it = m_folders.constFind(folderName); it != m_folders.constEnd())
        return it.value();
    SpaceNode n;
    n.Name = lastName(folderName);
    n.FolderName = folderName;
    m_nodes.append(n);
    const qint32 index = qint32(m_nodes.size() - 1);
    m_folders.insert(folderName, index);
    return index;
}

void SpaceTree::addFolder(const QString& folderName) {
    ensureFolder(folderName);
}

void SpaceTree::addFile(const QString& folderName, const QString& name, FileKind kind, qint64 bytes,
                        qint32 idFile) {
    const qint32 parent = ensureFolder(folderName);
    SpaceNode n;
    n.Name = name;
    n.FolderName = folderName;
    // Negative sizes count as 0, so no row lowers a sum.
    n.Bytes = std::max<qint64>(bytes, 0);
    n.Files = 1;
    n.IDFile = idFile;
    n.Parent = parent;
    n.Kind = kind;
    n.IsFolder = false;
    m_nodes.append(n);
}

void SpaceTree::addFolderContent(const QString& folderName, qint64 files, qint64 bytes) {
    SpaceNode& n = m_nodes[ensureFolder(folderName)];
    n.Files += files;
    n.Bytes += std::max<qint64>(bytes, 0);
}

// Walks up the name until a stored folder is met, skipping missing levels: for "/a/b/c/" with only
// "/a/" stored, "/a/b/" misses and "/a/" is returned. With none found the folder hangs under node
// 0.
qint32 SpaceTree::parentFolderOf(const QString& folderName) const {
    for (QString up = parentName(folderName); !up.isEmpty(); up = parentName(up)) {
        if (const auto it = m_folders.constFind(up); it != m_folders.constEnd())
            return it.value();
        if (up.size() == 1)
            break;
    }
    return 0;
}

void SpaceTree::finish() {
    for (auto it = m_folders.constBegin(); it != m_folders.constEnd(); ++it)
        m_nodes[it.value()].Parent = parentFolderOf(it.key());
    // Node 0 has no parent and is skipped; a second call would append every child again.
    for (qint32 i = 1; i < nodeCount(); ++i)
        m_nodes[m_nodes[i].Parent].Children.append(i);
    sumAndOrder();
    const SpaceNode& top = m_nodes.first();
    // When every folder sits under one top folder, that folder is the root and its Parent is cut
    // to -1, so pathTo() and parent walks stop there; otherwise node 0 stays the root.
    m_root = (top.Children.size() == 1 && m_nodes[top.Children.first()].IsFolder)
                 ? top.Children.first()
                 : 0;
    if (m_root != 0)
        m_nodes[m_root].Parent = -1;
}

void SpaceTree::sumAndOrder() {
    // Children always come after their folder except folders met before
    // their parent; an explicit post-order visit sums without recursion
    // (folder trees can be deep).
    QList<qint32> order;
    order.reserve(m_nodes.size());
    // Depth-first order from node 0 lists each folder before its descendants, so the reversed list
    // reaches every folder after all of its sub-folders are complete.
    QList<qint32> stack{0};
    while (!stack.isEmpty()) {
        const qint32 i = stack.takeLast();
        order.append(i);
        for (qint32 c : m_nodes[i].Children)
            if (m_nodes[c].IsFolder)
                stack.append(c);
    }
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        SpaceNode& n = m_nodes[*it];
        for (qint32 c : n.Children) {
            if (!m_nodes[c].IsFolder)
                continue;
            n.Bytes += m_nodes[c].Bytes;
            n.Files += m_nodes[c].Files;
        }
        for (qint32 c : n.Children)
            if (!m_nodes[c].IsFolder) {
                n.Bytes += m_nodes[c].Bytes;
                n.Files += 1;
            }
        // Largest first, ties by name: children of 10, 30 and 30 bytes named c, b and a come as a,
        // b, c.
        std::sort(n.Children.begin(), n.Children.end(), [this](qint32 a, qint32 b) {
            const SpaceNode& x = m_nodes[a];
            const SpaceNode& y = m_nodes[b];
            if (x.Bytes != y.Bytes)
                return x.Bytes > y.Bytes;
            return x.Name < y.Name;
        });
    }
}

QList<qint32> SpaceTree::pathTo(qint32 index) const {
    QList<qint32> path;
    for (qint32 i = index; i >= 0; i = (i == m_root ? -1 : m_nodes[i].Parent))
        path.prepend(i);
    return path;
}

} // namespace QuorvaneSDK
