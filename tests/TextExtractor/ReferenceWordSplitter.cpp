/*
 * Normalises blanks, cuts at each space and keeps a piece only if it is nonempty, longer than
 * smaller, no longer than larger and made only of ASCII letters; kept words are lowercased and
 * listed once, in order of first occurrence.
 */
#include "ReferenceWordSplitter.h"

#include "NX_TextExtractor/Extractor.h"

#include <QSet>

#include <algorithm>

namespace TextExtractorTest {

namespace {

bool isWordChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

QStringList referenceSplitWords(QStringView text, int smaller, int larger) {
    const QString spaced = NX_TextExtractor::Extractor::normalizeBlanks(text);
    QStringList words;
    QSet<QString> seen;
    QString word;
    const QStringView all(spaced);
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf(u' ', start);
        if (end < 0)
            end = all.size();
        const QStringView piece = all.mid(start, end - start);
        start = end + 1;
        const qsizetype len = piece.size();
        if (len == 0 || len <= smaller || len > larger)
            continue;
        if (!std::all_of(piece.begin(), piece.end(),
                         [](QChar c) { return isWordChar(c.unicode()); }))
            continue;
        word.resize(len);
        QChar* w = word.data();
        for (qsizetype i = 0; i < len; ++i)
            w[i] = QChar(piece[i].unicode() | 0x20);
        if (!seen.contains(word)) {
            seen.insert(word);
            words.append(word);
        }
    }
    return words;
}

} // namespace TextExtractorTest
