// search [NAME...]: the find window's criteria on the command line.

#include "ArgParser.h"
#include "CliErrors.h"
#include "CliSession.h"
#include "Commands.h"
#include "JsonStream.h"
#include "Output.h"
#include "RecordJson.h"

#include "foundation/SettingsText.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace QuorvaneCli {

using namespace QuorvaneSDK;
using namespace QuorvaneApp;

namespace {

// Turns the search command's arguments into a SearchCriteria and runs it against the catalogue,
// printing a table or streaming JSON. runSearch fills the name, folder and words fields directly,
// then calls applyDates, applySize and applyMp3 in that order. applyMp3 must come last because it
// reads the date and size IgnoreThis flags to refuse mixed criteria. A medium label is looked up
// as a medium record before the search. The JSON path writes each row as the search yields it,
// while the table path collects the whole list first.
const char* const kHelp =
    "Usage: quorvane-cli search [NAME...] [--folder F] [--words W]... [--media LABEL]\n"
    "         [--modified|--created|--accessed FROM TO] [--min-kb N | --max-kb N]\n"
    "         [--archives] [--max N] [--json]\n"
    "       quorvane-cli search [--mp3-title T] [--mp3-artist A] [--mp3-album B]\n"
    "         [--max N] [--json]\n"
    "\n"
    "Catalogued files whose name holds every NAME; in a folder whose name holds F\n"
    "(a name with two or more \"/\", or \"/\" alone, is matched exactly); indexed with\n"
    "any of the words W (blank-separated, the first ten count); on the medium\n"
    "labelled LABEL; modified (created, accessed) from FROM to TO; of at least or\n"
    "at most N kilobytes. --archives adds the archives holding a matching entry\n"
    "(once per entry). The MP3 options search the tags instead and take no other\n"
    "criterion; an archive holding a matching MP3 is listed once per such entry.\n"
    "Text matches ignore ASCII case.\n"
    "\n"
    "FROM and TO: yyyy-MM-dd or \"yyyy-MM-dd HH:mm:ss\" (a date alone as TO means\n"
    "the end of that day), Nd for N days before now, now, or - for an open bound:\n"
    "--modified 7d now is the last week, --modified - 2009-12-31 up to 2009.\n"
    "\n"
    "At most N results (default 200; 0: all). A table of name, folder, medium,\n"
    "size and modification date, or --json. No match is no error: \"no files\n"
    "found\" on stderr and exit status 0.\n";

// Used for MaxRows when --max is not given.
constexpr qint32 kDefaultMaxRows = 200;

// kDateOptions and kDateTypes are parallel arrays: index i of one pairs with index i of the other,
// so reordering only one would make --created search by another date.
const char* const kDateOptions[] = {"modified", "created", "accessed"};
const DateType kDateTypes[] = {DateType::ModifiedDate, DateType::CreatedDate,
                               DateType::AccessedDate};
// Giving any of these switches the run to the tag search; applyMp3 checks for their presence.
const char* const kMp3Options[] = {"mp3-title", "mp3-artist", "mp3-album"};

// Option table for parseArgs: true marks an option that takes a value, and the date options pass 2
// as a third field, matching the FROM TO pair that applyDates reads at index 0 and 1.
QList<OptionSpec> searchOptions() {
    QList<OptionSpec> options{{QStringLiteral("folder"), true}, {QStringLiteral("words"), true},
                              {QStringLiteral("media"), true},  {QStringLiteral("min-kb"), true},
                              {QStringLiteral("max-kb"), true}, {QStringLiteral("archives")},
                              {QStringLiteral("max"), true},    {QStringLiteral("json")}};
    for (const char* name : kDateOptions)
        options.append({QLatin1String(name), true, 2});
    for (const char* name : kMp3Options)
        options.append({QLatin1String(name), true});
    return options;
}

// A bound of a date range: "-" or "" leaves it open; a date without a time
// as the upper bound means the end of that day.
Date dateBound(const QString& option, const QString& text, bool upper) {
    // Trimmed so that " - " still counts as open; an open lower bound becomes 1900-01-01 and an
    // open upper bound 9999-12-31 23:59:59.
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return upper ? Date::fromParts(9999, 12, 31, 23, 59, 59) : Date::fromParts(1900, 1, 1);
    if (t.compare(QLatin1String("now"), Qt::CaseInsensitive) == 0)
        return Date::now();
    // "7d": seven days before now, as the find window's "Within the last week".
    static const QRegularExpression daysAgo(QStringLiteral("^(\\d{1,5})d$"));
    const QRegularExpressionMatch m = daysAgo.match(t);
    if (m.hasMatch())
        return Date::fromDateTime(QDateTime::currentDateTime().addDays(-m.captured(1).toInt()));
    const std::optional<Date> date = settingsDate(t);
    if (!date)
        throw UsageError(QStringLiteral("--%1 takes dates as yyyy-MM-dd, \"yyyy-MM-dd "
                                        "HH:mm:ss\", Nd (N days ago) or now, not \"%2\"")
                             .arg(option, text));
    // A trimmed length of 10 is taken to be the yyyy-MM-dd form with no time: TO "2009-12-31"
    // becomes 2009-12-31 23:59:59, while the same text as FROM stays as parsed.
    const bool dayOnly = t.size() == 10;
    if (upper && dayOnly) {
        const QDate day = date->toDateTime().date();
        return Date::fromParts(day.year(), day.month(), day.day(), 23, 59, 59);
    }
    return *date;
}

void applyDates(const ParsedArgs& a, SearchCriteria& c) {
    // Starts ignored, so with no date option the date criterion stays off.
    c.Date.IgnoreThis = true;
    int given = 0;
    for (int i = 0; i < 3; ++i) {
        const QString name = QLatin1String(kDateOptions[i]);
        const QStringList values = a.lists.value(name);
        if (values.isEmpty())
            continue;
        // given counts the date options present; the second one found throws, as does a list
        // holding more than the FROM TO pair.
        if (++given > 1 || values.size() > 2)
            throw UsageError(
                QStringLiteral("give one date range (--modified, --created or --accessed)"));
        c.Date.IgnoreThis = false;
        c.Date.DateType = kDateTypes[i];
        c.Date.ModifiedFrom = dateBound(name, values.at(0), false);
        c.Date.ModifiedTo = dateBound(name, values.at(1), true);
        // Checked after the end-of-day expansion, so "--modified 2009-12-31 2009-12-31" covers
        // that whole day and passes.
        if (c.Date.ModifiedTo < c.Date.ModifiedFrom)
            throw UsageError(QStringLiteral("--%1: FROM is after TO").arg(name));
    }
}

double kilobytes(const QString& option, const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || value < 0 || value > 1e15)
        throw UsageError(
            QStringLiteral("--%1 takes a number of kilobytes, not \"%2\"").arg(option, text));
    return value;
}

