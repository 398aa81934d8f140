#pragma once
// The synthetic file names of the search benchmarks: a fixed sequence, the
// same names on every run and machine, so that their figures compare.

#include <QString>

namespace QuorvaneBench {

struct SyntheticNames {
    quint64 state = 20261211;
    quint32 next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<quint32>(state >> 33);
    }
    QString word(int syllables) {
        static const char* const syllable[] = {"ka", "lo", "mi", "ne", "ru", "sa", "ti",
                                               "vo", "ze", "pa", "qu", "do", "fe", "gi",
                                               "ho", "ju", "be", "co", "wy", "xo"};
        QString w;
        for (int i = 0; i < syllables; ++i)
            w += QLatin1String(syllable[next() % 20]);
        return w;
    }
    QString name() {
        static const char* const extension[] = {".jpg", ".txt", ".mp3", ".pdf",
                                                ".doc", ".png", ".zip", ".c"};
        return word(2 + next() % 3) + QLatin1Char('-') + word(2 + next() % 2) + QLatin1Char('_') +
               QString::number(next() % 100000) + QLatin1String(extension[next() % 8]);
    }
    QString folder() { return QStringLiteral("/d%1/s%2/").arg(next() % 200).arg(next() % 50); }
};

} // namespace QuorvaneBench
