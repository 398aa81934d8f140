/*
 * Walks the arguments once, left to right, and sorts each into positionals, switches or option
 * values by the OptionSpec list. It throws UsageError at the first argument it cannot place.
 */
#include "ArgParser.h"

#include "CliErrors.h"

namespace QuorvaneCli {

namespace {

const OptionSpec* findOption(const QList<OptionSpec>& options, const QString& name) {
    for (const OptionSpec& o : options)
        if (o.name == name)
            return &o;
    return nullptr;
}

} // namespace

ParsedArgs parseArgs(const QStringList& args, const QList<OptionSpec>& options) {
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // A lone "-" and everything after "--" are positionals.
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            parsed.positionals.append(arg);
            continue;
        }
        // Only the first "--" gets here; later ones are taken as positionals through optionsEnded.
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            parsed.switches.insert(QStringLiteral("help"));
            continue;
        }
        // Any other single-dash argument, such as "-v", is unknown.
        if (!arg.startsWith(QLatin1String("--")))
            throw UsageError(QStringLiteral("unknown option %1").arg(arg));
        QString name = arg.mid(2);
        QString inlineValue;
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        const bool hasInline = eq >= 0;
        if (hasInline) {
            inlineValue = name.mid(eq + 1);
            name.truncate(eq);
        }
        const OptionSpec* spec = findOption(options, name);
        if (!spec)
            throw UsageError(QStringLiteral("unknown option --%1").arg(name));
        if (!spec->takesValue) {
            if (hasInline)
                throw UsageError(QStringLiteral("option --%1 takes no value").arg(name));
            parsed.switches.insert(name);
            continue;
        }
        QStringList given;
        if (hasInline)
            given.append(inlineValue);
        // Values are taken from the following arguments whatever they start with, so "--name -x"
        // gives "-x" as the value. Example: with valueCount 2, "--range=5 7" takes "5" inline and
        // "7" here.
        while (given.size() < spec->valueCount) {
            if (i + 1 >= args.size())
                throw UsageError(spec->valueCount == 1
                                     ? QStringLiteral("option --%1 needs a value").arg(name)
                                     : QStringLiteral("option --%1 needs %2 values")
                                           .arg(name)
                                           .arg(spec->valueCount));
            given.append(args.at(++i));
        }
        // For that example, values["range"] is "7" and lists["range"] gains "5" and "7"; a
        // repeated option overwrites values but appends to lists.
        parsed.values.insert(name, given.last());
        parsed.lists[name].append(given);
    }
    return parsed;
}

qint32 parseId(const QString& text, const QString& what) {
    bool ok = false;
    // Trimming lets " 12 " through as 12; "0", "-3", non-numbers and numbers beyond qint32 are
    // rejected.
    const qint32 id = text.trimmed().toInt(&ok);
    if (!ok || id < 1)
        throw UsageError(
            QStringLiteral("%1 must be a whole number above 0, not \"%2\"").arg(what, text));
    return id;
}

} // namespace QuorvaneCli
