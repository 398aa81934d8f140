#include "catalogue/HeldElsewhere.h"

#include "catalogue/FolderRow.h"
#include "engine/Database.h"
#include "engine/ManyRows.h"
#include "engine/RowValues.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <vector>
#include <xxhash.h>

namespace QuorvaneSDK {

namespace {

// Each read scans a table in the order of its keys ("+" keeps SQLite from
// walking an index of the medium, which reads the rows in another order,
// one page at a time: three times slower here). The checksums are read
// apart from the other media's files: a join of the two costs the server
// more than reading both, and SQLite a lookup per file.
namespace Sql {

// Every row of the medium: its empty files and folder rows are not
// considered, but their keys tell the medium's own checksums from others'.
// PostgreSQL finds them through the index of media, in a third of the time
// a scan of the table takes there.
QString ownFiles(qint32 IDMedia, bool server) {
    return QStringLiteral("SELECT f.IDFile, f.IDMedia, f.FolderName, f.FileName, f.FileSize, "
                          "f.FileDateModified, c.Checksum FROM Files f LEFT JOIN FileChecksums c "
                          "ON c.IDFile = f.IDFile WHERE %1f.IDMedia = %2")
        .arg(server ? QString() : QStringLiteral("+"))
        .arg(IDMedia);
}

QString otherFiles(qint32 IDMedia) {
    return QStringLiteral("SELECT f.IDFile, f.FileSize, f.FileName, f.FileDateModified FROM Files "
                          "f WHERE +f.IDMedia <> %1 AND +f.FileSize > 0")
        .arg(IDMedia);
}

QString checksums() {
    return QStringLiteral("SELECT IDFile, Checksum FROM FileChecksums");
}

} // namespace Sql

// Bytes of the medium's rows kept in one block rather than a string each.
struct Span {
    qsizetype at = 0;
    qsizetype size = -1; // -1: NULL
    bool isNull() const { return size < 0; }
};

class Arena {
public:
    Span add(const RowValues& row, int column) {
        if (row.isNull(column))
            return {};
        const QByteArrayView bytes = row.utf8(column);
        const Span s{qsizetype(m_bytes.size()), bytes.size()};
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return s;
    }
    QByteArrayView view(Span s) const {
        return s.isNull() ? QByteArrayView() : QByteArrayView(m_bytes.data() + s.at, s.size);
    }

private:
    std::vector<char> m_bytes;
};

struct OwnFile {
    qint32 IDFile = 0, IDMedia = 0;
    qint32 folder = 0; // in the medium's folder names
    qint64 size = 0;
    Date modified;
    Span name, date, checksum; // as stored
    // What the other media hold.
    bool sameChecksum = false, sameName = false, sameNameWithoutChecksum = false;
};

bool sameBytes(QByteArrayView a, QByteArrayView b) {
    return a.size() == b.size() && (a.isEmpty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// Both engines order text by its bytes (SQLite's BINARY, PostgreSQL's "C"),
// which for UTF-8 is the order of code points.
int byteCompare(QByteArrayView a, QByteArrayView b) {
    const int c = std::memcmp(a.data(), b.data(), size_t(std::min(a.size(), b.size())));
    return c != 0 ? c : a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

quint64 checksumHash(QByteArrayView checksum) {
    return XXH3_64bits(checksum.data(), size_t(checksum.size()));
}

// Size, modification time and name as stored.
quint64 nameHash(qint64 size, QByteArrayView date, QByteArrayView name) {
    return XXH3_64bits_withSeed(
        name.data(), size_t(name.size()),
        XXH3_64bits_withSeed(date.data(), size_t(date.size()), quint64(size)));
}

// A file key spread over the 64 bits, for KeyIndex.
quint64 keyHash(qint64 id) {
    return quint64(id) * 0x9E3779B97F4A7C15ull;
}

// Values by the hash of their key: a bit per hash first, small enough to
// stay in the processor's cache, which most probes miss; then the values
// with that hash, whose keys the caller compares. Values sharing a hash
// are all found.
class KeyIndex {
public:
    void add(quint64 hash, qsizetype value) { m_entries.push_back({hash, value}); }
    void seal() {
        std::sort(m_entries.begin(), m_entries.end());
        quint64 bits = 1 << 16;
        while (bits < m_entries.size() * 16)
            bits *= 2;
        m_shift = 64 - std::countr_zero(bits);
        m_bits.assign(bits / 64, 0);
        for (const auto& [hash, value] : m_entries)
            m_bits[(hash >> m_shift) / 64] |= quint64(1) << ((hash >> m_shift) % 64);
    }
    template <typename F>
    void forEach(quint64 hash, F&& each) const {
        const quint64 bit = hash >> m_shift;
        if (!(m_bits[bit / 64] >> (bit % 64) & 1))
            return;
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(),
                                   std::pair<quint64, qsizetype>{hash, 0});
        for (; it != m_entries.end() && it->first == hash; ++it)
            each(it->second);
    }

private:
    std::vector<std::pair<quint64, qsizetype>> m_entries;
    std::vector<quint64> m_bits;
    int m_shift = 48;
};

// The medium's folder names, each kept once.
class Folders {
public:
    qint32 index(QByteArrayView bytes) {
        if (!m_names.isEmpty() && sameBytes(m_names.at(m_last), bytes))
            return m_last; // rows come folder by folder
        auto it = m_index.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
        if (it == m_index.constEnd()) {
            m_names.append(bytes.toByteArray());
            it = m_index.insert(m_names.last(), qint32(m_names.size() - 1));
        }
        m_last = it.value();
        return m_last;
    }
    QByteArrayView bytes(qint32 i) const { return m_names.at(i); }
    // Rank of each folder in the catalogue's order.
    std::vector<qint32> ranks() const {
        std::vector<qint32> order(size_t(m_names.size()));
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](qint32 a, qint32 b) {
            return byteCompare(m_names.at(a), m_names.at(b)) < 0;
        });
        std::vector<qint32> rank(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            rank[size_t(order[i])] = qint32(i);
        return rank;
    }

private:
    QHash<QByteArray, qint32> m_index;
    QList<QByteArray> m_names;
    qint32 m_last = 0;
};

struct Own {
    std::vector<OwnFile> files; // the files considered
    std::vector<qint32> keys;   // every row of the medium, sorted
    Arena bytes;
    Folders folders;
    KeyIndex checksums, names;
    // Another medium's file with the name, size and date of one of ours:
    // its key, and ours (a copy only while it has no checksum, or ours none).
    std::vector<std::pair<qint32, qsizetype>> sameNames;
    KeyIndex sameNameKeys;                 // their keys, to find them among the checksums
    std::vector<bool> sameNameHasChecksum; // by index in sameNames

    // A bit for each key from the medium's first to its last (a medium's
    // keys mostly follow each other), else the sorted keys searched.
    std::vector<bool> keyBits;
    qint32 firstKey = 0;

    void sealKeys() {
        std::sort(keys.begin(), keys.end());
        if (keys.empty() || qint64(keys.back()) - keys.front() > 64 * qint64(keys.size()) + 65536)
            return;
        firstKey = keys.front();
        keyBits.assign(size_t(keys.back() - firstKey) + 1, false);
        for (const qint32 id : keys)
            keyBits[size_t(id - firstKey)] = true;
    }
    bool ownKey(qint32 id) const {
        if (keyBits.empty())
            return std::binary_search(keys.begin(), keys.end(), id);
        return id >= firstKey && size_t(id - firstKey) < keyBits.size() &&
               keyBits[size_t(id - firstKey)];
    }
    QByteArrayView view(Span s) const { return bytes.view(s); }
};

bool readOwn(Database& db, qint32 IDMedia, const QString& routine, Own& own) {
    const QByteArray folderRow = folderRowName().toUtf8();
    const bool server = db.get_DBPredefinito() == SqlSyntax::SqlServer;
    const bool ok =
        readManyRows(db, Sql::ownFiles(IDMedia, server), routine, [&](const RowValues& row) {
            own.keys.push_back(qint32(row.integer(0)));
            if (row.integer(4) <= 0 || sameBytes(row.utf8(3), folderRow))
                return;
            OwnFile f;
            const qsizetype at = qsizetype(own.files.size());
            f.IDFile = own.keys.back();
            f.IDMedia = qint32(row.integer(1));
            f.folder = own.folders.index(row.utf8(2));
            f.name = own.bytes.add(row, 3);
            f.size = row.integer(4);
            f.modified = row.date(5);
            f.date = own.bytes.add(row, 5);
            f.checksum = own.bytes.add(row, 6);
            own.files.push_back(f);
            if (!row.isNull(5) && !row.isNull(3))
                own.names.add(nameHash(f.size, row.utf8(5), row.utf8(3)), at);
            if (!row.isNull(6))
                own.checksums.add(checksumHash(row.utf8(6)), at);
        });
    own.sealKeys();
    return ok;
}

// Every other medium's file against the medium's names, sizes and dates.
bool readOthers(Database& db, qint32 IDMedia, const QString& routine, Own& own) {
    return readManyRows(db, Sql::otherFiles(IDMedia), routine, [&](const RowValues& row) {
        if (row.isNull(1) || row.isNull(2) || row.isNull(3))
            return;
        const qint64 size = row.integer(1);
        const QByteArrayView name = row.utf8(2), date = row.utf8(3);
        own.names.forEach(nameHash(size, date, name), [&](qsizetype i) {
            const OwnFile& f = own.files[size_t(i)];
            if (f.size == size && sameBytes(own.view(f.date), date) &&
                sameBytes(own.view(f.name), name))
                own.sameNames.push_back({qint32(row.integer(0)), i});
        });
    });
}

// Every checksum: another medium's equal to one of ours, and which of the
// other files found by name have one.
bool readChecksums(Database& db, const QString& routine, Own& own) {
    for (qsizetype i = 0; i < qsizetype(own.sameNames.size()); ++i)
        own.sameNameKeys.add(keyHash(own.sameNames[size_t(i)].first), i);
    own.sameNameKeys.seal();
    own.sameNameHasChecksum.assign(own.sameNames.size(), false);
    return readManyRows(db, Sql::checksums(), routine, [&](const RowValues& row) {
        const qint32 id = qint32(row.integer(0));
        if (own.ownKey(id))
            return;
        own.sameNameKeys.forEach(keyHash(id), [&](qsizetype i) {
            if (own.sameNames[size_t(i)].first == id)
                own.sameNameHasChecksum[size_t(i)] = true;
        });
        const QByteArrayView sum = row.utf8(1);
        own.checksums.forEach(checksumHash(sum), [&](qsizetype i) {
            OwnFile& f = own.files[size_t(i)];
            f.sameChecksum = f.sameChecksum || sameBytes(own.view(f.checksum), sum);
        });
    });
}

bool heldElsewhere(const OwnFile& f) {
    if (!f.checksum.isNull())
        return f.sameChecksum || f.sameNameWithoutChecksum;
    return f.sameName;
}

QString textOf(QByteArrayView bytes) {
    return bytes.isNull() ? QString() : QString::fromUtf8(bytes.data(), bytes.size());
}

// The files held nowhere else, by folder, name and key, as the catalogue
// orders them.
UniqueFiles collect(const Own& own) {
    UniqueFiles out;
    std::vector<const OwnFile*> unique;
    for (const OwnFile& f : own.files) {
        ++out.FilesConsidered;
        out.BytesConsidered += f.size;
        if (!heldElsewhere(f))
            unique.push_back(&f);
    }
    const std::vector<qint32> rank = own.folders.ranks();
    std::sort(unique.begin(), unique.end(), [&](const OwnFile* a, const OwnFile* b) {
        if (a->folder != b->folder)
            return rank[size_t(a->folder)] < rank[size_t(b->folder)];
        if (const int c = byteCompare(own.view(a->name), own.view(b->name)))
            return c < 0;
        return a->IDFile < b->IDFile;
    });
    QHash<qint32, QString> folderNames;
    out.Unique.reserve(qsizetype(unique.size()));
    for (const OwnFile* f : unique) {
        auto folder = folderNames.find(f->folder);
        if (folder == folderNames.end())
            folder = folderNames.insert(f->folder, textOf(own.folders.bytes(f->folder)));
        out.Unique.append(CopyRow{f->IDFile, f->IDMedia, *folder, textOf(own.view(f->name)),
                                  f->size, f->modified, textOf(own.view(f->checksum))});
    }
    return out;
}

} // namespace

std::optional<UniqueFiles> uniqueByPasses(Database& db, qint32 IDMedia) {
    const QString routine = QStringLiteral("QuorvaneSDK.DuplicateStore.unique");
    Own own;
    if (!readOwn(db, IDMedia, routine, own))
        return std::nullopt;
    own.checksums.seal();
    own.names.seal();
    if (!readOthers(db, IDMedia, routine, own))
        return std::nullopt;
    if (!readChecksums(db, routine, own))
        return std::nullopt;
    for (size_t i = 0; i < own.sameNames.size(); ++i) {
        OwnFile& f = own.files[size_t(own.sameNames[i].second)];
        f.sameName = true;
        f.sameNameWithoutChecksum = f.sameNameWithoutChecksum || !own.sameNameHasChecksum[i];
    }
    return collect(own);
}

} // namespace QuorvaneSDK
