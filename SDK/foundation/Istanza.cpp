/*
 * Works on the Istanze table through either a given database or the calling thread's current one;
 * the local-instance methods return empty values or true without touching the table.
 */
#include "foundation/Istanza.h"

#include "engine/Database.h"
#include "foundation/Startup.h"

namespace QuorvaneSDK {

Istanza::Istanza() {
    ensureSdkStarted();
}

Istanza::Istanza(Database& db) : m_db(&db) {
    ensureSdkStarted();
}

Database& Istanza::database() const {
    return m_db ? *m_db : Database::current();
}

IstanzaSoftware Istanza::get_Istanza(const QString&) const {
    return IstanzaSoftware{};
}

bool Istanza::exist(const QString& Istanza) {
    const std::optional<Recordset> rs =
        database().get_Recordset(QStringLiteral("SELECT ID FROM Istanze WHERE Identita = '") +
                                     Database::CorreggiApice(Istanza) + u'\'',
                                 QStringLiteral("QuorvaneSDK.Istanza.exist"));
    // A missing recordset, as from a failed query, reads as false, as does an empty result.
    return rs && rs->RecordCount() > 0;
}

bool Istanza::set_Istanza(const QString&) {
    return true;
}

QString Istanza::get_IstanzaLocale() const {
    return QString();
}

void Istanza::Delete_ALL() {
    database().execute_Sql(QStringLiteral("DELETE FROM Istanze"),
                           QStringLiteral("QuorvaneSDK.Istanza.Delete_ALL"), false, 0);
}

} // namespace QuorvaneSDK
