/*
 * Converts a record key to its row tag and reads a tag back leniently, ignoring letter case in the
 * prefix.
 */
#include "common/RowTag.h"

namespace QuorvaneGui {

QString rowTag(qint32 id) {
    return QStringLiteral("ID:") + QString::number(id);
}

qint32 idFromRowTag(const QString& tag) {
    QStringView rest(tag);
    if (rest.startsWith(QLatin1String("ID:"), Qt::CaseInsensitive))
        rest = rest.mid(3);
    rest = rest.trimmed();
    qsizetype end = 0;
    if (end < rest.size() && (rest[end] == u'-' || rest[end] == u'+'))
        ++end;
    // Takes an optional sign and then ASCII digits only: "ID: 42x" gives 42, and toInt fails,
    // giving 0, for an empty text, a lone sign or a value too large.
    while (end < rest.size() && rest[end].isDigit() && rest[end].unicode() < 128)
        ++end;
    bool ok = false;
    const qint32 id = rest.left(end).toInt(&ok);
    return ok ? id : 0;
}

} // namespace QuorvaneGui