void applySize(const ParsedArgs& a, SearchCriteria& c) {
    const bool atLeast = a.has(QStringLiteral("min-kb"));
    const bool atMost = a.has(QStringLiteral("max-kb"));
    // The two options exclude each other, so whenever the size criterion applies exactly one of
    // AtLeast and AtMost is true.
    c.Size.IgnoreThis = !atLeast && !atMost;
    if (atLeast && atMost)
        throw UsageError(QStringLiteral("give either --min-kb or --max-kb"));
    if (c.Size.IgnoreThis)
        return;
    const QString option = atLeast ? QStringLiteral("min-kb") : QStringLiteral("max-kb");
    c.Size.AtLeast = atLeast;
    c.Size.AtMost = atMost;
    c.Size.Size = kilobytes(option, a.value(option));
}

qint32 maxRows(const ParsedArgs& a) {
    if (!a.has(QStringLiteral("max")))
        return kDefaultMaxRows;
    bool ok = false;
    const qint32 n = a.value(QStringLiteral("max")).trimmed().toInt(&ok);
    // Text is trimmed; 0 passes and is stored as is, and negatives or non-numbers are usage
    // errors.
    if (!ok || n < 0)
        throw UsageError(QStringLiteral("--max takes a whole number (0: all), not \"%1\"")
                             .arg(a.value(QStringLiteral("max"))));
    return n;
}

