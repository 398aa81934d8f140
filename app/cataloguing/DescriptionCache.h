#pragma once
// The type description a run stores with each file, by extension: asked of
// the MIME database once per extension, cut to 80 characters and cleaned
// once, and then found again per file with a compare of the extension in a
// small table of recent ones (a hash lookup per file cost more than the
// rest of the description's work).

#include "analysis/ExtensionInfoCache.h"

#include <QHash>
#include <QString>
#include <array>

namespace QuorvaneCataloguing {

class DescriptionCache {
public:
    const QString& description(const QString& extension);

private:
    struct Slot {
        QString extension;
        QString description;
        bool used = false;
    };
    static size_t slotOf(const QString& extension);

    QuorvaneSDK::ExtensionInfoCache m_mime;
    QHash<QString, QString> m_all;
    std::array<Slot, 256> m_recent;
};

} // namespace QuorvaneCataloguing
