#include "WordSplitter.h"

#include <QString>

#include <type_traits>
#include <vector>

namespace NX_TextExtractor::WordSplitter {

namespace {

enum Kind : unsigned char { Other, Letter, Blank, Nul };

// Every byte value: from 0x80 up nothing is a letter or a blank.
struct KindTable {
    Kind kind[256];
    constexpr KindTable() : kind() {
        for (int c = 0; c < 256; ++c)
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
    if constexpr (sizeof(Char) == 1)
        return kKinds.kind[u];
    else
        return u < 256 ? kKinds.kind[u] : Other;
}

quint32 finishHash(quint32 h) {
    h ^= h >> 16;
    h *= 0x7feb352d;
    h ^= h >> 15;
    return h;
}

// The distinct words met so far, in order. A word's folded bytes live in one
// buffer; each slot of the open-addressed table holds a word's hash and its
// entry number (plus one, 0 = free), so a probe reads one slot and, only when
// the hashes match, the word itself. Much cheaper than a set of strings: no
// allocation per word, and a word is hashed once, while it is read.
class DistinctWords {
public:
    DistinctWords() : m_slots(256) {}

    void add(const char* word, quint32 length, quint32 hash) {
        const quint32 mask = quint32(m_slots.size() - 1);
        for (quint32 i = hash & mask;; i = (i + 1) & mask) {
            const Slot slot = m_slots[i];
            if (slot.entry == 0) {
                m_entries.push_back({qsizetype(m_bytes.size()), length});
                m_bytes.insert(m_bytes.end(), word, word + length);
                m_slots[i] = {hash, quint32(m_entries.size())};
                if (m_entries.size() * 2 > m_slots.size())
                    grow();
                return;
            }
            if (slot.hash == hash) {
                const Entry& e = m_entries[slot.entry - 1];
                if (e.length == length && equal(m_bytes.data() + e.offset, word, length))
                    return;
            }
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
    struct Slot {
        quint32 hash = 0;
        quint32 entry = 0;
    };
    struct Entry {
        qsizetype offset;
        quint32 length;
    };

    // Words are short: a loop beats a call to memcmp.
    static bool equal(const char* a, const char* b, quint32 length) {
        for (quint32 i = 0; i < length; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

    void grow() {
        std::vector<Slot> table(m_slots.size() * 2);
        const quint32 mask = quint32(table.size() - 1);
        for (const Slot& slot : m_slots) {
            if (slot.entry == 0)
                continue;
            quint32 i = slot.hash & mask;
            while (table[i].entry != 0)
                i = (i + 1) & mask;
            table[i] = slot;
        }
        m_slots.swap(table);
    }

    std::vector<char> m_bytes;
    std::vector<Entry> m_entries;
    std::vector<Slot> m_slots;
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
