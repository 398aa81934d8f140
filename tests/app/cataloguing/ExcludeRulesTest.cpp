// Exclude rules against the examples of git's own gitignore documentation,
// and the cases around them that a scan meets (escapes, case, folders only,
// rules taken back, what a walk never reaches).

#include "ExcludeRules.h"

#include <gtest/gtest.h>

using namespace QuorvaneCataloguing;

namespace {

enum Entry { File, Folder };

struct Case {
    const char* rules; // lines separated by "\n"
    const char* path;  // relative to the medium's root
    Entry entry;
    bool skipped; // a walk passes over it (it or one of its folders is excluded)
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << "rules {" << c.rules << "} path " << c.path << (c.entry == Folder ? "/" : "");
}

class ExcludeRulesTable : public ::testing::TestWithParam<Case> {};

TEST_P(ExcludeRulesTable, WalkPassesOverWhatTheRulesSay) {
    const Case& c = GetParam();
    const ExcludeRules rules(QString::fromUtf8(c.rules).split('\n'));
    EXPECT_EQ(rules.skippedByWalk(c.path, c.entry == Folder), c.skipped);
}

const Case kGitDocumentation[] = {
    // "hello.*" matches any file or folder whose name begins with "hello.".
    {"hello.*", "hello.txt", File, true},
    {"hello.*", "a/hello.c", File, true},
    {"hello.*", "hello.d", Folder, true},
    {"hello.*", "hello", File, false},
    // "doc/frotz/" matches the folder doc/frotz, but not a/doc/frotz.
    {"doc/frotz/", "doc/frotz", Folder, true},
    {"doc/frotz/", "a/doc/frotz", Folder, false},
    {"doc/frotz/", "doc/frotz", File, false},
    // "doc/frotz" and "/doc/frotz" have the same effect.
    {"doc/frotz", "doc/frotz", File, true},
    {"/doc/frotz", "doc/frotz", File, true},
    {"/doc/frotz", "a/doc/frotz", File, false},
    // "frotz/" matches frotz and a/frotz that are folders.
    {"frotz/", "frotz", Folder, true},
    {"frotz/", "a/frotz", Folder, true},
    {"frotz/", "a/frotz", File, false},
    {"frotz/", "frotz/inside.txt", File, true},
    // "foo/*" matches foo/test.json and the folder foo/bar, but the star
    // does not match bar/hello.c (it holds a slash).
    {"foo/*", "foo/test.json", File, true},
    {"foo/*", "foo/bar", Folder, true},
    {"foo/*", "foo", Folder, false},
    // "/*.c" matches cat-file.c but not mozilla-sha1/sha1.c.
    {"/*.c", "cat-file.c", File, true},
    {"/*.c", "mozilla-sha1/sha1.c", File, false},
    // "**/foo" matches foo anywhere; "**/foo/bar" bar directly under foo.
    {"**/foo", "foo", File, true},
    {"**/foo", "x/y/foo", Folder, true},
    {"**/foo/bar", "foo/bar", File, true},
    {"**/foo/bar", "a/b/foo/bar", File, true},
    {"**/foo/bar", "a/foo/x/bar", File, false},
    // "abc/**" matches everything inside abc, not abc itself.
    {"abc/**", "abc/x.txt", File, true},
    {"abc/**", "abc/deep/x.txt", File, true},
    {"abc/**", "abc", Folder, false},
    // "a/**/b" matches a/b, a/x/b, a/x/y/b.
    {"a/**/b", "a/b", File, true},
    {"a/**/b", "a/x/b", File, true},
    {"a/**/b", "a/x/y/b", File, true},
    {"a/**/b", "a/xb", File, false},
    // Other runs of stars are plain stars.
    {"a**b", "axxb", File, true},
    {"a**b", "ax/xb", File, false},
    // Everything except the folder foo/bar.
    {"/*\n!/foo\n/foo/*\n!/foo/bar", "foo/bar/keep.txt", File, false},
    {"/*\n!/foo\n/foo/*\n!/foo/bar", "foo/other.txt", File, true},
    {"/*\n!/foo\n/foo/*\n!/foo/bar", "top.txt", File, true},
    // "*.html" with "!foo.html": taken back.
    {"*.html\n!foo.html", "foo.html", File, false},
    {"*.html\n!foo.html", "bar.html", File, true},
    // A file of an excluded folder cannot be taken back.
    {"build/\n!build/keep.txt", "build/keep.txt", File, true},
    // The last rule that matches decides.
    {"!*.log\n*.log", "a.log", File, true},
    // "#" starts a comment; "\#" and "\!" match those characters.
    {"# *.txt", "# *.txt", File, false},
    {"# comment\n*.txt", "a.txt", File, true},
    {"\\#notes", "#notes", File, true},
    {"\\!important", "!important", File, true},
    // Trailing blanks are dropped unless escaped.
    {"name.txt   ", "name.txt", File, true},
    {"trail\\ ", "trail ", File, true},
    {"trail\\ ", "trail", File, false},
    // Escaped wildcards are plain characters.
    {"a\\*b", "a*b", File, true},
    {"a\\*b", "axb", File, false},
    // "?" and classes: one character, never "/".
    {"file?.txt", "file1.txt", File, true},
    {"file?.txt", "file10.txt", File, false},
    {"x?y", "x/y", File, false},
    {"img[0-9].png", "img7.png", File, true},
    {"img[0-9].png", "imgA.png", File, false},
    {"img[!0-9].png", "imgA.png", File, true},
    {"[]x]", "]", File, true},
    {"[abc", "[abc", File, true}, // no closing "]": plain text
    // A name with its medium's rules, the defaults' kind.
    {".Trash-*/", ".Trash-1000", Folder, true},
    {".Trash-*/", ".Trash-1000", File, false},
    {"$RECYCLE.BIN/", "$RECYCLE.BIN", Folder, true},
    {"System Volume Information/", "System Volume Information", Folder, true},
    // Letter case matters by default.
    {"*.TMP", "a.tmp", File, false},
    {"Build/", "build", Folder, false},
    // Blank lines, lone "/" and "!" make no rule.
    {"\n   \n/\n!", "anything", File, false},
};

INSTANTIATE_TEST_SUITE_P(GitDocumentation, ExcludeRulesTable,
                         ::testing::ValuesIn(kGitDocumentation));

TEST(ExcludeRules, IgnoringCaseFoldsLettersOfEveryKindOfRule) {
    ExcludeRules rules({"*.TMP", "Build/", "/Docs/Old*", "img[A-C].png"}, true);
    EXPECT_TRUE(rules.excluded("x/a.tmp", false));
    EXPECT_TRUE(rules.excluded("BUILD", true));
    EXPECT_TRUE(rules.excluded("docs/oldstuff", false));
    EXPECT_TRUE(rules.excluded("imgb.png", false));
    EXPECT_FALSE(rules.excluded("imgd.png", false));
    rules.setIgnoreCase(false);
    EXPECT_FALSE(rules.excluded("x/a.tmp", false));
}

TEST(ExcludeRules, FolderAndNameGiveWhatTheWholePathGives) {
    const ExcludeRules rules({"/top/*.o", "cache/", "!keep.o"});
    EXPECT_TRUE(rules.excluded("top/", "a.o", false));
    EXPECT_FALSE(rules.excluded("top/sub/", "a.o", false));
    EXPECT_FALSE(rules.excluded("top/", "keep.o", false));
    EXPECT_TRUE(rules.excluded("deep/er/", "cache", true));
    EXPECT_EQ(rules.size(), 3);
}

TEST(ExcludeRules, NamesThatAreNotTextAreMatchedAsBytes) {
    const ExcludeRules rules({"*.bin", "caf?"});
    EXPECT_TRUE(rules.excluded(std::string_view("\xff\xfe.bin"), false));
    EXPECT_TRUE(rules.excluded(std::string_view("caf\xe9"), false));
}

TEST(ExcludeRules, NoRulesExcludeNothing) {
    const ExcludeRules rules;
    EXPECT_TRUE(rules.isEmpty());
    EXPECT_FALSE(rules.excluded("lost+found", true));
}

TEST(ExcludeRules, DefaultsPassOverTheSystemsOwnFolders) {
    const ExcludeRules rules(defaultExcludeRules());
    for (const char* folder :
         {"lost+found", ".Trash-1000", "$RECYCLE.BIN", "System Volume Information", "sub/.Trashes"})
        EXPECT_TRUE(rules.excluded(folder, true)) << folder;
    EXPECT_FALSE(rules.excluded("lost+found", false));
    EXPECT_FALSE(rules.excluded("Photos", true));
}

} // namespace
