#pragma once
// A small parser for one subcommand's arguments: long options (with "=" or
// a separate value), switches, "--" ending the options, positionals.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace QuorvaneCli {

struct OptionSpec {
    QString name; // without the leading "--"
    bool takesValue = false;
    int valueCount = 1; // values that follow the option when it takes any
};

class ParsedArgs {
public:
    QStringList positionals;
    QHash<QString, QString> values;    // the last value given to each option
    QHash<QString, QStringList> lists; // every value of each option, in order
    QSet<QString> switches;

    bool has(const QString& name) const { return switches.contains(name) || values.contains(name); }
    QString value(const QString& name, const QString& fallback = {}) const {
        return values.value(name, fallback);
    }
};

// An option given more than once keeps all its values in `lists`; one that
// takes several values (valueCount) consumes that many arguments.
// Throws UsageError for an unknown option or a missing value. "--help" and
// "-h" are always known (as the switch "help").
ParsedArgs parseArgs(const QStringList& args, const QList<OptionSpec>& options);

// A whole number > 0 from a positional argument; UsageError otherwise.
qint32 parseId(const QString& text, const QString& what);

} // namespace QuorvaneCli
