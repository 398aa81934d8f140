// extract_text and get_Words: raw text of files, Word documents, and the
// distinct words of a text.

#include "NX_TextExtractor/Extractor.h"

#include "NX_TextExtractor/Windows1252.h"
#include "NX_TextExtractor/WordDocumentReader.h"
#include "OrdinaryFile.h"
#include "WordSplitter.h"

#include <new>

namespace NX_TextExtractor {

namespace {

bool isBlankText(const QString& s) {
    for (const QChar c : s)
        if (c != u' ')
            return false;
    return true;
}

// The file's first limitKB kilobytes (all of it when limitKB is not above
// 0), or nothing when it cannot be read.
QByteArray readPlainBytes(const QString& fileName, qint32 limitKB) {
    const OrdinaryFile file(fileName);
    if (!file.isOpen())
        return {};
    const qint64 wanted =
        limitKB > 0 ? std::min<qint64>(qint64(limitKB) * 1024, file.size()) : file.size();
    QByteArray bytes(wanted, Qt::Uninitialized);
    const qint64 got = file.readAt(0, bytes.data(), wanted);
    if (got < 0)
        return {};
    bytes.truncate(got);
    return bytes;
}

} // namespace

QString Extractor::readPlainText(const QString& fileName, qint32 limitKB) {
    try {
        return fromWindows1252(readPlainBytes(fileName, limitKB), /*dropNul=*/true);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

QString Extractor::extract_text(const QString& TxtFileName, TypesFile FileType,
                                qint32 ReadNoMmoreThanKB) const {
    switch (FileType) {
    case TypesFile::MicrosoftWordDocument:
        return WordDocumentReader::extractTextFromFile(TxtFileName);
    case TypesFile::TextFile:
        return readPlainText(TxtFileName, ReadNoMmoreThanKB);
    default:
        return {};
    }
}

QString Extractor::normalizeBlanks(QStringView text) {
    const auto blank = [](char16_t c) { return c == 13 || c == 10 || c == 9 || c == 0 ? u' ' : c; };
    const qsizetype n = text.size();
    QString out(n, Qt::Uninitialized);
    QChar* dst = out.data();
    qsizetype len = 0;
    for (qsizetype i = 0; i < n;) {
        const char16_t c = blank(text[i].unicode());
        if (c == u' ' && i + 1 < n && blank(text[i + 1].unicode()) == u' ') {
            dst[len++] = u' '; // a pair becomes one; the pass goes on after the pair
            i += 2;
        } else {
            dst[len++] = c;
            ++i;
        }
    }
    qsizetype first = 0;
    while (first < len && dst[first] == u' ')
        ++first;
    while (len > first && dst[len - 1] == u' ')
        --len;
    out.truncate(len);
    return first ? out.mid(first) : out;
}

QStringList Extractor::splitWords(QStringView text, int IgnoreWordsSmallerThan,
                                  int IgnoreWordsLargerThan) {
    return WordSplitter::split(text, IgnoreWordsSmallerThan, IgnoreWordsLargerThan);
}

QStringList Extractor::splitWindows1252Words(QByteArrayView bytes, int IgnoreWordsSmallerThan,
                                             int IgnoreWordsLargerThan) {
    return WordSplitter::splitWindows1252(bytes, IgnoreWordsSmallerThan, IgnoreWordsLargerThan);
}

QStringList Extractor::get_Words(const QString& TextFile, qint16 IgnoreWordsSmallerThan,
                                 qint16 IgnoreWordsLargerThan, const QString& TextString) const {
    try {
        if (isBlankText(TextFile))
            return splitWords(TextString, IgnoreWordsSmallerThan, IgnoreWordsLargerThan);
        if (get_FileType(TextFile).Type == TypesFile::MicrosoftWordDocument)
            return splitWords(WordDocumentReader::extractTextFromFile(TextFile),
                              IgnoreWordsSmallerThan, IgnoreWordsLargerThan);
        // Split as read: decoding first would only cost time and memory, as
        // no byte from 0x80 up decodes to a letter of a word.
        return splitWindows1252Words(readPlainBytes(TextFile, WordsReadLimitKB),
                                     IgnoreWordsSmallerThan, IgnoreWordsLargerThan);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace NX_TextExtractor
