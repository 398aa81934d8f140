#include "KeyWindows.h"

#include <algorithm>

namespace QuorvaneApp {

KeyWindows::KeyWindows(qint32 step, qint32 firstWalk, qint32 widestWalk)
    : m_step(step), m_baseStep(step), m_firstWalk(std::min(firstWalk, widestWalk)),
      m_widestWalk(widestWalk) {
    m_indexed = step <= 0 && m_firstWalk <= 0;
}

qint32 KeyWindows::next(qint32 after, qint32 highest, qint32 limit) {
    qint64 width = m_step;
    m_walking = false;
    m_lastLimit = limit;
    if (m_firstLimit <= 0)
        m_firstLimit = std::max(limit, 1);
    if (m_step <= 0 && !m_indexed) {
        width = m_firstWalk;
        if (m_walkedKeys > 0) {
            // Keys per row found so far, with a margin. A text too rare for
            // the widest walk to fill a first page goes to the name index;
            // later, larger pages are walked in the widest windows.
            const double perRow =
                m_walkedRows > 0 ? 1.25 * double(m_walkedKeys) / double(m_walkedRows) : -1;
            if (perRow < 0 || perRow * std::min(limit, m_firstLimit) > m_widestWalk)
                m_indexed = true;
            else
                width = std::clamp<qint64>(qint64(perRow * limit), m_firstWalk, m_widestWalk);
        }
        m_walking = !m_indexed;
    }
    if (m_indexed || qint64(after) + width >= highest)
        return highest;
    return static_cast<qint32>(after + width);
}

void KeyWindows::read(qint32 after, qint32 reached, qsizetype rows) {
    // A fixed step that did not fill its page doubles, up to kMaxGrowth
    // steps: a rare text needs fewer statements, each still short.
    if (m_step > 0 && rows < m_lastLimit && m_step < m_baseStep * kMaxGrowth)
        m_step *= 2;
    if (!m_walking)
        return;
    m_walkedKeys += std::max<qint64>(0, qint64(reached) - after);
    m_walkedRows += rows;
}

} // namespace QuorvaneApp
