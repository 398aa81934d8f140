#pragma once
// Rules in the syntax of .gitignore that decide which entries a scan passes
// over: "*.tmp", "cache/" (folders only), "**/.git", "/build" (from the
// medium's root), "!keep.tmp" (taken back), "#" comments, "\" escapes.
// Paths are relative to the medium's root, "/"-separated, bytes as the file
// system gives them. The last rule that matches an entry decides. A folder
// that is excluded is not entered, so nothing below it can be taken back.
//
// Matching only reads the compiled rules: one object may serve several
// threads at once.

#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace QuorvaneCataloguing {

class ExcludeRules {
public:
    ExcludeRules() = default;
    explicit ExcludeRules(const QStringList& lines, bool ignoreCase = false);

    // Appends the rules of these lines (blank lines and comments make none).
    void add(const QStringList& lines);
    // Letters match without regard to case (ASCII letters), for rules added
    // before and after.
    void setIgnoreCase(bool ignoreCase) { m_ignoreCase = ignoreCase; }
    bool ignoreCase() const { return m_ignoreCase; }
    bool isEmpty() const { return m_rules.empty(); }
    int size() const { return int(m_rules.size()); }

    // The entry `name` of the folder `folder` ("" for the root, else its
    // path ending in "/").
    bool excluded(std::string_view folder, std::string_view name, bool isFolder) const;
    // The same for a whole relative path ("a/b/c.txt").
    bool excluded(std::string_view path, bool isFolder) const;
    // Whether a walk would pass over the path: it or one of its folders is
    // excluded.
    bool skippedByWalk(std::string_view path, bool isFolder) const;

private:
    struct Rule {
        enum class Kind { Literal, Suffix, Glob };
        std::string pattern; // without "!", the leading "/" and the trailing "/"
        std::string literal; // Literal: the unescaped text; Suffix: the text after "*"
        Kind kind = Kind::Glob;
        bool negated = false;
        bool foldersOnly = false;
        bool anchored = false; // matched against the whole path, not the name alone
    };
    static bool parse(QString line, Rule& rule);
    bool matches(const Rule& rule, std::string_view path, std::string_view name) const;

    std::vector<Rule> m_rules;
    bool m_ignoreCase = false;
    bool m_anyAnchored = false;
};

// The rules every scan follows unless told otherwise: places the system
// or another program keeps for itself.
QStringList defaultExcludeRules();

} // namespace QuorvaneCataloguing
