/*
 * Turns a Failure into text: stageName gives each stage a fixed name, and message builds the
 * user's sentence for the stage, naming the catalogue or "the catalogue" when none is set and
 * appending the reason after a colon when there is one.
 */
#include "Failure.h"

namespace QuorvaneApp {

namespace {

QString withReason(const QString& what, const QString& reason) {
    // "cannot open X" with reason "r" gives "cannot open X: r"; an empty reason leaves the text
    // without a trailing colon.
    return reason.isEmpty() ? what : what + QStringLiteral(": ") + reason;
}

} // namespace

QString stageName(Stage stage) {
    switch (stage) {
    case Stage::None:
        return QString();
    case Stage::Instance:
        return QStringLiteral("Instance");
    case Stage::Settings:
        return QStringLiteral("Settings");
    case Stage::Create:
        return QStringLiteral("Create");
    case Stage::Lock:
        return QStringLiteral("Lock");
    case Stage::OtherData:
        return QStringLiteral("OtherData");
    case Stage::Connect:
        return QStringLiteral("Connect");
    case Stage::Upgrade:
        return QStringLiteral("Upgrade");
    case Stage::Test:
        return QStringLiteral("Test");
    }
    // Reached only for a value outside the listed stages.
    return QString();
}

QString Failure::message() const {
    const QString which = catalogue.isEmpty() ? QStringLiteral("the catalogue") : catalogue;
    switch (stage) {
    case Stage::None:
        return QString();
    case Stage::Instance:
        // A holderPid of 0 or less means the process is not known, so the sentence leaves out the
        // process number.
        return holderPid > 0
                   ? QStringLiteral("Quorvane is already running on this computer (process %1)")
                         .arg(holderPid)
                   : QStringLiteral("Quorvane is already running on this computer");
    case Stage::Settings:
        return withReason(QStringLiteral("the connection settings name no known database"), reason);
    case Stage::Create:
        return withReason(QStringLiteral("cannot create %1").arg(which), reason);
    case Stage::Lock:
        return withReason(QStringLiteral("cannot make sure Quorvane runs only once"), reason);
    case Stage::OtherData:
        return QStringLiteral("%1 holds another program's tables, not a Quorvane catalogue")
            .arg(which);
    case Stage::Connect:
        return withReason(QStringLiteral("cannot open %1").arg(which), reason);
    case Stage::Upgrade:
        // The script name and its colon go in only when a script is named: with script "s" and
        // reason "r" the text ends "up to date: s: r".
        return QStringLiteral("cannot bring %1 up to date: %2%3")
            .arg(which, script.isEmpty() ? QString() : script + QStringLiteral(": "), reason);
    case Stage::Test:
        return withReason(QStringLiteral("cannot use %1").arg(which), reason);
    }
    // Reached only for a value outside the listed stages; the bare reason is returned.
    return reason;
}

} // namespace QuorvaneApp
