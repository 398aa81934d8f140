#include "catalogue/HeldElsewhere.h"

#include "catalogue/FolderRow.h"
#include "catalogue/KeyIndex.h"
#include "engine/Database.h"
#include "engine/ManyRows.h"
#include "engine/ReadPartner.h"
#include "engine/RowValues.h"

#include <QHash>

#include <array>
#include <future>
#include <numeric>

namespace QuorvaneSDK {

namespace {

// Each read scans a table in the order of its keys ("+" keeps SQLite from
// walking an index of the medium, which reads the rows in another order,
// one page at a time: three times slower here), and none joins two tables:
// the server spent more on joining the medium's files to their checksums
// than on reading the files, and SQLite looks up each file's checksum.
namespace Sql {

// Every row of the medium: its empty files and folder rows are not
// considered, but their keys tell the medium's own checksums from others'.
// PostgreSQL finds them through the index of media, in half the time a
// scan of the table takes there.
QString ownFiles(qint32 IDMedia, bool server) {
    return QStringLiteral("SELECT f.IDFile, f.IDMedia, f.FolderName, f.FileName, f.FileSize, "
                          "f.FileDateModified FROM Files f WHERE %1f.IDMedia = %2")
        .arg(server ? QString() : QStringLiteral("+"))
        .arg(IDMedia);
}

// Where the rows of Files split in two halves of about the same size for
// two connections: SQLite's keys (the table is stored in their order; each
// end is looked up in the key's tree: min and max in one query scan the
// whole table); PostgreSQL's pages (a range of pages is read without an
// index: a range of keys read through the key's index cost the server as
// much as the whole table).
QString halfway(bool server) {
    return server ? QStringLiteral("SELECT pg_relation_size('Files'::regclass) / "
                                   "current_setting('block_size')::bigint / 2")
                  : QStringLiteral("SELECT ((SELECT min(IDFile) FROM Files) + (SELECT "
                                   "max(IDFile) FROM Files)) / 2");
}

// The other media's files of one half, or of all rows (halfway < 0).
QString otherFiles(qint32 IDMedia, bool server, qint64 halfway, bool upper) {
    QString half;
    if (halfway >= 0)
        half = server ? QStringLiteral(" AND f.ctid %1 '(%2,0)'")
                            .arg(upper ? QStringLiteral(">=") : QStringLiteral("<"))
                            .arg(halfway)
                      : QStringLiteral(" AND f.IDFile %1 %2")
                            .arg(upper ? QStringLiteral(">") : QStringLiteral("<="))
                            .arg(halfway);
    return QStringLiteral("SELECT f.IDFile, f.FileSize, f.FileName, f.FileDateModified FROM Files "
                          "f WHERE +f.IDMedia <> %1 AND +f.FileSize > 0")
               .arg(IDMedia) +
           half;
}

QString checksums() {
    return QStringLiteral("SELECT IDFile, Checksum FROM FileChecksums");
}

} // namespace Sql

struct OwnFile {
    qint32 IDFile = 0, IDMedia = 0;
    qint32 folder = 0; // in the medium's folder names
    qint64 size = 0;
    Date modified;
    Span name, date;      // as stored
    qint32 checksum = -1; // its row in ChecksumRows
    // What the other media hold.
    bool sameChecksum = false, sameName = false, sameNameWithoutChecksum = false;
};

// Size, modification time and name as stored.
quint64 nameHash(qint64 size, QByteArrayView date, QByteArrayView name) {
    return bytesHash(name, bytesHash(date, quint64(size)));
}

// A checksum as the scans write it, 32 lower-case hexadecimal digits, as
// its 16 bytes; false for any other text, which is compared as it stands.
using Digest = std::array<quint64, 2>;

// The value of each lower-case hexadecimal digit, 16 for any other byte.
constexpr std::array<quint8, 256> kHexValues = [] {
    std::array<quint8, 256> values{};
    values.fill(16);
    for (int c = '0'; c <= '9'; ++c)
        values[size_t(c)] = quint8(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        values[size_t(c)] = quint8(c - 'a' + 10);
    return values;
}();

bool toDigest(QByteArrayView text, Digest& out) {
    if (text.size() != 32)
        return false;
    quint8 bad = 0;
    for (size_t half = 0; half < 2; ++half) {
        quint64 v = 0;
        for (qsizetype i = 0; i < 16; ++i) {
            const quint8 d = kHexValues[uchar(text[qsizetype(half) * 16 + i])];
            bad |= d;
            v = v << 4 | (d & 15);
        }
        out[half] = v;
    }
    return (bad & 16) == 0;
}

quint64 digestHash(const Digest& d) {
    return keyHash(qint64(d[0])) ^ d[1];
}

// The medium's rows by key: the index of the file considered, or
// kNotConsidered (an empty file, a folder row), or kNotOwn.
class OwnKeys {
public:
    static constexpr qint32 kNotOwn = -2, kNotConsidered = -1;

    void add(qint32 id, qint32 file) { m_pairs.push_back({id, file}); }
    // A slot for each key from the medium's first to its last when they
    // are not too far apart (a medium's keys mostly follow each other),
    // else the sorted keys are searched.
    void seal() {
        std::sort(m_pairs.begin(), m_pairs.end());
        if (m_pairs.empty())
            return;
        const qint64 span = qint64(m_pairs.back().first) - m_pairs.front().first + 1;
        if (span > 16 * qint64(m_pairs.size()) + 65536)
            return;
        m_first = m_pairs.front().first;
        m_slots.assign(size_t(span), kNotOwn);
        for (const auto& [id, file] : m_pairs)
            m_slots[size_t(id - m_first)] = file;
    }
    qint32 find(qint32 id) const {
        if (!m_slots.empty()) {
            const qint64 at = qint64(id) - m_first;
            return at >= 0 && at < qint64(m_slots.size()) ? m_slots[size_t(at)] : kNotOwn;
        }
        const auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(),
                                         std::pair<qint32, qint32>{id, kNotOwn});
        return it != m_pairs.end() && it->first == id ? it->second : kNotOwn;
    }

private:
    std::vector<std::pair<qint32, qint32>> m_pairs;
    std::vector<qint32> m_slots;
    qint32 m_first = 0;
};

// Every checksum row as read: a digest of 16 bytes, or any other text as
// it stands. Whose they are is sorted out once the medium's rows are known:
// the read runs beside those of the files, on a connection of its own.
class ChecksumRows {
public:
    void add(qint32 id, QByteArrayView sum) {
        Digest d;
        m_keys.push_back(id);
        if (toDigest(sum, d)) {
            m_sums.push_back(qint32(m_digests.size()));
            m_digests.push_back(d);
        } else {
            m_sums.push_back(~qint32(m_texts.size()));
            m_texts.push_back(m_bytes.add(sum));
        }
    }
    qint32 size() const { return qint32(m_keys.size()); }
    qint32 key(qint32 row) const { return m_keys[size_t(row)]; }
    // The row's digest, or nullptr for a text.
    const Digest* digest(qint32 row) const {
        const qint32 at = m_sums[size_t(row)];
        return at >= 0 ? &m_digests[size_t(at)] : nullptr;
    }
    QByteArrayView text(qint32 row) const {
        const qint32 at = m_sums[size_t(row)];
        return at < 0 ? m_bytes.view(m_texts[size_t(~at)]) : QByteArrayView();
    }
    // The checksum as stored: a digest in its lower-case hexadecimal digits.
    QString toString(qint32 row) const {
        const Digest* d = digest(row);
        if (!d) {
            const QByteArrayView t = text(row);
            return QString::fromUtf8(t.data(), t.size());
        }
        static constexpr char kDigits[] = "0123456789abcdef";
        QString out(32, Qt::Uninitialized);
        QChar* c = out.data();
        for (const quint64 half : *d)
            for (int shift = 60; shift >= 0; shift -= 4)
                *c++ = QLatin1Char(kDigits[(half >> shift) & 15]);
        return out;
    }

private:
    std::vector<qint32> m_keys;
    std::vector<qint32> m_sums; // >= 0: in m_digests; else ~index in m_texts
    std::vector<Digest> m_digests;
    ByteBlock m_bytes;
    std::vector<Span> m_texts;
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
    qsizetype size() const { return m_names.size(); }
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
    OwnKeys keys;               // every row of the medium
    ByteBlock bytes;
    Folders folders;
    KeyIndex names;
    // Another medium's file with the name, size and date of one of ours:
    // its key, and ours (a copy only while it has no checksum, or ours none).
    std::vector<std::pair<qint32, qsizetype>> sameNames;
    KeyIndex sameNameKeys;                 // their keys, to find them among the checksums
    std::vector<bool> sameNameHasChecksum; // by index in sameNames

