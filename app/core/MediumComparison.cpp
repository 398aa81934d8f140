/*
 * Compares two sides by the path of each file below its side's base folder. compareSides keys side
 * B by relative path, walks side A to sort its files into same, changed and only in A, and lists
 * B's unmatched rows as only in B. findMoves then pairs leftovers of A and B that hold the same
 * content. mediumBase picks the prefix a catalogued medium's folder names are cut at, and
 * mediumSide reads a medium's location and rows to build its side.
 */
#include "MediumComparison.h"

#include "ScanText.h"

#include "catalogue/DuplicateStore.h"
#include "catalogue/Main.h"
#include "catalogue/MediumIdentityStore.h"

#include <QHash>
#include <QSet>

namespace QuorvaneApp {

using namespace QuorvaneSDK;

namespace {

// Gives a folder name a leading and a trailing slash so it works as a prefix: "photos" becomes
// "/photos/", and "" becomes "/".
QString withSlashes(QString folder) {
    if (!folder.startsWith(QLatin1Char('/')))
        folder.prepend(QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder.append(QLatin1Char('/'));
    return folder;
}

// Takes the common prefix of all folder names and cuts it back to its last slash, so a shared
// partial name never counts: "/a/bc/" and "/a/bd/" share "/a/b", which gives "/a/". No files, or
// no slash left, gives "/".
QString commonFolder(const QList<CopyRow>& files) {
    if (files.isEmpty())
        return QStringLiteral("/");
    QString common = files.first().FolderName;
    for (const CopyRow& f : files) {
        qsizetype n = 0;
        const qsizetype most = std::min(common.size(), f.FolderName.size());
        while (n < most && common.at(n) == f.FolderName.at(n))
            ++n;
        common.truncate(n);
    }
    const qsizetype slash = common.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral("/") : common.left(slash + 1);
}

// What differs between two rows of one path ("" when nothing).
QString differences(const CopyRow& a, const CopyRow& b) {
    QStringList what;
    if (a.Size != b.Size)
        what.append(QStringLiteral("size"));
    // Times are compared in whole seconds, so a fraction of a second alone is no change.
    if (wholeSeconds(a.Modified) != wholeSeconds(b.Modified))
        what.append(QStringLiteral("modified"));
    // A checksum missing on either side is not a difference.
    if (a.hasChecksum() && b.hasChecksum() && a.Checksum != b.Checksum)
        what.append(QStringLiteral("checksum"));
    return what.join(QStringLiteral(", "));
}

using NameKey = QPair<QPair<QString, qint64>, qint64>;

NameKey nameKey(const CopyRow& r) {
    return {{r.FileName, r.Size}, wholeSeconds(r.Modified)};
}

// Pairs files only in A with files only in B that hold the same content.
void findMoves(Comparison& c) {
    QMultiHash<QString, qsizetype> byChecksum;
    QMultiHash<NameKey, qsizetype> byName;
    for (qsizetype i = 0; i < c.onlyInB.size(); ++i) {
        const CopyRow& r = c.onlyInB.at(i).row;
        // Every empty file has one checksum: only names tell them apart.
        if (r.hasChecksum() && r.Size > 0)
            byChecksum.insert(r.Checksum, i);
        // Every B row, empty or not, is also indexed by name, size and whole-second time.
        byName.insert(nameKey(r), i);
    }
    QSet<qsizetype> taken;
    QList<ComparedFile> stillOnlyInA;
    for (const ComparedFile& a : std::as_const(c.onlyInA)) {
        qsizetype match = -1;
        // A checksum match is tried first; when several untaken B rows share the checksum, one of
        // them is chosen.
        if (a.row.hasChecksum() && a.row.Size > 0)
            for (auto it = byChecksum.find(a.row.Checksum);
                 it != byChecksum.end() && it.key() == a.row.Checksum; ++it)
                if (!taken.contains(it.value()))
                    match = it.value();
        // The name, size and time fallback runs only when no checksum matched. It refuses a
        // candidate whose checksum is known on both sides and differs, so a row with a checksum
        // can still pair with one that lacks it.
        if (match < 0)
            for (auto it = byName.find(nameKey(a.row));
                 it != byName.end() && it.key() == nameKey(a.row); ++it) {
                const CopyRow& b = c.onlyInB.at(it.value()).row;
                const bool contentsDiffer =
                    a.row.hasChecksum() && b.hasChecksum() && a.row.Checksum != b.Checksum;
                if (!taken.contains(it.value()) && !contentsDiffer)
                    match = it.value();
            }
        if (match < 0) {
            stillOnlyInA.append(a);
            continue;
        }
        // Marking the B row taken keeps it from pairing with a second A row.
        taken.insert(match);
        c.moved.append({a, c.onlyInB.at(match)});
    }
    // Both lists are rebuilt without the paired rows, so a moved file appears only in moved.
    c.onlyInA = stillOnlyInA;
    QList<ComparedFile> stillOnlyInB;
    for (qsizetype i = 0; i < c.onlyInB.size(); ++i)
        if (!taken.contains(i))
            stillOnlyInB.append(c.onlyInB.at(i));
    c.onlyInB = stillOnlyInB;
}

} // namespace

QString relativePath(const CopyRow& row, const QString& base) {
    const QString full = row.FolderName + row.FileName;
    // With base "/photos/", folder "/photos/2009/" and file "a.jpg" give "2009/a.jpg"; a row
    // outside base keeps its full name.
    return full.startsWith(base) ? full.mid(base.size()) : full;
}

QString mediumBase(const MediumLocation& medium, const QList<CopyRow>& files) {
    QString base;
    if (medium.Identity && !medium.Identity->ScannedPath.isEmpty())
        base = QuorvaneCataloguing::catalogueFolderName(medium.Identity->ScanRoot,
                                                        medium.Identity->ScannedPath);
    else if (!medium.FirstFolder.isEmpty())
        base = withSlashes(medium.FirstFolder);
    // When there is no base, or any file lies outside it, the folder all files share is used, so
    // every path is cut at one prefix; with no files an empty base gives "/".
    for (const CopyRow& f : files)
        if (base.isEmpty() || !f.FolderName.startsWith(base))
            return commonFolder(files);
    return base.isEmpty() ? QStringLiteral("/") : base;
}

Comparison compareSides(const ComparedSide& a, const ComparedSide& b) {
    Comparison c;
    // Holds pointers into b.files for this call; when two B rows share a relative path, the later
    // one wins.
    QHash<QString, const CopyRow*> inB;
    for (const CopyRow& r : b.files)
        inB.insert(relativePath(r, b.base), &r);
    QSet<QString> seenInB;
    for (const CopyRow& r : a.files) {
        const QString path = relativePath(r, a.base);
        const CopyRow* other = inB.value(path);
        if (!other) {
            c.onlyInA.append({path, r});
            continue;
        }
        // Records matched B paths so the pass over B below lists only the unmatched ones.
        seenInB.insert(path);
        const QString what = differences(r, *other);
        if (what.isEmpty())
            ++c.same;
        else
            c.changed.append({path, r, *other, what});
    }
    for (const CopyRow& r : b.files) {
        const QString path = relativePath(r, b.base);
        if (!seenInB.contains(path))
            c.onlyInB.append({path, r});
    }
    findMoves(c);
    return c;
}

std::optional<ComparedSide> mediumSide(Main& main, qint32 IDMedia) {
    const std::optional<MediumLocation> medium =
        MediumIdentityStore(main.database()).location(IDMedia);
    if (!medium)
        return std::nullopt;
    std::optional<QList<CopyRow>> files = DuplicateStore(main.database()).files(IDMedia);
    if (!files)
        return std::nullopt;
    ComparedSide side;
    // The base is computed from the rows before they are moved into the side.
    side.base = mediumBase(*medium, *files);
    side.files = std::move(*files);
    return side;
}

} // namespace QuorvaneApp
