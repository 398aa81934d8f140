/*
 * Stores and reads the MediaIdentity row of each medium, and joins Media to it to list where media
 * can be found. setIdentity writes one row per medium with an insert that turns into an update on
 * a key conflict, so calling it again replaces the stored identity. locations and location share
 * one read that left-joins MediaIdentity to Media. A medium without an identity gets the least
 * folder name among its files instead.
 */
#include "catalogue/MediumIdentityStore.h"

#include "engine/Database.h"
#include "engine/PreparedStatement.h"

#include <cmath>

namespace QuorvaneSDK {

namespace {

// Every statement of the store; the same text serves both engines.
namespace Sql {

// This order fixes both the placeholders of upsert and the order of the values bound in
// setIdentity.
const QString kColumns =
    QStringLiteral("VolumeUuid, VolumeLabel, FileSystem, Capacity, VolumeCreated, RootInVolume, "
                   "FolderInVolume, ScanRoot, ScannedPath");

QString upsert() {
    QString update;
    // Builds "VolumeUuid = excluded.VolumeUuid, VolumeLabel = excluded.VolumeLabel, ..." so a
    // conflicting row takes every new value. The separator goes only before the second and later
    // entries.
    for (const QString& column : kColumns.split(QStringLiteral(", ")))
        update += (update.isEmpty() ? QString() : QStringLiteral(", ")) + column +
                  QStringLiteral(" = excluded.") + column;
    // Ten placeholders: IDMedia first, then the nine columns.
    return QStringLiteral("INSERT INTO MediaIdentity (IDMedia, ") + kColumns +
           QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (IDMedia) DO "
                          "UPDATE SET ") +
           update;
}

QString identityOf() {
    return QStringLiteral("SELECT IDMedia, ") + kColumns +
           QStringLiteral(" FROM MediaIdentity WHERE IDMedia = ?");
}

// A medium without identity is found by the folder its scan started from:
// the one whose name all the medium's folder names begin with, the least.
QString locations(bool oneMedium) {
    // Known is the identity's key and is NULL exactly when no MediaIdentity row joins. FirstFolder
    // is computed only in that case and is NULL otherwise.
    return QStringLiteral("SELECT m.IDMedia, m.MediaName, m.MediaType, i.IDMedia AS Known, "
                          "i.VolumeUuid, i.VolumeLabel, i.FileSystem, i.Capacity, "
                          "i.VolumeCreated, i.RootInVolume, i.FolderInVolume, i.ScanRoot, "
                          "i.ScannedPath, CASE WHEN i.IDMedia IS NULL THEN (SELECT "
                          "MIN(f.FolderName) FROM Files f WHERE f.IDMedia = m.IDMedia) END AS "
                          "FirstFolder FROM Media m LEFT JOIN MediaIdentity i ON i.IDMedia = "
                          "m.IDMedia") +
           (oneMedium ? QStringLiteral(" WHERE m.IDMedia = ?") : QString()) +
           QStringLiteral(" ORDER BY m.IDMedia");
}

} // namespace Sql

// Texts are never NULL in this table: a missing one is "".
QVariant text(const QString& value) {
    return QVariant(value.isNull() ? QStringLiteral("") : value);
}

// IDMedia is not read and stays 0, so callers set it from the key they hold.
MediumIdentity identityFrom(const Recordset& rs) {
    MediumIdentity id;
    id.VolumeUuid = rs.text(QStringLiteral("VolumeUuid"));
    id.VolumeLabel = rs.text(QStringLiteral("VolumeLabel"));
    id.FileSystem = rs.text(QStringLiteral("FileSystem"));
    id.Capacity = rs.toDouble(QStringLiteral("Capacity"));
    id.VolumeCreated = rs.text(QStringLiteral("VolumeCreated"));
    id.RootInVolume = rs.text(QStringLiteral("RootInVolume"));
    id.FolderInVolume = rs.text(QStringLiteral("FolderInVolume"));
    id.ScanRoot = rs.text(QStringLiteral("ScanRoot"));
    id.ScannedPath = rs.text(QStringLiteral("ScannedPath"));
    return id;
}

} // namespace

