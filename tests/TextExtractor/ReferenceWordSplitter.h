#pragma once
// The first word splitter of the library, kept as the reference the fast one
// is compared with: it follows the rules step by step (blanks normalised,
// split at every space, each piece checked, words kept in a set of strings).

#include <QStringList>
#include <QStringView>

namespace TextExtractorTest {

QStringList referenceSplitWords(QStringView text, int smaller, int larger);

} // namespace TextExtractorTest
