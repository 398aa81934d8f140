// The fast word splitter against the reference splitter on random text: the
// same words in the same order, for text given as such and for raw bytes of
// a file (decoded as Windows-1252, NUL bytes left out).

#include "NX_TextExtractor.h"
#include "ReferenceWordSplitter.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace NX_TextExtractor;
using TextExtractorTest::referenceSplitWords;

namespace {

struct Bounds {
    int smaller;
    int larger;
};

void PrintTo(const Bounds& b, std::ostream* os) {
    *os << b.smaller << "<length<=" << b.larger;
}

// Pieces of text that the rules treat differently, as Windows-1252 bytes.
QByteArray randomPiece(QRandomGenerator& rng) {
    static const char* const vocabulary[] = {"unix", "UNIX",   "Unix",    "catalogue", "CaTaLoGuE",
                                             "fox",  "quick",  "a",       "ab",        "abc",
                                             "abcd", "Hello,", "world.",  "don't",     "well-known",
                                             "v2",   "2024",   "caf\xE9", "na\xEFve",  "\x80uro",
                                             "\x9F", "x\x81y", "ZZZZZ",   "zzzzz",     "mIxEd"};
    static const QByteArray blanks[] = {" ",       "  ", "   ",  "    ", "\r\n", "\t",
                                        {"\0", 1}, "\f", "\xA0", "\r",   "\n",   {" \0 ", 3}};
    switch (rng.bounded(8)) {
    case 0:
    case 1:
        return QByteArray(vocabulary[rng.bounded(int(std::size(vocabulary)))]);
    case 2:
        return blanks[rng.bounded(int(std::size(blanks)))];
    case 3: { // letters of both cases, any length up to well past the bounds
        const int n = 1 + int(rng.bounded(rng.bounded(4) == 0 ? 400 : 24));
        QByteArray w(n, 'a');
        for (char& c : w)
            c = char((rng.bounded(2) ? 'a' : 'A') + rng.bounded(26));
        return w;
    }
    case 4: { // a word broken by a NUL: one word when read from a file
        QByteArray w("split");
        w.insert(qsizetype(1 + rng.bounded(4)), '\0');
        return w;
    }
    case 5: // any byte
        return QByteArray(1, char(rng.bounded(256)));
    default:
        return QByteArray(" ");
    }
}

QByteArray randomMix(QRandomGenerator& rng) {
    QByteArray text;
    const int pieces = int(rng.bounded(300));
    for (int i = 0; i < pieces; ++i)
        text += randomPiece(rng);
    return text;
}

QByteArray randomBytes(QRandomGenerator& rng) {
    QByteArray bytes(qsizetype(rng.bounded(2000)), Qt::Uninitialized);
    // Few distinct values now and then, so that blanks and letters meet.
    const bool narrow = rng.bounded(2) == 0;
    static const char narrowSet[] = {'a', 'B', ' ', ' ', '\0', '\r', '\n', '\t', '.', 'z', '\xE9'};
    for (char& c : bytes)
        c = narrow ? narrowSet[rng.bounded(int(sizeof narrowSet))] : char(rng.bounded(256));
    return bytes;
}

// Text beyond Windows-1252: characters whose low byte is a letter or a blank
// (U+0141, U+0109, U+0120), the Kelvin sign, surrogate pairs.
QString randomWideText(QRandomGenerator& rng) {
    static const char16_t wide[] = {0x0141, 0x0109, 0x0120, 0x010A, 0x0100, 0x212A,
                                    0xD83D, 0xDE00, 0x00E9, 0x00C9, 0xFF41, 0x3000};
    QString text = fromWindows1252(randomMix(rng));
    const int extra = int(rng.bounded(20));
    for (int i = 0; i < extra && !text.isEmpty(); ++i)
        text.insert(qsizetype(rng.bounded(quint32(text.size()))),
                    QChar(wide[rng.bounded(int(std::size(wide)))]));
    return text;
}

class WordSplitterDifferential : public ::testing::TestWithParam<Bounds> {};

TEST_P(WordSplitterDifferential, MixedTextGivesTheReferenceWords) {
    const Bounds b = GetParam();
    QRandomGenerator rng(1000 + quint32(b.smaller * 100 + b.larger));
    for (int round = 0; round < 400; ++round) {
        const QByteArray bytes = randomMix(rng);
        const QString text = fromWindows1252(bytes);
        ASSERT_EQ(Extractor::splitWords(text, b.smaller, b.larger),
                  referenceSplitWords(text, b.smaller, b.larger))
            << "round " << round << ": " << bytes.toHex().constData();
        ASSERT_EQ(Extractor::splitWindows1252Words(bytes, b.smaller, b.larger),
                  referenceSplitWords(fromWindows1252(bytes, true), b.smaller, b.larger))
            << "round " << round << ": " << bytes.toHex().constData();
    }
}

TEST_P(WordSplitterDifferential, RandomBytesGiveTheReferenceWords) {
    const Bounds b = GetParam();
    QRandomGenerator rng(2000 + quint32(b.smaller * 100 + b.larger));
    for (int round = 0; round < 400; ++round) {
        const QByteArray bytes = randomBytes(rng);
        ASSERT_EQ(Extractor::splitWindows1252Words(bytes, b.smaller, b.larger),
                  referenceSplitWords(fromWindows1252(bytes, true), b.smaller, b.larger))
            << "round " << round << ": " << bytes.toHex().constData();
        const QString text = fromWindows1252(bytes);
        ASSERT_EQ(Extractor::splitWords(text, b.smaller, b.larger),
                  referenceSplitWords(text, b.smaller, b.larger))
            << "round " << round << ": " << bytes.toHex().constData();
    }
}

TEST_P(WordSplitterDifferential, TextBeyondTheCodePageGivesTheReferenceWords) {
    const Bounds b = GetParam();
    QRandomGenerator rng(3000 + quint32(b.smaller * 100 + b.larger));
    for (int round = 0; round < 400; ++round) {
        const QString text = randomWideText(rng);
        ASSERT_EQ(Extractor::splitWords(text, b.smaller, b.larger),
                  referenceSplitWords(text, b.smaller, b.larger))
            << "round " << round << ": " << text.toUtf8().toHex().constData();
    }
}

INSTANTIATE_TEST_SUITE_P(Bounds, WordSplitterDifferential,
                         ::testing::Values(Bounds{3, 20}, Bounds{0, 20}, Bounds{-2, 5},
                                           Bounds{0, 1}, Bounds{5, 4}, Bounds{0, 0}, Bounds{-1, -1},
                                           Bounds{10, 300}, Bounds{0, 32767}, Bounds{20, 21}));

// Many distinct words (the set grows many times over) and many repeats in
// other letter cases: the order of first occurrence holds.
TEST(WordSplitterLarge, ManyDistinctWordsKeepTheirOrder) {
    QRandomGenerator rng(77);
    QByteArray bytes;
    for (int i = 0; i < 60000; ++i) {
        QByteArray w(qsizetype(4 + rng.bounded(8)), 'a');
        for (char& c : w)
            c = char((rng.bounded(4) == 0 ? 'A' : 'a') + rng.bounded(26));
        if (rng.bounded(3) == 0 && bytes.size() > 40) {
            // repeat an earlier word, in upper case
            const qsizetype at =
                bytes.indexOf(' ', qsizetype(rng.bounded(quint32(bytes.size() - 20))));
            const qsizetype end = at < 0 ? -1 : bytes.indexOf(' ', at + 1);
            if (end > at + 1)
                w = bytes.mid(at + 1, end - at - 1).toUpper();
        }
        bytes += w + (rng.bounded(10) == 0 ? "\r\n" : " ");
    }
    const QStringList expected = referenceSplitWords(fromWindows1252(bytes, true), 3, 20);
    EXPECT_GT(expected.size(), 30000);
    EXPECT_EQ(Extractor::splitWindows1252Words(bytes, 3, 20), expected);
    EXPECT_EQ(Extractor::splitWords(fromWindows1252(bytes), 3, 20), expected);
}

// A word broken by NUL bytes is one word when read from a file, two pieces
// when given as text (where NUL separates).
TEST(WordSplitterNul, FileBytesJoinTextSeparates) {
    const QByteArray bytes("alp\0ha bra\0\0vo", 14);
    EXPECT_EQ(Extractor::splitWindows1252Words(bytes), QStringList({"alpha", "bravo"}));
    EXPECT_EQ(Extractor::splitWords(fromWindows1252(bytes), 0, 20),
              QStringList({"alp", "ha", "bra", "vo"}));
}

} // namespace
