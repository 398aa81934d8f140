#pragma once
// The identities of media (table MediaIdentity), written by each scan, and
// the list of media with what finding them needs. Failures are reported by
// the database layer; reads then give nothing, writes false.

#include "catalogue/MediumIdentity.h"

#include <QList>

namespace QuorvaneSDK {

class Database;

class MediumIdentityStore {
public:
    // Every statement goes to db, which outlives the store.
    explicit MediumIdentityStore(Database& db) : m_db(db) {}

    // Writes the identity of identity.IDMedia, replacing the one it had.
    bool setIdentity(const MediumIdentity& identity);
    std::optional<MediumIdentity> identity(qint32 IDMedia);

    // Every medium, by key; nothing when the query failed.
    std::optional<QList<MediumLocation>> locations();
    // One medium; nothing when it is not catalogued or the query failed.
    std::optional<MediumLocation> location(qint32 IDMedia);

private:
    std::optional<QList<MediumLocation>> read(qint32 onlyMedium);

    Database& m_db;
};

} // namespace QuorvaneSDK
