#pragma once
// Preview replacements kept to be sent together: each replaces the older
// previews of its key with a new one, and many go to a server as one
// statement (every delete and insert a part of it, so it is done whole or
// not at all) instead of one round trip each.

#include "foundation/Enums.h"

#include <QSet>
#include <QString>
#include <utility>
#include <vector>

namespace QuorvaneSDK {

class HeldPreviews {
public:
    struct Replacement {
        Targets target = Targets::File;
        qint32 key = 0;
        Preview type = Preview::Text;
        QString value; // an SQL value
        QString older; // the older rows it replaces: an SQL condition
    };

    // Whether `r` can join those held: a second replacement of one key must
    // see the first one's row, so it waits for the next statement.
    bool takes(const Replacement& r) const;
    void add(Replacement r);
    // Enough for one statement.
    bool full() const;
    bool empty() const { return m_held.empty(); }
    // The one statement of all held replacements.
    QString statement() const;
    // The held replacements, no longer held.
    std::vector<Replacement> take();

    // What one statement carries at most.
    static constexpr size_t kMaxReplacements = 64;
    static constexpr qsizetype kMaxChars = 1 << 20;

private:
    std::vector<Replacement> m_held;
    QSet<std::pair<int, qint32>> m_keys;
    qsizetype m_chars = 0;
};

} // namespace QuorvaneSDK
