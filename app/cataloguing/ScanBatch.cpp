/*
 * Keeps one BatchScope open at a time and counts its rows and time; wrote() commits and reopens
 * when a limit is passed.
 */
#include "ScanBatch.h"

#include "engine/Database.h"

namespace QuorvaneCataloguing {

ScanBatch::ScanBatch(QuorvaneSDK::Database& database) : m_database(database) {
    open();
}

ScanBatch::~ScanBatch() {
    finish();
}

void ScanBatch::open() {
    m_scope.emplace(m_database);
    m_rows = 0;
    m_timer.start();
}

void ScanBatch::wrote(int rows) {
    if (!m_scope)
        return;
    m_rows += rows;
    if (m_rows < kMaxRows && m_timer.elapsed() < kMaxMs)
        return;
    finish();
    open();
}

void ScanBatch::finish() {
    if (!m_scope)
        return;
    // Only an active scope is committed and counted.
    if (m_scope->isActive()) {
        m_scope->commit();
        ++m_commits;
    }
    m_scope.reset();
}

} // namespace QuorvaneCataloguing
