/*
 * Keeps the global exclude rules as numbered keys under one INI section of the settings file, and
 * reads rules files. Reading gives the defaults when the file, the section or a numeric Count is
 * missing; writing sets Count, drops keys of a longer earlier list and saves only if every value
 * was set.
 */
#include "ExcludeSettings.h"

#include "ExcludeRules.h"

#include "foundation/Impostazioni.h"
#include "foundation/IniDocument.h"

#include <QFile>

namespace QuorvaneApp {

using namespace QuorvaneSDK;

namespace {
const QString kSection = QStringLiteral("Exclude");
const QString kCount = QStringLiteral("Count");
// Rules past this are not read: a damaged count must not loop for ever.
constexpr int kMaxRules = 10000;

QString ruleKey(int i) {
    return QStringLiteral("Rule%1").arg(i);
}
} // namespace

QStringList globalExcludeRules() {
    IniDocument ini;
    if (!ini.load(Impostazioni::settingsFile()) || !ini.hasSection(kSection))
        return QuorvaneCataloguing::defaultExcludeRules();
    bool ok = false;
    // A Count such as "abc" fails toInt and gives the defaults, while a valid Count of 0 or a
    // negative number gives an empty list.
    const int count = ini.value(kSection, kCount).trimmed().toInt(&ok);
    if (!ok)
        return QuorvaneCataloguing::defaultExcludeRules();
    QStringList rules;
    for (int i = 1; i <= qMin(count, kMaxRules); ++i) {
        const QString raw = ini.value(kSection, ruleKey(i));
        // Only a null value is skipped; an empty but present value still becomes a rule.
        if (!raw.isNull())
            rules.append(unquoteIniValue(raw));
    }
    return rules;
}

bool setGlobalExcludeRules(const QStringList& rules) {
    const QString file = Impostazioni::settingsFile();
    IniDocument ini;
    if (!ini.load(file))
        return false;
    // Rules of a longer list written before go.
    bool ok = false;
    const int before = ini.value(kSection, kCount).trimmed().toInt(&ok);
    // With 5 rules stored before and 2 now, Rule3 to Rule5 are removed; an unreadable old Count
    // removes nothing.
    for (int i = rules.size() + 1; ok && i <= qMin(before, kMaxRules); ++i)
        ini.removeKey(kSection, ruleKey(i));
    if (!ini.setValue(kSection, kCount, QString::number(rules.size())))
        return false;
    for (int i = 0; i < rules.size(); ++i)
        if (!ini.setValue(kSection, ruleKey(i + 1), quoteIniValue(rules.at(i))))
            return false;
    return ini.save(file);
}

std::optional<QStringList> readExcludeFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(file.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // Blank lines and comments say nothing: they are not kept with the medium.
    lines.removeIf([](const QString& line) {
        // Only a '#' in the first column marks a comment; an indented one is kept as a rule.
        return line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'));
    });
    return lines;
}

} // namespace QuorvaneApp
