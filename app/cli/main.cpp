// quorvane-cli: the catalogue from a terminal and from scripts.

#include "CliErrors.h"
#include "CliPresenter.h"
#include "CliSession.h"
#include "Commands.h"
#include "Output.h"
#include "QtMessageLog.h"

#include "catalogue/CatalogueError.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>

using namespace QuorvaneCli;

namespace {

// usage() appends the command list and the exit-status notes to this head.
const char* const kUsageHead =
    "Usage: quorvane-cli COMMAND [ARGUMENTS] [--help]\n"
    "\n"
    "Catalogues of storage media: browse, export and maintain the catalogue that\n"
    "Database.ini under $QUORVANE_HOME selects (SQLite by default).\n"
    "\n"
    "Commands:\n";

// Names are padded to the longest one so the summaries line up: with "unique", "verify" and
// "checksums" the width is 9.
QString usage() {
    QString text = QString::fromLatin1(kUsageHead);
    qsizetype width = 0;
    for (const Command& c : commands())
        width = std::max(width, qsizetype(qstrlen(c.name)));
    for (const Command& c : commands())
        text += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromLatin1(c.name).leftJustified(width),
                         QString::fromLatin1(c.summary));
    text += QStringLiteral("\nExit status: 0 done, 1 bad usage, 2 the work failed, 3 done with a\n"
                           "\"no\" answer (a medium that is not connected).\n"
                           "Run 'quorvane-cli COMMAND --help' for a command's arguments.\n");
    return text;
}

// The three help spellings and --version are tested before the command table, so they win over any
// command of the same name. The command's own arguments are passed without its name.
int dispatch(const QStringList& args) {
    // With no arguments at all, a message and ExitUsage are returned directly instead of throwing.
    if (args.isEmpty()) {
        printMessage(QStringLiteral("missing command (try --help)"));
        return ExitUsage;
    }
    const QString name = args.first();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") ||
        name == QLatin1String("help")) {
        printOut(usage());
        return ExitOk;
    }
    if (name == QLatin1String("--version")) {
        printOut(QStringLiteral("quorvane-cli ") + QCoreApplication::applicationVersion());
        return ExitOk;
    }
    for (const Command& c : commands())
        if (name == QLatin1String(c.name))
            return c.run(args.mid(1));
    // The UsageError is caught in main, which prints it and returns its exit code.
    throw UsageError(QStringLiteral("unknown command \"%1\" (try --help)").arg(name));
}

} // namespace

int main(int argc, char* argv[]) {
    // The application object must exist before app.arguments() and the name and version setters
    // are used.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_CLI_VERSION));
    // A damaged picture on a medium is passed over like any unreadable
    // content; the decoders' own complaints would fill stderr around the
    // program's one-line messages.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
    keepQtMessagesInTheLog();
    CliPresenter presenter;
    // The presenter is a local of main, so it is uninstalled before main returns and the SDK is
    // left with no pointer to it.
    QuorvaneSDK::installPresenter(&presenter);
    int status = ExitFailed;
    // Errors are turned into exit codes here: a CliError carries its own code, while catalogue and
    // other standard exceptions give ExitFailed.
    try {
        status = dispatch(app.arguments().mid(1));
    } catch (const CliError& e) {
        printMessage(e.message());
        status = e.exitCode();
    } catch (const QuorvaneSDK::CatalogueError& e) {
        // Prints "routine failed: description", with the description's whitespace collapsed to one
        // line.
        printMessage(
            QStringLiteral("%1 failed: %2").arg(e.routine(), e.error().Description.simplified()));
        status = ExitFailed;
    } catch (const std::exception& e) {
        printMessage(QString::fromLocal8Bit(e.what()));
        status = ExitFailed;
    }
    QuorvaneSDK::installPresenter(nullptr);
    return status;
}
