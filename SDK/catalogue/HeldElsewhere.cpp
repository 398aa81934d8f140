#include "catalogue/HeldElsewhere.h"

#include "catalogue/FolderRow.h"
#include "engine/Database.h"
#include "engine/RowValues.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <numeric>
#include <vector>
#include <xxhash.h>

namespace QuorvaneSDK {

namespace {

// Both reads scan the table in the order of its keys ("+" keeps SQLite
// from walking an index of the medium or of the sizes, which reads the
// rows in another order, one page at a time: three times slower here).
namespace Sql {

QString ownFiles(qint32 IDMedia) {
    return QStringLiteral("SELECT f.IDFile, f.IDMedia, f.FolderName, f.FileName, f.FileSize, "
                          "f.FileDateModified, c.Checksum FROM Files f LEFT JOIN FileChecksums c "
                          "ON c.IDFile = f.IDFile WHERE +f.IDMedia = %1 AND +f.FileSize > 0 AND "
                          "f.FileName <> '%2'")
        .arg(QString::number(IDMedia), folderRowName());
}

QString otherKeys(qint32 IDMedia) {
    return QStringLiteral("SELECT f.FileSize, f.FileName, f.FileDateModified, c.Checksum FROM "
                          "Files f LEFT JOIN FileChecksums c ON c.IDFile = f.IDFile WHERE "
                          "+f.IDMedia <> %1")
        .arg(IDMedia);
}

} // namespace Sql

struct OwnFile {
    qint32 IDFile = 0, IDMedia = 0;
    qsizetype folder = 0; // in the medium's folder names
    QString name;
    qint64 size = 0;
    Date modified;
    QByteArray date;          // as stored; null when NULL
    QByteArray checksum;      // as stored
    bool hasChecksum = false; // a row in FileChecksums (even an empty text)
    // What the other media hold.
    bool sameChecksum = false, sameName = false, sameNameWithoutChecksum = false;
};

bool sameBytes(QByteArrayView a, QByteArrayView b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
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

// The medium's files by the hash of one of their keys: a bit per hash
// first, small enough to stay in the processor's cache, which most other
// files miss; then the files with that hash, whose keys the caller
// compares. Files sharing a key are all found.
class KeyIndex {
public:
    void add(quint64 hash, qsizetype own) { m_entries.push_back({hash, own}); }
    void seal() {
        std::sort(m_entries.begin(), m_entries.end());
        quint64 bits = 1 << 16;
        while (bits < m_entries.size() * 16)
            bits *= 2;
        m_shift = 64 - std::countr_zero(bits);
        m_bits.assign(bits / 64, 0);
        for (const auto& [hash, own] : m_entries)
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

// The order of SQLite's and PostgreSQL's "C" collation: by code point,
// where UTF-16 would put the characters above U+FFFF (surrogates) before
// those from U+E000.
int codePointCompare(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    const auto [pa, pb] = std::mismatch(a.constBegin(), a.constBegin() + n, b.constBegin());
    if (pa == a.constBegin() + n)
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    const auto place = [](QChar c) {
        const int u = c.unicode();
        return u < 0xD800 ? u : u >= 0xE000 ? u - 0x800 : u + 0x2000;
    };
    return place(*pa) - place(*pb);
}

// The medium's folder names, each kept once, and their rank in the order
// of the catalogue.
class Folders {
public:
    qsizetype index(QByteArrayView bytes) {
        if (!m_names.isEmpty() && sameBytes(m_lastBytes, bytes))
            return m_last; // rows come folder by folder
        auto it = m_index.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
        if (it == m_index.constEnd()) {
            m_names.append(QString::fromUtf8(bytes));
            it = m_index.insert(bytes.toByteArray(), m_names.size() - 1);
        }
        m_lastBytes = it.key();
        m_last = it.value();
        return m_last;
    }
    const QString& name(qsizetype i) const { return m_names.at(i); }
    // Rank of each folder by code point.
    QList<qsizetype> ranks() const {
        QList<qsizetype> order(m_names.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return codePointCompare(m_names.at(a), m_names.at(b)) < 0;
        });
        QList<qsizetype> rank(m_names.size());
        for (qsizetype i = 0; i < order.size(); ++i)
            rank[order.at(i)] = i;
        return rank;
    }

private:
    QHash<QByteArray, qsizetype> m_index;
    QList<QString> m_names;
    QByteArray m_lastBytes;
    qsizetype m_last = 0;
};

struct Own {
    std::vector<OwnFile> files;
    Folders folders;
    KeyIndex checksums, names;
};

bool readOwn(Database& db, qint32 IDMedia, const QString& routine, Own& own) {
    return db.readRows(Sql::ownFiles(IDMedia), routine, [&](const RowValues& row) {
        OwnFile f;
        const qsizetype at = qsizetype(own.files.size());
        f.IDFile = qint32(row.integer(0));
        f.IDMedia = qint32(row.integer(1));
        f.folder = own.folders.index(row.utf8(2));
        f.name = row.text(3);
        f.size = row.integer(4);
        f.modified = row.date(5);
        if (!row.isNull(5)) {
            f.date = row.utf8(5).toByteArray();
            own.names.add(nameHash(f.size, f.date, row.utf8(3)), at);
        }
        f.hasChecksum = !row.isNull(6);
        if (f.hasChecksum) {
            f.checksum = row.utf8(6).toByteArray();
            own.checksums.add(checksumHash(f.checksum), at);
        }
        own.files.push_back(std::move(f));
    });
}

// Every other medium's file against the medium's keys: equal checksums,
// or equal size, name and date (noting whether that copy has a checksum).
bool readOthers(Database& db, qint32 IDMedia, const QString& routine, Own& own) {
    return db.readRows(Sql::otherKeys(IDMedia), routine, [&](const RowValues& row) {
        const bool withChecksum = !row.isNull(3);
        if (withChecksum) {
            const QByteArrayView sum = row.utf8(3);
            own.checksums.forEach(checksumHash(sum), [&](qsizetype i) {
                OwnFile& f = own.files[size_t(i)];
                f.sameChecksum = f.sameChecksum || sameBytes(f.checksum, sum);
            });
        }
        if (row.isNull(0) || row.isNull(1) || row.isNull(2))
            return;
        const qint64 size = row.integer(0);
        const QByteArrayView name = row.utf8(1), date = row.utf8(2);
        own.names.forEach(nameHash(size, date, name), [&](qsizetype i) {
            OwnFile& f = own.files[size_t(i)];
            if (f.size != size || !sameBytes(f.date, date) || !sameBytes(f.name.toUtf8(), name))
                return;
            f.sameName = true;
            f.sameNameWithoutChecksum = f.sameNameWithoutChecksum || !withChecksum;
        });
    });
}

bool heldElsewhere(const OwnFile& f) {
    if (f.hasChecksum)
        return f.sameChecksum || f.sameNameWithoutChecksum;
    return f.sameName;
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

    UniqueFiles out;
    std::vector<const OwnFile*> unique;
    for (const OwnFile& f : own.files) {
        ++out.FilesConsidered;
        out.BytesConsidered += f.size;
        if (!heldElsewhere(f))
            unique.push_back(&f);
    }
    // By folder, name and key, as the catalogue orders them.
    const QList<qsizetype> rank = own.folders.ranks();
    std::sort(unique.begin(), unique.end(), [&](const OwnFile* a, const OwnFile* b) {
        if (a->folder != b->folder)
            return rank.at(a->folder) < rank.at(b->folder);
        if (const int c = codePointCompare(a->name, b->name))
            return c < 0;
        return a->IDFile < b->IDFile;
    });
    out.Unique.reserve(qsizetype(unique.size()));
    for (const OwnFile* f : unique)
        out.Unique.append(CopyRow{f->IDFile, f->IDMedia, own.folders.name(f->folder), f->name,
                                  f->size, f->modified, QString::fromUtf8(f->checksum)});
    return out;
}

} // namespace QuorvaneSDK
