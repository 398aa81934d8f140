// The profile-file reader and writer: other lines survive writes, lookups
// ignore letter case, values come back whole.
#include "foundation/NX_Ini.h"

#include "../support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using QuorvaneSDK::NX_Ini;

namespace {

// Writes the bytes to a new temporary folder and returns the path. It uses EXPECT because gtest's
// ASSERT macros only work in functions returning void.
QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = QuorvaneTest::makeTempFolder() + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Returns only the nine permission bits, for example 0600. It returns -1 if stat fails, so a
// comparison with a mode fails visibly.
int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return st.st_mode & 0777;
}

// Returns an empty array when the file cannot be opened.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

// A missing file, section or key all read as an empty but non-null string. The two-argument form
// with no key also reads empty.
TEST(NX_Ini, MissingFileSectionOrKeyReadsEmpty) {
    NX_Ini ini;
    const QString missing = QuorvaneTest::makeTempFolder() + "/none.ini";
    EXPECT_EQ(ini.ReadValue(missing, "SetUp", "DBPredefinito"), "");
    EXPECT_FALSE(ini.ReadValue(missing, "SetUp", "DBPredefinito").isNull());
    EXPECT_FALSE(QFileInfo::exists(missing)) << "reading must not create the file";

    const QString path = writeFile("a.ini", "[SetUp]\nA=1\n");
    EXPECT_EQ(ini.ReadValue(path, "Other", "A"), "");
    EXPECT_EQ(ini.ReadValue(path, "SetUp", "B"), "");
    EXPECT_EQ(ini.ReadValue(path, "SetUp"), "");
}

// Writing creates the missing "sub/dir" folders. A new file gets LF line ends, no byte order mark
// and no blank lines.
TEST(NX_Ini, WriteCreatesFileAndFolderAndReadsBack) {
    NX_Ini ini;
    const QString path = QuorvaneTest::makeTempFolder() + "/sub/dir/new.ini";
    ASSERT_TRUE(ini.WriteValue(path, "SetUp", "ModalitaDebug", "False"));
    EXPECT_EQ(ini.ReadValue(path, "SetUp", "ModalitaDebug"), "False");
    EXPECT_EQ(readFile(path), "[SetUp]\nModalitaDebug=False\n");
}

// Section and key match regardless of letter case, and a write replaces the existing line without
// respelling its key.
TEST(NX_Ini, LookupIgnoresCaseOfSectionAndKey) {
    NX_Ini ini;
    const QString path = writeFile("case.ini", "[SqlServer]\nDBSqlServerHost=db.local\n");
    EXPECT_EQ(ini.ReadValue(path, "sqlserver", "dbsqlserverhost"), "db.local");
    EXPECT_EQ(ini.ReadValue(path, "SQLSERVER", "DBSQLSERVERHOST"), "db.local");
    ASSERT_TRUE(ini.WriteValue(path, "SQLSERVER", "dbsqlserverHOST", "other"));
    // The key keeps the spelling the file already had; no second key appears.
    EXPECT_EQ(readFile(path), "[SqlServer]\nDBSqlServerHost=other\n");
}

// A new key goes after the section's last non-blank line, here "a line without equals", so the
// blank line that separates sections stays in place. An existing key is replaced in place. An
// unknown section is added at the end after one blank line. Comments and lines without "=" survive
// untouched.
TEST(NX_Ini, WriteKeepsCommentsOtherKeysAndOrder) {
    const QByteArray before = "; settings of the catalogue\n"
                              "[Remind]\n"
                              "# when the user was reminded\n"
                              "LastBackupWarning=2020-01-02\n"
                              "a line without equals\n"
                              "\n"
                              "[Preferences]\n"
                              "WordIndex=True\n"
                              "\n"
                              "[Zeta]\n"
                              "K=V\n";
    const QString path = writeFile("keep.ini", before);
    NX_Ini ini;
    ASSERT_TRUE(ini.WriteValue(path, "Remind", "CleanJunk", "2021-03-04"));
    ASSERT_TRUE(ini.WriteValue(path, "Preferences", "WordIndex", "False"));
    ASSERT_TRUE(ini.WriteValue(path, "NewSection", "X", "1"));
    EXPECT_EQ(readFile(path), "; settings of the catalogue\n"
                              "[Remind]\n"
                              "# when the user was reminded\n"
                              "LastBackupWarning=2020-01-02\n"
                              "a line without equals\n"
                              "CleanJunk=2021-03-04\n"
                              "\n"
                              "[Preferences]\n"
                              "WordIndex=False\n"
                              "\n"
                              "[Zeta]\n"
                              "K=V\n"
                              "\n"
                              "[NewSection]\n"
                              "X=1\n");
}

