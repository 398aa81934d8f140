#pragma once
// The word rules of get_Words in one pass over the characters, without the
// intermediate texts: a piece is a run of characters other than space, CR,
// LF, tab (and NUL where NUL separates); it is a word when every character
// is one of the ASCII letters and its length lies within the bounds. Words
// are folded to lower case and kept once, in order of first occurrence.

#include <QByteArrayView>
#include <QStringList>
#include <QStringView>

namespace NX_TextExtractor::WordSplitter {

// Text as it stands: NUL separates like a space.
QStringList split(QStringView text, int smaller, int larger);

// Raw Windows-1252 bytes as plain reading gives them: NUL bytes are left
// out (the characters on either side join), and every byte from 0x80 up
// decodes to a character that is not an ASCII letter.
QStringList splitWindows1252(QByteArrayView bytes, int smaller, int larger);

} // namespace NX_TextExtractor::WordSplitter
