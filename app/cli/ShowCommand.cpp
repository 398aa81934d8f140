// show FILE_ID [--contained] [--save-image FILE]: what the properties
// window shows about one file or one entry of an archive.

#include "ArgParser.h"
#include "CliErrors.h"
#include "CliSession.h"
#include "Commands.h"
#include "FileDetails.h"
#include "Output.h"
#include "RecordJson.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

namespace QuorvaneCli {

using namespace QuorvaneSDK;
using namespace QuorvaneApp;

namespace {

// Prints what is stored about one catalogued file or one archive entry, as text or JSON, and can
// save its image preview to disk. runShow takes exactly one FILE_ID and hands it to showFile or
// showContained. Each of these loads a FileDetails record, saves the image first if asked, then
// builds JSON or prints the general rows, the contained-files block and printExtras. Both paths
// share printGeneral, printExtras and saveImage.
const char* const kHelp =
    "Usage: quorvane-cli show FILE_ID [--contained] [--save-image FILE] [--json]\n"
    "\n"
    "General data, MP3 data, the archive's contents and the stored previews of\n"
    "one catalogued file; with --contained FILE_ID is an entry of an archive.\n"
    "--save-image writes the stored image preview to FILE (its type from the\n"
    "file name's extension, PNG when it has none).\n";

// Adapts dateText to the date formatter that generalRows takes.
QString printedDate(const Date& date) {
    return dateText(date);
}

void printGeneral(Main& main, const FileDetails& d) {
    QString text;
    for (const auto& [caption, value] : generalRows(main, d, printedDate))
        text += caption.leftJustified(18) + value + QLatin1Char('\n');
    // The last newline is dropped before printing.
    printOut(text.chopped(1));
}

void printExtras(const FileDetails& d) {
    QString text;
    if (d.hasMp3) {
        // Used only when the record holds MP3 data; otherwise a fixed line says the file is not an
        // MP3.
        for (const auto& [caption, value] : d.mp3)
            text += caption.leftJustified(18) + value + QLatin1Char('\n');
    } else {
        text += QStringLiteral("MP3:              Not an MP3 file\n");
    }
    text += QStringLiteral("Image preview:    %1\n")
                .arg(d.image.isNull()
                         ? QStringLiteral("none")
                         : QStringLiteral("%1x%2").arg(d.image.width()).arg(d.image.height()));
    if (d.previewText.isEmpty())
        text += QStringLiteral("Text preview:     none\n");
    else
        text += QStringLiteral("Text preview:\n") + d.previewText + QLatin1Char('\n');
    printOut(text);
}

void saveImage(const FileDetails& d, const QString& path) {
    if (d.image.isNull())
        throw WorkError(QStringLiteral("no image preview is stored for this file"));
    // With no extension PNG is forced; otherwise a null format lets QImage pick the type from the
    // suffix.
    const char* format = QFileInfo(path).suffix().isEmpty() ? "PNG" : nullptr;
    if (!d.image.save(path, format))
        throw WorkError(QStringLiteral("cannot write %1").arg(path));
}

int showFile(CliSession& session, qint32 id, const ParsedArgs& a) {
    Main& main = session.main();
    const std::optional<FileDetails> found = readFileDetails(main, id);
    if (!found)
        throw WorkError(QStringLiteral("no file with ID %1").arg(id));
    const FileDetails& d = *found;
    // Saved before anything is printed, so a missing preview fails the command with no output.
    if (a.has(QStringLiteral("save-image")))
        saveImage(d, a.value(QStringLiteral("save-image")));
    if (a.has(QStringLiteral("json"))) {
        QJsonObject o = fileJson(d.file);
        QJsonArray list;
        for (const FileQuorvaneCompressed& e : d.entries)
            list.append(containedJson(e));
        o.insert(QStringLiteral("ContainedFiles"), list);
        // Stored as a double because JSON numbers are doubles.
        o.insert(QStringLiteral("SumOfCompressedContainedFiles"),
                 double(d.containedCompressedSize));
        addDetailsJson(o, d);
        printJson(QJsonDocument(o));
        return ExitOk;
    }
    printGeneral(main, d);
    // A positive contained count is what marks the file as an archive here.
    if (d.containedCount > 0) {
        printOut(QStringLiteral("Contained:        %1 files are into this file\n"
                                "Compressed size:  %2")
                     .arg(QLocale().toString(d.containedCount),
                          compressedSizeKnown(d)
                              ? main.FormatSize(double(d.containedCompressedSize)).Formatted
                              : unknownCompressedSizeText()));
        for (const FileQuorvaneCompressed& e : d.entries)
            if (!e.Name.trimmed().isEmpty())
                printOut(QStringLiteral("  ") + e.FolderName + e.Name);
    } else {
        printOut(QStringLiteral("Contained:        Not a compressed file"));
    }
    printExtras(d);
    return ExitOk;
}

int showContained(CliSession& session, qint32 id, const ParsedArgs& a) {
    Main& main = session.main();
    const std::optional<FileDetails> found = readContainedDetails(main, id);
    if (!found)
        throw WorkError(QStringLiteral("no contained file with ID %1").arg(id));
    const FileDetails& d = *found;
    if (a.has(QStringLiteral("save-image")))
        saveImage(d, a.value(QStringLiteral("save-image")));
    if (a.has(QStringLiteral("json"))) {
        QJsonObject o = containedJson(d.entry);
        o.insert(QStringLiteral("ParentFile"), fileJson(d.entry.ParentFile));
        addDetailsJson(o, d);
        printJson(QJsonDocument(o));
        return ExitOk;
    }
    printGeneral(main, d);
    printOut(QStringLiteral("Archive:          %1%2")
                 .arg(d.entry.ParentFile.FolderName, d.entry.ParentFile.Name));
    // An archive entry is always reported as not compressed.
    printOut(QStringLiteral("Contained:        Not a compressed file"));
    printExtras(d);
    return ExitOk;
}

} // namespace

int runShow(const QStringList& args) {
    const ParsedArgs a = parseArgs(args, {{QStringLiteral("contained")},
                                          {QStringLiteral("save-image"), true},
                                          {QStringLiteral("json")}});
    if (a.has(QStringLiteral("help")))
        return printHelp(kHelp);
    // Exactly one positional is required.
    if (a.positionals.size() != 1)
        throw UsageError(QStringLiteral("show needs one FILE_ID (try --help)"));
    const qint32 id = parseId(a.positionals.first(), QStringLiteral("FILE_ID"));
    CliSession session;
    return a.has(QStringLiteral("contained")) ? showContained(session, id, a)
                                              : showFile(session, id, a);
}

} // namespace QuorvaneCli