bool MediumIdentityStore::setIdentity(const MediumIdentity& identity) {
    PreparedStatement upsert =
        m_db.prepare(Sql::upsert(), QStringLiteral("QuorvaneSDK.MediumIdentityStore.setIdentity"));
    // Non-finite capacities are stored as 0, and others are rounded to whole bytes and bound as a
    // 64-bit integer.
    const double capacity = std::isfinite(identity.Capacity) ? std::round(identity.Capacity) : 0;
    const QList<QVariant> values{identity.IDMedia,
                                 text(identity.VolumeUuid),
                                 text(identity.VolumeLabel),
                                 text(identity.FileSystem),
                                 qlonglong(capacity),
                                 text(identity.VolumeCreated),
                                 text(identity.RootInVolume),
                                 text(identity.FolderInVolume),
                                 text(identity.ScanRoot),
                                 text(identity.ScannedPath)};
    // Binds positions 0 to 9 in the order of the upsert placeholders.
    for (int i = 0; i < values.size(); ++i)
        upsert.bind(i, values.at(i));
    return upsert.exec().Number == 0;
}

// Gives none both when the query fails and when the medium has no identity row.
std::optional<MediumIdentity> MediumIdentityStore::identity(qint32 IDMedia) {
    PreparedStatement select =
        m_db.prepare(Sql::identityOf(), QStringLiteral("QuorvaneSDK.MediumIdentityStore.identity"));
    select.bind(0, QVariant(IDMedia));
    const std::optional<Recordset> rs = select.query();
    if (!rs || rs->RecordCount() == 0)
        return std::nullopt;
    MediumIdentity id = identityFrom(*rs);
    // The key comes from the argument because identityFrom does not read it.
    id.IDMedia = IDMedia;
    return id;
}

std::optional<QList<MediumLocation>> MediumIdentityStore::locations() {
    return read(0);
}

std::optional<MediumLocation> MediumIdentityStore::location(qint32 IDMedia) {
    // Keys of 0 or less give none without a query, because read treats them as "every medium".
    if (IDMedia <= 0)
        return std::nullopt;
    const std::optional<QList<MediumLocation>> found = read(IDMedia);
    if (!found || found->isEmpty())
        return std::nullopt;
    return found->first();
}

// An onlyMedium above 0 restricts the query to that medium and binds its key. Otherwise the
// statement has no placeholder and nothing is bound.
std::optional<QList<MediumLocation>> MediumIdentityStore::read(qint32 onlyMedium) {
    PreparedStatement select =
        m_db.prepare(Sql::locations(onlyMedium > 0),
                     QStringLiteral("QuorvaneSDK.MediumIdentityStore.locations"));
    if (onlyMedium > 0)
        select.bind(0, QVariant(onlyMedium));
    std::optional<Recordset> rs = select.query();
    if (!rs)
        return std::nullopt;
    QList<MediumLocation> out;
    // RecordCount only sizes the list in advance.
    out.reserve(rs->RecordCount());
    for (; !rs->Eof(); rs->MoveNext()) {
        MediumLocation m;
        m.IDMedia = rs->toLong(QStringLiteral("IDMedia"));
        m.Label = rs->text(QStringLiteral("MediaName"));
        m.Type = static_cast<MediaType>(rs->toLong(QStringLiteral("MediaType")));
        // A NULL Known means the left join found no identity row, so only FirstFolder is kept and
        // Identity stays empty.
        if (rs->isNull(QStringLiteral("Known"))) {
            m.FirstFolder = rs->text(QStringLiteral("FirstFolder"));
        } else {
            m.Identity = identityFrom(*rs);
            // identityFrom leaves IDMedia at 0, so the key is copied from the Media row.
            m.Identity->IDMedia = m.IDMedia;
        }
        out.append(m);
    }
    return out;
}

} // namespace QuorvaneSDK
