// db use sqlite PATH [--create] [--force] | db use postgresql HOST[:PORT] DATABASE USER
// [--password-stdin]: the new catalogue is opened and brought up to date
// before Database.ini is changed, so a mistyped one never replaces a
// working setting.

#include "CliErrors.h"
#include "CliSession.h"
#include "DbCommands.h"
#include "Output.h"

#include "ConnectionSetup.h"

#include <QFileInfo>
#include <QTextStream>

namespace QuorvaneCli {

using namespace QuorvaneApp;

namespace {

// Appends ": reason" only when a reason exists, so an empty reason leaves just the bare message,
// such as "cannot use X".
QString withReason(const QString& what, const QString& reason) {
    return reason.isEmpty() ? what : what + QStringLiteral(": ") + reason;
}

// The candidate is opened, upgraded and tested; only then stored.
void use(const QuorvaneSDK::ConnectionParameters& settings, UseOptions options) {
    // Warnings are printed before the stage is examined, so they appear even when an exception
    // follows; Stage::None returns quietly and the caller prints the success line.
    const Failure f = useConnection(settings, options);
    printWarnings(f.warnings);
    switch (f.stage) {
    case Stage::None:
        return;
    case Stage::Create:
        throw WorkError(
            withReason(QStringLiteral("cannot create %1").arg(settings.hostPath), f.reason));
    case Stage::OtherData:
        throw WorkError(
            f.message() +
            QStringLiteral(" (--force adds the catalogue's tables to it all the same)"));
    case Stage::Upgrade:
        throw WorkError(
            QStringLiteral("cannot bring %1 up to date: %2").arg(f.catalogue, f.reason));
    case Stage::Test:
        throw WorkError(withReason(QStringLiteral("cannot use %1").arg(f.catalogue), f.reason));
    // Every stage not named above, including a failure to open, is reported as "cannot open".
    default:
        throw WorkError(withReason(QStringLiteral("cannot open %1").arg(f.catalogue), f.reason));
    }
}

// Positionals count the words after "db", so "use sqlite PATH" is exactly three; the path is made
// absolute against the current directory before it is used or printed.
int useSqlite(const ParsedArgs& a) {
    if (a.positionals.size() != 3)
        throw UsageError(QStringLiteral("db use sqlite needs one PATH (try --help)"));
    const QString path = QFileInfo(a.positionals.at(2)).absoluteFilePath();
    UseOptions options;
    options.createMissingFile = a.has(QStringLiteral("create"));
    options.addToOtherData = a.has(QStringLiteral("force"));
    // A missing file without --create is rejected here, before any connection is attempted.
    if (!QFileInfo::exists(path) && !options.createMissingFile)
        throw WorkError(
            QStringLiteral("no catalogue file %1 (--create makes a new one)").arg(path));
    use(QuorvaneSDK::ConnectionParameters::sqlite(path), options);
    printMessage(QStringLiteral("now using the SQLite file %1").arg(path));
    return ExitOk;
}

// Reads a single line without its line break; stdin already at its end yields an empty string.
QString passwordFromStdin() {
    QTextStream in(stdin);
    return in.readLine();
}

// "use postgresql HOST DATABASE USER" is five positionals; each value is trimmed, so an argument
// of only spaces counts as empty and is refused.
int usePostgresql(const ParsedArgs& a) {
    if (a.positionals.size() != 5)
        throw UsageError(
            QStringLiteral("db use postgresql needs HOST[:PORT] DATABASE USER (try --help)"));
    const QString host = a.positionals.at(2).trimmed();
    const QString name = a.positionals.at(3).trimmed();
    const QString user = a.positionals.at(4).trimmed();
    if (host.isEmpty() || name.isEmpty() || user.isEmpty())
        throw UsageError(QStringLiteral("host, database and user must not be empty"));
    // Without --password-stdin, the password stays a null QString and stdin is not read.
    const QString password =
        a.has(QStringLiteral("password-stdin")) ? passwordFromStdin() : QString();
    // PostgreSQL takes default UseOptions, so --create and --force have no effect here.
    use(QuorvaneSDK::ConnectionParameters::postgresql(host, name, user, password), UseOptions{});
    printMessage(
        QStringLiteral("now using the PostgreSQL database %1 on %2 as %3").arg(name, host, user));
    return ExitOk;
}

} // namespace

int dbUse(const ParsedArgs& a) {
    // value(1) yields an empty string when the engine is missing, which falls through to the
    // UsageError; lowering the case lets "SQLite" match.
    const QString engine = a.positionals.value(1).toLower();
    if (engine == QLatin1String("sqlite"))
        return useSqlite(a);
    if (engine == QLatin1String("postgresql"))
        return usePostgresql(a);
    throw UsageError(QStringLiteral("db use needs sqlite or postgresql (try --help)"));
}

} // namespace QuorvaneCli