// The file's CRLF line ends are detected, and the added line uses CRLF too. The leading mark is
// read past and written back.
TEST(NX_Ini, CrLfFilesStayCrLfAndByteOrderMarkIsKept) {
    const QString path = writeFile("crlf.ini", "\xEF\xBB\xBF[S]\r\nA=1\r\n");
    NX_Ini ini;
    EXPECT_EQ(ini.ReadValue(path, "S", "A"), "1");
    ASSERT_TRUE(ini.WriteValue(path, "S", "B", "2"));
    EXPECT_EQ(readFile(path), "\xEF\xBB\xBF[S]\r\nA=1\r\nB=2\r\n");
}

// Only the file's own mark is taken off: a second one at the start is a
// character of the text, and a write keeps every byte around its change.
TEST(NX_Ini, OnlyTheFirstByteOrderMarkIsTheFiles) {
    // The second mark belongs to the comment line's text, so after a write the file is the old
    // bytes plus the appended key.
    const QByteArray twoMarks = "\xEF\xBB\xBF\xEF\xBB\xBF; note\n[S]\nA=1\n";
    const QString path = writeFile("marks.ini", twoMarks);
    NX_Ini ini;
    EXPECT_EQ(ini.ReadValue(path, "S", "A"), "1");
    ASSERT_TRUE(ini.WriteValue(path, "S", "B", "2"));
    EXPECT_EQ(readFile(path), twoMarks + "B=2\n");
}

// Values of more than 300 and 2000 characters must come back whole, not cut at any fixed length.
TEST(NX_Ini, LongValuesAreReadWhole) {
    NX_Ini ini;
    const QString path = QuorvaneTest::makeTempFolder() + "/long.ini";
    const QString longPath = "/media/" + QString(300, u'x') + "/Dati.sqlite";
    const QString hex = QString(2000, u'a') + "NX_EP//";
    ASSERT_TRUE(ini.WriteValue(path, "Access", "DBAccessHost", longPath));
    ASSERT_TRUE(ini.WriteValue(path, "Access", "DBAccessUserPassword", hex));
    EXPECT_EQ(ini.ReadValue(path, "Access", "DBAccessHost"), longPath);
    EXPECT_EQ(ini.ReadValue(path, "Access", "DBAccessUserPassword"), hex);
}

// Lookup uses the first matching key of the first matching section. A write changes only that
// line, and DeleteKey removes only that line. The repeated section is never consulted.
TEST(NX_Ini, DuplicateKeysAndSectionsUseTheFirst) {
    const QString path = writeFile("dup.ini", "[S]\nA=first\nA=second\n[S]\nA=third\nB=hidden\n");
    NX_Ini ini;
    EXPECT_EQ(ini.ReadValue(path, "S", "A"), "first");
    EXPECT_EQ(ini.ReadValue(path, "S", "B"), "") << "keys of a repeated section are not seen";
    ASSERT_TRUE(ini.WriteValue(path, "S", "A", "new"));
    EXPECT_EQ(readFile(path), "[S]\nA=new\nA=second\n[S]\nA=third\nB=hidden\n");
    ASSERT_TRUE(ini.DeleteKey(path, "S", "A"));
    EXPECT_EQ(readFile(path), "[S]\n[S]\nA=third\nB=hidden\n");
}

// Reading trims blanks around unquoted values, as ReadTrimsBlanksAroundUnquotedValues shows.
// Values with surrounding blanks, quotes or comment and section marks must therefore be written in
// a form the reader undoes. Only the round trip is checked here.
TEST(NX_Ini, ValuesRoundTripExactly) {
    // Each value must read back as written: equals signs, quotes, blanks
    // around it, non-ASCII letters and characters outside the BMP.
    const QStringList values = {
        "a=b=c",
        "  leading and trailing  ",
        "\"quoted\"",
        "say \"hi\" there",
        "",
        "Perché così? ÀÉÎ",
        "日本語",
        QString::fromUtf8("\xF0\x9F\x8E\xB5 music"),
        ";not a comment",
        "#nor this",
        "[not a section]",
        "\"",
    };
    NX_Ini ini;
    const QString path = QuorvaneTest::makeTempFolder() + "/values.ini";
    for (int i = 0; i < values.size(); ++i)
        ASSERT_TRUE(ini.WriteValue(path, "V", QString("k%1").arg(i), values[i])) << i;
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(ini.ReadValue(path, "V", QString("k%1").arg(i)), values[i]) << i;
}

