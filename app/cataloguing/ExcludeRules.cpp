/*
 * Parses exclusion lines into rules with negation ("!"), folders-only (trailing "/") and root
 * anchoring (any "/"), and classifies each as literal, suffix or glob so that most checks avoid
 * glob matching. excluded() tries the rules from last to first, and the first one that matches
 * decides. skippedByWalk() also applies the rules to every parent folder. Case folding covers
 * ASCII letters only.
 */
#include "ExcludeRules.h"

#include <cstring>

namespace QuorvaneCataloguing {

namespace {

char folded(char c, bool fold) {
    return fold && c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameChar(char a, char b, bool fold) {
    return folded(a, fold) == folded(b, fold);
}

// A bracket expression at p ("[" ... "]"): whether c is in it, and where the
// pattern goes on. Without its closing "]" it is no expression (nullptr).
const char* matchClass(const char* p, const char* end, char c, bool fold, bool& in) {
    // A "]" right after "[" or "[!" is a member, not the end. A "-" followed by "]" is literal.
    // Both the raw and the folded character are tried, so with folding "Q" is in "[a-z]".
    ++p; // "["
    bool negated = false;
    if (p < end && (*p == '!' || *p == '^')) {
        negated = true;
        ++p;
    }
    const char lower = folded(c, fold);
    bool found = false;
    bool first = true;
    while (p < end && (*p != ']' || first)) {
        first = false;
        char from = *p;
        if (from == '\\' && p + 1 < end)
            from = *++p;
        char to = from;
        if (p + 2 < end && p[1] == '-' && p[2] != ']') {
            p += 2;
            to = *p;
            if (to == '\\' && p + 1 < end)
                to = *++p;
        }
        ++p;
        const auto u = [](char x) { return static_cast<unsigned char>(x); };
        if ((u(c) >= u(from) && u(c) <= u(to)) ||
            (u(lower) >= u(folded(from, fold)) && u(lower) <= u(folded(to, fold))))
            found = true;
    }
    if (p >= end)
        return nullptr;
    in = found != negated;
    return p + 1;
}

// Matching of the glob p (which begins at start) against the text t: "*"
// and "?" never match "/"; "**" between slashes (or at an end) matches any
// number of folders.
bool glob(const char* start, const char* p, const char* pe, const char* t, const char* te,
          bool fold) {
    while (p < pe) {
        const char c = *p;
        if (c == '*') {
            const char* q = p;
            while (q < pe && *q == '*')
                ++q;
            const bool doubled = q - p >= 2;
            if (doubled && (p == start || p[-1] == '/') && (q == pe || *q == '/')) {
                if (q == pe)
                    return true;
                ++q; // "**/": zero or more folders
                for (const char* s = t;;) {
                    if (glob(start, q, pe, s, te, fold))
                        return true;
                    s = static_cast<const char*>(std::memchr(s, '/', size_t(te - s)));
                    if (!s)
                        return false;
                    ++s;
                }
            }
            // A trailing star takes the rest of the text only when the rest holds no "/".
            if (q == pe)
                return std::memchr(t, '/', size_t(te - t)) == nullptr;
            // s may equal te so the star can match nothing. After trying the position at a "/" the
            // loop stops, since the star cannot cover it.
            for (const char* s = t; s <= te; ++s) {
                if (glob(start, q, pe, s, te, fold))
                    return true;
                if (s < te && *s == '/')
                    return false;
            }
            return false;
        }
        // The text ended while a character other than a star remains in the pattern.
        if (t == te)
            return false;
        if (c == '?') {
            if (*t == '/')
                return false;
            ++p;
            ++t;
            continue;
        }
        if (c == '[') {
            bool in = false;
            if (const char* after = matchClass(p, pe, *t, fold, in)) {
                // A class never matches "/". An unterminated "[" falls through and is compared as
                // a literal.
                if (!in || *t == '/')
                    return false;
                p = after;
                ++t;
                continue;
            }
        }
        char literal = c;
        // A backslash escapes the next character; a final backslash stands for itself.
        if (c == '\\' && p + 1 < pe)
            literal = *++p;
        if (!sameChar(literal, *t, fold))
            return false;
        ++p;
        ++t;
    }
    return t == te;
}

bool equalText(std::string_view a, std::string_view b, bool fold) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameChar(a[i], b[i], fold))
            return false;
    return true;
}

// The text of a pattern without wildcards, escapes removed; false when it
// has wildcards.
bool plainText(std::string_view pattern, std::string& text) {
    text.clear();
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A "[" counts as a wildcard even when it is unterminated, so such a pattern goes to
        // glob().
        if (c == '*' || c == '?' || c == '[')
            return false;
        if (c == '\\' && i + 1 < pattern.size())
            text += pattern[++i];
        else
            text += c;
    }
    return true;
}

} // namespace

