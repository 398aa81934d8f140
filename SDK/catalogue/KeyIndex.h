#pragma once
// Small pieces for matching keys of many rows in memory (internal to the
// catalogue's stores): bytes kept in one block, an index of values by the
// hash of their key, and the hashes and comparisons of stored bytes.

#include <QByteArrayView>
#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>
#include <xxhash.h>

namespace QuorvaneSDK {

inline bool sameBytes(QByteArrayView a, QByteArrayView b) {
    return a.size() == b.size() && (a.isEmpty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// Both engines order text by its bytes (SQLite's BINARY, PostgreSQL's "C"),
// which for UTF-8 is the order of code points.
inline int byteCompare(QByteArrayView a, QByteArrayView b) {
    const int c = std::memcmp(a.data(), b.data(), size_t(std::min(a.size(), b.size())));
    return c != 0 ? c : a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

inline quint64 bytesHash(QByteArrayView bytes, quint64 seed = 0) {
    return XXH3_64bits_withSeed(bytes.data(), size_t(bytes.size()), seed);
}

// A row key spread over the 64 bits.
inline quint64 keyHash(qint64 id) {
    return quint64(id) * 0x9E3779B97F4A7C15ull;
}

// Where a value's bytes are in a ByteBlock.
struct Span {
    qsizetype at = 0;
    qsizetype size = -1; // -1: NULL
    bool isNull() const { return size < 0; }
};

// Bytes of many values in one block rather than a string each. Views are
// valid until the next add().
class ByteBlock {
public:
    Span add(QByteArrayView bytes) {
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

// Values by the hash of their key: a bit per hash first, small enough to
// stay in the processor's cache, which most probes miss; then the values
// with that hash, whose keys the caller compares. Values sharing a hash
// are all found. add() every value, seal(), then probe.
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
    bool isEmpty() const { return m_entries.empty(); }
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

} // namespace QuorvaneSDK
