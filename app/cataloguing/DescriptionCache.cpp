/*
 * Finds the stored type description of an extension by first checking one of 256 slots, each
 * holding the last extension hashed to it, and then a hash of every extension met so far, filling
 * that hash from the MIME database on first sight.
 */
#include "DescriptionCache.h"

#include "foundation/Helpers.h"

namespace QuorvaneCataloguing {

size_t DescriptionCache::slotOf(const QString& extension) {
    const qsizetype n = extension.size();
    if (n == 0)
        return 0;
    const size_t first = extension.front().unicode(), last = extension.back().unicode();
    const size_t middle = extension.at(n / 2).unicode();
    // Mixes length, first, middle and last characters into 0..255; for example "txt" gives
    // 393+3596+840+116 = 4945, slot 81. Two extensions sharing a slot just overwrite each other.
    return (size_t(n) * 131 + first * 31 + middle * 7 + last) & 255;
}

const QString& DescriptionCache::description(const QString& extension) {
    Slot& slot = m_recent[slotOf(extension)];
    if (slot.used && slot.extension == extension)
        return slot.description;
    auto it = m_all.constFind(extension);
    if (it == m_all.constEnd())
        it = m_all.insert(extension,
                          QuorvaneSDK::CleanSqlText(m_mime.description(extension).left(80)));
    slot = {extension, *it, true};
    return slot.description;
}

} // namespace QuorvaneCataloguing