// The tag search of the catalogue looks at nothing but the tags: other
// criteria would be dropped without a word, so they are refused.
bool applyMp3(const ParsedArgs& a, SearchCriteria& c) {
    // The tag fields are set before checking whether any MP3 option was given.
    c.MP3.Title = a.value(QStringLiteral("mp3-title")).trimmed();
    c.MP3.Artist = a.value(QStringLiteral("mp3-artist")).trimmed();
    c.MP3.Album = a.value(QStringLiteral("mp3-album")).trimmed();
    bool mp3 = false;
    for (const char* name : kMp3Options)
        mp3 = mp3 || a.has(QLatin1String(name));
    if (!mp3)
        return false;
    // Positionals, dates and sizes are judged from what is already parsed; the remaining criteria
    // are checked only by presence, so --max and --json stay allowed with the MP3 options.
    const bool others = !a.positionals.isEmpty() || !c.Date.IgnoreThis || !c.Size.IgnoreThis;
    for (const char* name : {"folder", "words", "media", "archives"})
        if (others || a.has(QLatin1String(name)))
            throw UsageError(QStringLiteral("the MP3 options search the tags only and take no "
                                            "other criterion"));
    return true;
}

void printResults(CliSession& session, const QList<FileQuorvane>& files) {
    if (!files.isEmpty()) {
        QList<QStringList> rows;
        for (const FileQuorvane& f : files)
            rows.append({f.Name, f.FolderName, f.Media.Label,
                         session.main().FormatSize(f.Size).Formatted,
                         dateText(f.DateModified).replace(QLatin1Char('T'), QLatin1Char(' '))});
        printTable({QStringLiteral("NAME"), QStringLiteral("FOLDER"), QStringLiteral("MEDIUM"),
                    QStringLiteral("SIZE"), QStringLiteral("MODIFIED")},
                   rows);
    }
    // Only a message; the caller still returns ExitOk.
    if (files.isEmpty())
        printMessage(QStringLiteral("no files found"));
}

} // namespace

int runSearch(const QStringList& args) {
    const ParsedArgs a = parseArgs(args, searchOptions());
    if (a.has(QStringLiteral("help")))
        return printHelp(kHelp);
    SearchCriteria c;
    // Positionals are joined with single blanks, so "search foo bar" sets FileName to "foo bar".
    c.FileName = a.positionals.join(QLatin1Char(' ')).trimmed();
    // Taken untrimmed, unlike the other text criteria.
    c.FolderName = a.value(QStringLiteral("folder"));
    // Repeated --words are joined and simplified: --words "a  b" --words c gives "a b c".
    c.WordsContained = a.lists.value(QStringLiteral("words")).join(QLatin1Char(' ')).simplified();
    c.MaxRows = maxRows(a);
    applyDates(a, c);
    applySize(a, c);
    const bool mp3 = applyMp3(a, c);
    const QString label = a.value(QStringLiteral("media")).trimmed();
    // A --media that is blank after trimming is refused; leaving out --media leaves the medium
    // unset.
    if (a.has(QStringLiteral("media")) && label.isEmpty())
        throw UsageError(QStringLiteral("--media needs a medium's label"));

    // The session is opened only after all the argument checks above.
    CliSession session;
    if (!label.isEmpty()) {
        // An unknown label would otherwise search every medium.
        c.Media = session.main().get_Media(QString(), label, 0, false);
        // An id of 0 is taken as no medium found for the label.
        if (c.Media.id == 0)
            throw WorkError(QStringLiteral("no medium labelled \"%1\"").arg(label));
    }
    const bool archives = a.has(QStringLiteral("archives"));
    if (a.has(QStringLiteral("json"))) {
        // Each row written as it is read: a long result is never held whole.
        JsonArrayStream out;
        // search_Each hands each result to the callback and returns how many there were, which
        // decides the "no files found" message below.
        const qsizetype count = session.main().search_Each(
            c, archives, mp3, [&out](const FileQuorvane& f) { out.append(fileJson(f)); });
        // Called before the count check, so the array is closed even when nothing matched.
        out.finish();
        if (count == 0)
            printMessage(QStringLiteral("no files found"));
        return ExitOk;
    }
    // Unlike the JSON path, the whole result list is built before printing.
    printResults(session, session.main().search(c, archives, mp3));
    return ExitOk;
}

} // namespace QuorvaneCli