    QByteArrayView view(Span s) const { return bytes.view(s); }
};

bool readOwn(Database& db, qint32 IDMedia, const QString& routine, Own& own) {
    const QByteArray folderRow = folderRowName().toUtf8();
    const bool server = db.get_DBPredefinito() == SqlSyntax::SqlServer;
    const bool ok =
        readManyRows(db, Sql::ownFiles(IDMedia, server), routine, [&](const RowValues& row) {
            const qint32 id = qint32(row.integer(0));
            if (row.integer(4) <= 0 || sameBytes(row.utf8(3), folderRow)) {
                own.keys.add(id, OwnKeys::kNotConsidered);
                return;
            }
            const qsizetype at = qsizetype(own.files.size());
            own.keys.add(id, qint32(at));
            OwnFile f;
            f.IDFile = id;
            f.IDMedia = qint32(row.integer(1));
            f.folder = own.folders.index(row.utf8(2));
            f.name = row.isNull(3) ? Span() : own.bytes.add(row.utf8(3));
            f.size = row.integer(4);
            f.modified = row.date(5);
            f.date = row.isNull(5) ? Span() : own.bytes.add(row.utf8(5));
            own.files.push_back(f);
            if (!row.isNull(5) && !row.isNull(3))
                own.names.add(nameHash(f.size, row.utf8(5), row.utf8(3)), at);
        });
    own.keys.seal();
    own.names.seal();
    return ok;
}

// Which rows of the other media a read takes: all, or one half.
struct Share {
    qint64 halfway = -1; // < 0: all
    bool upper = false;
};

// The other media's files (of the share) against the medium's names,
// sizes and dates; own is only read, so two connections can share the work.
bool readOthers(Database& db, qint32 IDMedia, const QString& routine, const Own& own, Share share,
                std::vector<std::pair<qint32, qsizetype>>& sameNames) {
    const bool server = db.get_DBPredefinito() == SqlSyntax::SqlServer;
    const QString sql = Sql::otherFiles(IDMedia, server, share.halfway, share.upper);
    return readManyRows(db, sql, routine, [&](const RowValues& row) {
        if (row.isNull(1) || row.isNull(2) || row.isNull(3))
            return;
        const qint64 size = row.integer(1);
        const QByteArrayView name = row.utf8(2), date = row.utf8(3);
        own.names.forEach(nameHash(size, date, name), [&](qsizetype i) {
            const OwnFile& f = own.files[size_t(i)];
            if (f.size == size && sameBytes(own.view(f.date), date) &&
                sameBytes(own.view(f.name), name))
                sameNames.push_back({qint32(row.integer(0)), i});
        });
    });
}

// The half-way point of the rows, -1 when it cannot be read.
qint64 halfwayOf(Database& db, const QString& routine) {
    qint64 halfway = -1;
    const bool server = db.get_DBPredefinito() == SqlSyntax::SqlServer;
    if (!db.readRows(Sql::halfway(server), routine, [&](const RowValues& row) {
            if (!row.isNull(0))
                halfway = row.integer(0);
        }))
        return -1;
    return halfway;
}

// Every checksum, as it stands.
bool readChecksums(Database& db, const QString& routine, ChecksumRows& sums) {
    return readManyRows(db, Sql::checksums(), routine, [&](const RowValues& row) {
        sums.add(qint32(row.integer(0)), row.utf8(1));
    });
}

// The checksums against the medium's: its own go to its files, then every
// other file's is probed against them, and tells whether a file of another
// medium found by name has one.
void matchChecksums(Own& own, const ChecksumRows& sums) {
    std::vector<qint32> owner(size_t(sums.size()));
    for (qint32 row = 0; row < sums.size(); ++row) {
        const qint32 file = own.keys.find(sums.key(row));
        owner[size_t(row)] = file;
        if (file >= 0)
            own.files[size_t(file)].checksum = row;
    }
    KeyIndex digests, texts;
    for (size_t i = 0; i < own.files.size(); ++i) {
        const qint32 row = own.files[i].checksum;
        if (row < 0)
            continue;
        if (const Digest* d = sums.digest(row))
            digests.add(digestHash(*d), qsizetype(i));
        else
            texts.add(bytesHash(sums.text(row)), qsizetype(i));
    }
    digests.seal();
    texts.seal();
    for (qsizetype i = 0; i < qsizetype(own.sameNames.size()); ++i)
        own.sameNameKeys.add(keyHash(own.sameNames[size_t(i)].first), i);
    own.sameNameKeys.seal();
    own.sameNameHasChecksum.assign(own.sameNames.size(), false);
    for (qint32 row = 0; row < sums.size(); ++row) {
        if (owner[size_t(row)] != OwnKeys::kNotOwn)
            continue; // the medium's own, or its empty files and folder rows
        const qint32 id = sums.key(row);
        own.sameNameKeys.forEach(keyHash(id), [&](qsizetype i) {
            if (own.sameNames[size_t(i)].first == id)
                own.sameNameHasChecksum[size_t(i)] = true;
        });
        if (const Digest* d = sums.digest(row)) {
            if (!digests.isEmpty())
                digests.forEach(digestHash(*d), [&](qsizetype i) {
                    OwnFile& f = own.files[size_t(i)];
                    f.sameChecksum |= *sums.digest(f.checksum) == *d;
                });
        } else if (!texts.isEmpty()) {
            const QByteArrayView text = sums.text(row);
            texts.forEach(bytesHash(text), [&](qsizetype i) {
                OwnFile& f = own.files[size_t(i)];
                f.sameChecksum |= sameBytes(sums.text(f.checksum), text);
            });
        }
    }
    for (size_t i = 0; i < own.sameNames.size(); ++i) {
        OwnFile& f = own.files[size_t(own.sameNames[i].second)];
        f.sameName = true;
        f.sameNameWithoutChecksum = f.sameNameWithoutChecksum || !own.sameNameHasChecksum[i];
    }
}

bool heldElsewhere(const OwnFile& f) {
    if (f.checksum >= 0)
        return f.sameChecksum || f.sameNameWithoutChecksum;
    return f.sameName;
}

QString textOf(QByteArrayView bytes) {
    return bytes.isNull() ? QString() : QString::fromUtf8(bytes.data(), bytes.size());
}

// The first 8 bytes of a name as a number that orders as the bytes do
// (names hold no NUL): most comparisons of the sort end there.
quint64 prefixOf(QByteArrayView bytes) {
    quint64 p = 0;
    for (qsizetype i = 0; i < 8; ++i)
        p = p << 8 | (i < bytes.size() ? uchar(bytes[i]) : 0);
    return p;
}

// The files held nowhere else, by folder, name and key, as the catalogue
// orders them.
UniqueFiles collect(const Own& own, const ChecksumRows& sums) {
    struct Place {
        qint32 folderRank;
        quint64 prefix;
        const OwnFile* file;
    };
    UniqueFiles out;
    const std::vector<qint32> rank = own.folders.ranks();
    std::vector<Place> unique;
    for (const OwnFile& f : own.files) {
        ++out.FilesConsidered;
        out.BytesConsidered += f.size;
        if (!heldElsewhere(f))
            unique.push_back({rank[size_t(f.folder)], prefixOf(own.view(f.name)), &f});
    }
    std::sort(unique.begin(), unique.end(), [&](const Place& a, const Place& b) {
        if (a.folderRank != b.folderRank)
            return a.folderRank < b.folderRank;
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        if (const int c = byteCompare(own.view(a.file->name), own.view(b.file->name)))
            return c < 0;
        return a.file->IDFile < b.file->IDFile;
    });
    std::vector<QString> folderNames(size_t(own.folders.size()));
    std::vector<bool> folderMade(folderNames.size(), false);
    out.Unique.reserve(qsizetype(unique.size()));
    for (const Place& p : unique) {
        const OwnFile& f = *p.file;
        if (!folderMade[size_t(f.folder)]) {
            folderNames[size_t(f.folder)] = textOf(own.folders.bytes(f.folder));
            folderMade[size_t(f.folder)] = true;
        }
        out.Unique.append(CopyRow{f.IDFile, f.IDMedia, folderNames[size_t(f.folder)],
                                  textOf(own.view(f.name)), f.size, f.modified,
                                  f.checksum >= 0 ? sums.toString(f.checksum) : QString()});
    }
    return out;
}

} // namespace

std::optional<UniqueFiles> uniqueByPasses(Database& db, qint32 IDMedia,
                                          const QStringList& serverSettings) {
    const QString routine = QStringLiteral("QuorvaneSDK.DuplicateStore.unique");
    Own own;
    ChecksumRows sums;
    // A second connection reads the checksums while this one reads the
    // medium's rows; then each reads half of the other media's rows. The
    // partner waits for the medium's rows (or learns there is no second
    // half for it).
    std::promise<Share> ownRead;
    const std::shared_future<Share> ownReady = ownRead.get_future().share();
    std::vector<std::pair<qint32, qsizetype>> upperNames;
    ReadPartner partner(
        db,
        [&](Database& other) {
            if (!readChecksums(other, routine, sums))
                return false;
            const Share share = ownReady.get();
            return share.halfway < 0 || readOthers(other, IDMedia, routine, own, share, upperNames);
        },
        serverSettings);
    // Halves only when every read sees one state (no batch was open).
    const qint64 halfway = partner.began() ? halfwayOf(db, routine) : -1;
    const bool ownOk = readOwn(db, IDMedia, routine, own);
    const Share upper{ownOk ? halfway : -1, true};
    ownRead.set_value(upper);
    bool files =
        ownOk && readOthers(db, IDMedia, routine, own, Share{halfway, false}, own.sameNames);
    if (!partner.finish()) {
        sums = ChecksumRows();
        upperNames.clear();
        files = files && readChecksums(db, routine, sums) &&
                (halfway < 0 || readOthers(db, IDMedia, routine, own, upper, upperNames));
    }
    if (!files || !partner.sameConnection())
        return std::nullopt;
    own.sameNames.insert(own.sameNames.end(), upperNames.begin(), upperNames.end());
    matchChecksums(own, sums);
    return collect(own, sums);
}

} // namespace QuorvaneSDK
