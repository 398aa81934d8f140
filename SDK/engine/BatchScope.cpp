/*
 * Begins a batch on construction and, on destruction, rolls it back unless commit() ran first;
 * m_active is cleared before either call, so each batch ends only once.
 */
#include "engine/BatchScope.h"

#include "engine/Database.h"

namespace QuorvaneSDK {

BatchScope::BatchScope(Database& database) : m_database(database) {
    m_active = m_database.beginBatch();
}

BatchScope::~BatchScope() {
    rollback();
}

bool BatchScope::commit() {
    if (!m_active)
        return false;
    m_active = false;
    return m_database.commitBatch();
}

void BatchScope::rollback() {
    if (!m_active)
        return;
    m_active = false;
    m_database.rollbackBatch();
}

} // namespace QuorvaneSDK
