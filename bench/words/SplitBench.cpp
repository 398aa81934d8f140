// Splitting speed on mixed text: words of a vocabulary in varied letter case,
// words with punctuation, digits or accented letters, long words, runs of
// blanks and line ends, a few NUL bytes. Each way is timed on the same bytes;
// the best of a few passes counts, in CPU time (the machine is shared).

#include "SplitBench.h"

#include "ReferenceWordSplitter.h"
#include "catalogue/Main.h"

#include <NX_TextExtractor.h>

#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace NX_TextExtractor;

namespace {

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

QByteArray mixedText(qint64 size) {
    QRandomGenerator rng(11);
    QList<QByteArray> vocabulary;
    for (int i = 0; i < 20000; ++i) {
        QByteArray w(qsizetype(2 + rng.bounded(11)), 'a');
        for (char& c : w)
            c = char('a' + rng.bounded(26));
        vocabulary.append(w);
    }
    static const char* const blanks[] = {" ", " ", " ", " ", " ", "  ", "\r\n", "\t", "   "};
    QByteArray text;
    text.reserve(size + 512);
    while (text.size() < size) {
        // Common words far more often than rare ones (about Zipf).
        QByteArray w = vocabulary.at(int(std::pow(20000.0, rng.generateDouble())) - 1);
        switch (rng.bounded(20)) {
        case 0:
            w = w.toUpper();
            break;
        case 1:
            w[0] = char(w[0] - 32);
            break;
        case 2:
            w += ',';
            break;
        case 3:
            w += '.';
            break;
        case 4:
            w = QByteArray::number(rng.bounded(100000));
            break;
        case 5:
            w += "\xE9"; // an accented letter
            break;
        case 6:
            if (rng.bounded(20) == 0)
                w = QByteArray(qsizetype(21 + rng.bounded(200)), 'x');
            break;
        case 7:
            if (rng.bounded(50) == 0)
                w.insert(1, '\0');
            break;
        default:
            break;
        }
        text += w;
        text += blanks[rng.bounded(int(std::size(blanks)))];
    }
    return text;
}

struct Timing {
    double seconds = 1e300;
    QStringList words;
};

Timing best(int passes, const std::function<QStringList()>& run) {
    Timing t;
    for (int i = 0; i < passes; ++i) {
        const double start = cpuSeconds();
        QStringList words = run();
        t.seconds = std::min(t.seconds, cpuSeconds() - start);
        t.words = std::move(words);
    }
    return t;
}

} // namespace

bool runSplitBench(int megabytes, QuorvaneSDK::Main& main) {
    const QByteArray bytes = mixedText(qint64(megabytes) * 1024 * 1024);
    const QString text = fromWindows1252(bytes);
    const double mb = bytes.size() / 1048576.0;
    std::printf("Word splitting, %.0f MB of mixed text (CPU time, best of the passes)\n", mb);

    // The first splitter as get_Words used it: a file's bytes decoded first.
    const Timing oldFile = best(2, [&] {
        return TextExtractorTest::referenceSplitWords(fromWindows1252(bytes, true), 3, 20);
    });
    const Timing newFile = best(3, [&] { return Extractor::splitWindows1252Words(bytes, 3, 20); });
    const Timing oldText =
        best(2, [&] { return TextExtractorTest::referenceSplitWords(text, 3, 20); });
    const Timing newText = best(3, [&] { return Extractor::splitWords(text, 3, 20); });
    const Timing sdkText =
        best(3, [&] { return main.get_Words(QString(), 3, 20, text).value_or(QStringList()); });

    const auto row = [&](const char* what, const Timing& old, const Timing& now) {
        std::printf("  %-34s old %7.1f MB/s  new %7.1f MB/s  ratio %5.1fx  (%lld words)\n", what,
                    mb / old.seconds, mb / now.seconds, old.seconds / now.seconds,
                    (long long)now.words.size());
    };
    row("file bytes (read as Windows-1252)", oldFile, newFile);
    row("text (QString)", oldText, newText);
    row("text through Main::get_Words", oldText, sdkText);
    const bool same = oldFile.words == newFile.words && oldText.words == newText.words &&
                      oldText.words == sdkText.words;
    std::printf("  same words in the same order: %s\n", same ? "yes" : "NO");
    return same;
}
