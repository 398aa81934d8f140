#include "WordSplitter.h"

#include <QString>

#include <cstring>
#include <type_traits>
#include <vector>

namespace NX_TextExtractor::WordSplitter {

namespace {

enum Kind : unsigned char { Other, Letter, Blank, Nul };

struct KindTable {
    Kind kind[128];
    constexpr KindTable() : kind() {
        for (int c = 0; c < 128; ++c)
            kind[c] = Other;
        for (int c = 'a'; c <= 'z'; ++c)
            kind[c] = Letter;
        for (int c = 'A'; c <= 'Z'; ++c)
            kind[c] = Letter;
        kind[9] = kind[10] = kind[13] = kind[32] = Blank;
        kind[0] = Nul;
    }
};
constexpr KindTable kKinds;

template <typename Char>
Kind kindOf(Char c) {
    const auto u = static_cast<std::make_unsigned_t<Char>>(c);
    return u < 128 ? kKinds.kind[u] : Other;
}

quint32 finishHash(quint32 h) {
    h ^= h >> 16;
    h *= 0x7feb352d;
    h ^= h >> 15;
    return h;
}

// The distinct words met so far, in order. A word's folded bytes live in one
// buffer; the open-addressed table holds entry numbers (plus one, 0 = free).
// Much cheaper than a set of strings: no allocation per word, and a word is
// hashed once, while it is read.
class DistinctWords {
public:
    DistinctWords() : m_slots(256, 0) {}

    void add(const char* word, quint32 length, quint32 hash) {
        const quint32 mask = quint32(m_slots.size() - 1);
        for (quint32 i = hash & mask;; i = (i + 1) & mask) {
            const quint32 slot = m_slots[i];
            if (slot == 0) {
                m_entries.push_back({qsizetype(m_bytes.size()), length, hash});
                m_bytes.insert(m_bytes.end(), word, word + length);
                m_slots[i] = quint32(m_entries.size());
                if (m_entries.size() * 2 > m_slots.size())
                    grow();
                return;
            }
            const Entry& e = m_entries[slot - 1];
            if (e.hash == hash && e.length == length &&
                std::memcmp(m_bytes.data() + e.offset, word, length) == 0)
                return;
        }
    }

    QStringList list() const {
        QStringList words;
        words.reserve(qsizetype(m_entries.size()));
        for (const Entry& e : m_entries)
            words.append(QString::fromLatin1(m_bytes.data() + e.offset, e.length));
        return words;
    }

private:
    struct Entry {
        qsizetype offset;
        quint32 length;
        quint32 hash;
    };

    void grow() {
        std::vector<quint32> table(m_slots.size() * 2, 0);
        const quint32 mask = quint32(table.size() - 1);
        for (quint32 n = 0; n < m_entries.size(); ++n) {
            quint32 i = m_entries[n].hash & mask;
            while (table[i] != 0)
                i = (i + 1) & mask;
            table[i] = n + 1;
        }
        m_slots.swap(table);
    }

    std::vector<char> m_bytes;
    std::vector<Entry> m_entries;
    std::vector<quint32> m_slots;
};

// NulIsBlank: NUL separates pieces (text as given); otherwise NUL is left out
// of the piece it stands in (bytes read from a file).
template <typename Char, bool NulIsBlank>
QStringList splitChars(const Char* p, const Char* end, int smaller, int larger) {
    DistinctWords words;
    if (larger <= 0 || larger < smaller)
        return words.list(); // no length can be kept
    // The folded word; letters past `larger` are only counted. It grows
    // with the longest word met, not with the bound, which may be huge.
    std::vector<char> word(64);
    while (p < end) {
        Kind k = kindOf(*p);
        if (k == Blank || (NulIsBlank && k == Nul)) {
            ++p;
            continue;
        }
        qint64 length = 0;
        quint32 hash = 0x811c9dc5;
        for (; p < end; ++p) {
            k = kindOf(*p);
            if (k == Letter) {
                const char c = char(*p | 0x20);
                if (length < larger) {
                    if (size_t(length) == word.size())
                        word.resize(word.size() * 2);
                    word[size_t(length)] = c;
                    hash = (hash ^ quint8(c)) * 0x01000193;
                }
                ++length;
            } else if (k == Blank || (NulIsBlank && k == Nul)) {
                break;
            } else if (k == Other) {
                // Not a word: skip to the end of the piece.
                length = -1;
                while (p < end) {
                    const Kind rest = kindOf(*p);
                    if (rest == Blank || (NulIsBlank && rest == Nul))
                        break;
                    ++p;
                }
                break;
            }
        }
        if (length > 0 && length > smaller && length <= larger)
            words.add(word.data(), quint32(length), finishHash(hash));
    }
    return words.list();
}

} // namespace

QStringList split(QStringView text, int smaller, int larger) {
    const char16_t* p = text.utf16();
    return splitChars<char16_t, true>(p, p + text.size(), smaller, larger);
}

QStringList splitWindows1252(QByteArrayView bytes, int smaller, int larger) {
    const char* p = bytes.data();
    return splitChars<char, false>(p, p + bytes.size(), smaller, larger);
}

} // namespace NX_TextExtractor::WordSplitter
