#pragma once
// Grid rows are identified by the tag "ID:" followed by the record's key.

#include <QString>

namespace QuorvaneGui {

QString rowTag(qint32 id);

// The key of a row tag: "ID:42" gives 42. Blanks after the prefix are
// skipped and reading stops at the first character that is not a digit;
// a tag without a number (or one that does not fit 32 bits) gives 0.
qint32 idFromRowTag(const QString& tag);

} // namespace QuorvaneGui