ExcludeRules::ExcludeRules(const QStringList& lines, bool ignoreCase) : m_ignoreCase(ignoreCase) {
    add(lines);
}

void ExcludeRules::add(const QStringList& lines) {
    for (const QString& line : lines) {
        Rule rule;
        if (!parse(line, rule))
            continue;
        // The joined folder-and-name path is built only when some rule is anchored.
        m_anyAnchored = m_anyAnchored || rule.anchored;
        m_rules.push_back(std::move(rule));
    }
}

bool ExcludeRules::parse(QString line, Rule& rule) {
    // The steps run in order, so "!/build/" becomes a negated, folders-only, anchored rule with
    // pattern "build".
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    // Trailing blanks go, unless escaped ("a\ ").
    while (line.endsWith(QLatin1Char(' ')) && !line.endsWith(QLatin1String("\\ ")))
        line.chop(1);
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
        return false;
    if (line.startsWith(QLatin1Char('!'))) {
        rule.negated = true;
        line.remove(0, 1);
    }
    if (line.endsWith(QLatin1Char('/'))) {
        rule.foldersOnly = true;
        line.chop(1);
    }
    // A slash at the start or in the middle ties the rule to the root.
    rule.anchored = line.contains(QLatin1Char('/'));
    if (line.startsWith(QLatin1Char('/')))
        line.remove(0, 1);
    if (line.isEmpty())
        return false;
    rule.pattern = line.toStdString();
    // Example: "*.tmp", unanchored, becomes a Suffix rule with literal ".tmp", compared at the end
    // of the name. A lone "*" stays a glob.
    if (plainText(rule.pattern, rule.literal))
        rule.kind = Rule::Kind::Literal;
    else if (!rule.anchored && rule.pattern.size() > 1 && rule.pattern[0] == '*' &&
             plainText(std::string_view(rule.pattern).substr(1), rule.literal))
        rule.kind = Rule::Kind::Suffix;
    return true;
}

bool ExcludeRules::matches(const Rule& rule, std::string_view path, std::string_view name) const {
    // Anchored rules see the path from the root; the others see only the name.
    const std::string_view text = rule.anchored ? path : name;
    switch (rule.kind) {
    case Rule::Kind::Literal:
        return equalText(rule.literal, text, m_ignoreCase);
    case Rule::Kind::Suffix:
        return text.size() >= rule.literal.size() &&
               equalText(rule.literal, text.substr(text.size() - rule.literal.size()),
                         m_ignoreCase);
    case Rule::Kind::Glob:
        break;
    }
    const char* p = rule.pattern.data();
    return glob(p, p, p + rule.pattern.size(), text.data(), text.data() + text.size(),
                m_ignoreCase);
}

bool ExcludeRules::excluded(std::string_view folder, std::string_view name, bool isFolder) const {
    if (m_rules.empty())
        return false;
    std::string path;
    if (m_anyAnchored) {
        path.reserve(folder.size() + name.size());
        path.append(folder).append(name);
    }
    // The last matching rule wins. With "*.log" followed by "!keep.log", keep.log meets the
    // negation first and is not excluded.
    for (auto rule = m_rules.rbegin(); rule != m_rules.rend(); ++rule) {
        if (rule->foldersOnly && !isFolder)
            continue;
        if (matches(*rule, path, name))
            return !rule->negated;
    }
    return false;
}

bool ExcludeRules::excluded(std::string_view path, bool isFolder) const {
    // The folder part keeps its trailing "/", as the other overload expects when it joins folder
    // and name.
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return excluded(std::string_view(), path, isFolder);
    return excluded(path.substr(0, slash + 1), path.substr(slash + 1), isFolder);
}

// Each ancestor is checked as a folder: "a/b/c.txt" checks "a", then "a/b", then the file itself.
// A negated rule therefore cannot bring back a file below an excluded folder.
bool ExcludeRules::skippedByWalk(std::string_view path, bool isFolder) const {
    for (size_t slash = path.find('/'); slash != std::string_view::npos;
         slash = path.find('/', slash + 1))
        if (excluded(path.substr(0, slash), true))
            return true;
    return excluded(path, isFolder);
}

// All of these rules are folders-only and unanchored, so they match such folders at any depth.
QStringList defaultExcludeRules() {
    return {QStringLiteral("lost+found/"),
            QStringLiteral(".Trash-*/"),
            QStringLiteral(".Trashes/"),
            QStringLiteral("$RECYCLE.BIN/"),
            QStringLiteral("System Volume Information/"),
            QStringLiteral(".Spotlight-V100/"),
            QStringLiteral(".fseventsd/")};
}

} // namespace QuorvaneCataloguing