TEST(NX_Ini, ReadTrimsBlanksAroundUnquotedValues) {
    const QString path = writeFile("blank.ini", "[S]\n  A  =   spaced value   \nB=\n");
    NX_Ini ini;
    EXPECT_EQ(ini.ReadValue(path, "S", "A"), "spaced value");
    EXPECT_EQ(ini.ReadValue(path, "S", "B"), "");
}

// The lone byte E0 is not valid UTF-8, so the whole file is expected to be read as Latin-1, giving
// "Città".
TEST(NX_Ini, FileThatIsNotUtf8IsReadAsLatin1) {
    const QString path = writeFile("latin1.ini", "[S]\nName=Citt\xE0\n");
    NX_Ini ini;
    EXPECT_EQ(ini.ReadValue(path, "S", "Name"), QString::fromUtf8("Città"));
}

// A newline in a value, "=" in a key, an empty key or section, or "]" in a section are all
// refused. The final check proves that a refused write leaves the file byte for byte as it was.
TEST(NX_Ini, RefusesWhatCannotBeWrittenOnOneLine) {
    NX_Ini ini;
    const QString path = QuorvaneTest::makeTempFolder() + "/refuse.ini";
    ASSERT_TRUE(ini.WriteValue(path, "S", "ok", "1"));
    const QByteArray before = readFile(path);
    EXPECT_FALSE(ini.WriteValue(path, "S", "A", "two\nlines"));
    EXPECT_FALSE(ini.WriteValue(path, "S", "a=b", "x"));
    EXPECT_FALSE(ini.WriteValue(path, "S", "", "x"));
    EXPECT_FALSE(ini.WriteValue(path, "", "A", "x"));
    EXPECT_FALSE(ini.WriteValue(path, "S]x", "A", "x"));
    EXPECT_EQ(readFile(path), before);
}

// The section may be given with its brackets, and the key matches regardless of case. Deleting an
// absent key still succeeds; an empty key fails and changes nothing.
TEST(NX_Ini, DeleteKeyStripsBracketsAndKeepsTheRest) {
    const QString path = writeFile("del.ini", "[SetUp]\nA=1\nB=2\n; note\n");
    NX_Ini ini;
    EXPECT_TRUE(ini.DeleteKey(path, "[SetUp]", "a"));
    EXPECT_EQ(readFile(path), "[SetUp]\nB=2\n; note\n");
    EXPECT_TRUE(ini.DeleteKey(path, "SetUp", "Missing"));
    EXPECT_FALSE(ini.DeleteKey(path, "SetUp", ""));
    EXPECT_EQ(readFile(path), "[SetUp]\nB=2\n; note\n");
}

TEST(NX_Ini, UnwritableFileFailsAndKeepsContent) {
    const QString folder = QuorvaneTest::makeTempFolder();
    // A folder where the file should be: nothing can be written there.
    const QString path = folder + "/blocked.ini";
    // A folder now stands at the file's path, so opening it as a file fails.
    ASSERT_TRUE(QDir().mkpath(path));
    NX_Ini ini;
    EXPECT_FALSE(ini.WriteValue(path, "S", "A", "1"));
    EXPECT_EQ(ini.ReadValue(path, "S", "A"), "");
}

// The file starts at 0644. WriteValuePrivate must narrow it to 0600, and a later ordinary write
// must not widen it again.
TEST(NX_Ini, PrivateWriteLeavesOwnerOnlyPermissions) {
    NX_Ini ini;
    const QString path = writeFile("secret.ini", "[S]\nA=1\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ASSERT_TRUE(ini.WriteValuePrivate(path, "S", "B", "2"));
    EXPECT_EQ(modeOf(path), 0600);
    // An ordinary write keeps what the file has.
    ASSERT_TRUE(ini.WriteValue(path, "S", "C", "3"));
    EXPECT_EQ(modeOf(path), 0600);

    // A new private file is never readable by others, not even for a moment
    // after its creation.
    const QString fresh = QuorvaneTest::makeTempFolder() + "/fresh.ini";
    ASSERT_TRUE(ini.WriteValuePrivate(fresh, "S", "A", "1"));
    EXPECT_EQ(modeOf(fresh), 0600);
}
