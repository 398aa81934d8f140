#pragma once
// How much of the key range each statement of the search as the user types
// reads. With steps (SQLite: the trigram index or a short scan per step) a
// newer text can stop the search between two statements; after each step
// that did not fill its page the next is twice as wide, up to eight steps,
// so that a rare text takes few statements. On PostgreSQL a window of keys
// is walked in key order instead (the store walks a range no wider than
// SearchSql::kServerKeyWalk), which finds the rows of a common text at
// once; the walks so far tell how common the text is, and when the widest
// walk could not fill a first page the rest of the range goes to the name
// index in one statement, where a rare text is found soonest (its few
// matches are all the server fetches).

#include <QtGlobal>

namespace QuorvaneApp {

class KeyWindows {
public:
    // step > 0: steps of that many keys (growing, see above); else
    // firstWalk > 0: walks starting with that many keys, none wider than
    // widestWalk; else the whole range at once.
    KeyWindows(qint32 step, qint32 firstWalk, qint32 widestWalk);

    // The upper key of the next statement over (after, highest] that may
    // return at most limit rows.
    qint32 next(qint32 after, qint32 highest, qint32 limit);
    // A statement over (after, reached] returned rows rows.
    void read(qint32 after, qint32 reached, qsizetype rows);

    // Whether the rest of the range goes to the name index.
    bool toNameIndex() const { return m_indexed; }

private:
    static constexpr qint32 kMaxGrowth = 8;

    qint32 m_step;
    qint32 m_baseStep;
    qint32 m_lastLimit = 0;
    qint32 m_firstWalk;
    qint32 m_widestWalk;
    qint32 m_firstLimit = 0;
    qint64 m_walkedKeys = 0;
    qint64 m_walkedRows = 0;
    bool m_indexed = false;
    bool m_walking = false;
};

} // namespace QuorvaneApp
