#pragma once
// Maintenance of a whole catalogue: the purge of stored previews (to give
// back space) and the counts of what it holds. Failures are reported by the
// database layer; the operations then return nullopt.

#include <optional>

#include <QtGlobal>

namespace QuorvaneSDK {

class Database;

// Which previews a purge removes.
enum class PreviewPurge { Any, Texts, Images };

struct CatalogueCounts {
    qint64 media = 0;
    qint64 files = 0; // folder rows left out
    qint64 containedFiles = 0;
};

class CatalogueMaintenance {
public:
    // Every statement goes to db, which outlives the object.
    explicit CatalogueMaintenance(Database& db);

    // Removes the previews of files and of contained files: every row
    // (Any), or the rows of one kind with the data of that kind left in any
    // other row. Runs as one transaction: all or nothing. Returns the rows
    // removed.
    std::optional<qint64> purge_Previews(PreviewPurge what);

    std::optional<CatalogueCounts> get_CatalogueCounts();

    // Whether the catalogue's tables are there to be read: a catalogue file
    // made empty (the default one of a new home) has none until its first
    // upgrade. Nothing is reported.
    bool isSetUp();

private:
    std::optional<qint64> count(const QString& sql);

    Database& m_db;
};

} // namespace QuorvaneSDK
