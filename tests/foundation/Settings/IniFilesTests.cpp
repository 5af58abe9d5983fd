/*
 * Exercises ini text in memory and ini documents on disk. The first tests hand text to a TIniFile,
 * read or change values, and compare the text it gives back, since lines nobody changed must
 * survive as they were. The later ones open files through TIniDocument, which shares one document
 * among all who have the same file open. A document writes on Save when it has changes, or when
 * asked to create a missing file, and refuses to save changes over a file it could not read.
 */
#include "foundation/Settings/IniFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace orinthe {
namespace {

using test::TTempDir;

TEST(IniFile, RewritesUntouchedTextAsItWas) {
    // Holds what a parse and rebuild could lose: a comment, blanks around a key, a final backslash
    // that must not join two lines, a line without "=", an empty section and a section name used
    // twice.
    const std::string text =
        "; written by hand\n"
        "[General]\n"
        "  Name = First \n"
        "Path=C:\\Morva\\Library\\\n"
        "not a key line\n"
        "\n"
        "[Empty]\n"
        "[general]\n"
        "Name=Second\n";
    TIniFile ini(text);
    EXPECT_EQ(ini.Text(), text);
}

TEST(IniFile, NamesCompareWithoutCaseAndFirstKeyWins) {
    TIniFile ini(
        "[Servers]\nhost=a\nHOST=b\n"
        "[servers]\nhost=c\nport=81\n");
    // host stands three times, as a, b and c; the first in file order is read.
    EXPECT_EQ(ini.ReadValue("SERVERS", "Host"), "a");
    // port stands only under the second header, so sections whose names differ in case are read as
    // one.
    EXPECT_EQ(ini.ReadValue("servers", "PORT"), "81");
    EXPECT_EQ(ini.ReadValue("servers", "missing"), std::nullopt);
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"Servers"}));
    auto values = ini.SectionValues("servers");
    // Duplicates are listed as well: host=a, HOST=b, host=c and port=81.
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[1], (std::pair<std::string, std::string>{"HOST", "b"}));
    EXPECT_EQ(values[2].second, "c");
}

TEST(IniFile, ValueIsEverythingAfterTheFirstEquals) {
    TIniFile ini("[S]\n key = a=b \nempty=\n");
    EXPECT_EQ(ini.ReadValue("S", "key"), "a=b");
    // A key with nothing after "=" gives an empty string, not nullopt, so callers can tell it from
    // a missing key.
    EXPECT_EQ(ini.ReadValue("S", "empty"), "");
}

// Files people edit by hand: blanks around "=" and comments after a section header.
TEST(IniFile, HandEditedLinesReadAsIniReadersReadThem) {
    TIniFile ini(
        "[Options] ; edited by hand\n"
        "UpdateInterval = 4 \n"
        "\tName\t=\tvalue with inner blanks\t\n"
        "[Other]# another comment\n"
        "Key=x\n"
        "[Not a header] trailing text\n"
        "After=y\n");
    EXPECT_EQ(ini.ReadValue("Options", "UpdateInterval"), "4");
    EXPECT_EQ(ini.ReadValue("Options", "Name"), "value with inner blanks");
    EXPECT_EQ(ini.ReadValue("Other", "Key"), "x");
    EXPECT_EQ(ini.ReadValue("Options", "Key"), std::nullopt);
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"Options", "Other"}));
    // Text after "]" that starts no comment keeps the line from being a header, so After still
    // belongs to Other.
    EXPECT_EQ(ini.ReadValue("Other", "After"), "y");
    // Unchanged lines are written back as they were.
    EXPECT_EQ(TIniFile(ini.Text()).Text(), ini.Text());
}

TEST(IniFile, WriteChangesTheFirstKeyInPlaceAndKeepsItsSpelling) {
    TIniFile ini("[S]\nOne=1\nTwo=2\ntwo=again\n; note\n\n[T]\nx=1\n");
    // Reading takes the first match, so changing Two=2 is enough; two=again stays.
    EXPECT_TRUE(ini.WriteValue("s", "TWO", "22"));
    // False means that the stored value was already the same and nothing changed.
    EXPECT_FALSE(ini.WriteValue("S", "One", "1"));
    // A new key goes after the last line of the section that is not blank, here the note, so the
    // blank line before [T] stays where it was.
    EXPECT_TRUE(ini.WriteValue("S", "Three", "3"));
    EXPECT_EQ(ini.Text(), "[S]\nOne=1\nTwo=22\ntwo=again\n; note\nThree=3\n\n[T]\nx=1\n");
}

TEST(IniFile, NewSectionsGoToTheEndAfterABlankLine) {
    TIniFile ini("[A]\na=1\n");
    ini.WriteValue("B", "b", "2");
    ini.WriteValue("C", "c", "3");
    EXPECT_EQ(ini.Text(), "[A]\na=1\n\n[B]\nb=2\n\n[C]\nc=3\n");
    // Without any text before it, a new section gets no blank line in front.
    TIniFile fresh;
    fresh.WriteValue("Only", "k", "v");
    EXPECT_EQ(fresh.Text(), "[Only]\nk=v\n");
}

TEST(IniFile, EraseClearAndDelete) {
    TIniFile ini("[A]\na=1\n[B]\n; kept\nb=2\nb=3\n[a]\nx=9\n");
    // Removes b=2 and b=3 together; if only the first went, the second would become the value that
    // is read.
    EXPECT_TRUE(ini.DeleteKey("B", "b"));
    EXPECT_EQ(ini.ReadValue("B", "b"), std::nullopt);
    // Takes [A] and the later [a] with it, as both are the same section.
    EXPECT_TRUE(ini.EraseSection("A"));
    EXPECT_FALSE(ini.SectionExists("a"));
    EXPECT_FALSE(ini.EraseSection("A"));
    ini.WriteValue("C", "c", "1");
    EXPECT_TRUE(ini.ClearSection("C"));
    EXPECT_TRUE(ini.SectionExists("C"));
    // The comment in [B] outlives its keys, and ClearSection leaves the header of C.
    EXPECT_EQ(ini.Text(), "[B]\n; kept\n\n[C]\n");
}

TEST(IniFile, KeepsCrLfEndingsAndTheByteOrderMark) {
    TIniFile ini("\xEF\xBB\xBF[A]\r\na=1\r\n");
    // The byte order mark stands before the bracket and must not hide the header.
    EXPECT_EQ(ini.ReadValue("A", "a"), "1");
    ini.WriteValue("A", "b", "2");
    EXPECT_EQ(ini.Text(), "\xEF\xBB\xBF[A]\r\na=1\r\nb=2\r\n");
    // Each line keeps its own ending, a stray CR included.
    TIniFile mixed("[A]\r\na=1\nb=x\r\r\n\r\n");
    // The value line ends in CR CR LF: the last CR belongs to the line ending, the first one to
    // the value.
    EXPECT_EQ(mixed.ReadValue("A", "b"), "x\r");
    EXPECT_EQ(TIniFile(mixed.Text()).Text(), "[A]\r\na=1\nb=x\r\r\n\r\n");
}

TEST(IniFile, TruncatedLastLineIsReadAndKept) {
    TIniFile ini("[A]\na=1\nb=tru");
    EXPECT_EQ(ini.ReadValue("A", "b"), "tru");
    // The last line had no ending and gets one here, so this text differs from the input by one
    // newline.
    EXPECT_EQ(ini.Text(), "[A]\na=1\nb=tru\n");
}

TEST(IniFile, ValuesThatCouldBreakTheFileRoundTripAndAddNothing) {
    struct Case {
        std::string Value;
        // Whether the value must be stored in another form than it was given.
        bool Escaped;
    };
    // Values need escaping when reading them back plainly would change them: line breaks end the
    // line, outer blanks are trimmed, a NUL makes a file count as damaged, and the @Escaped:
    // prefix itself would be decoded. The NUL case passes its length, 8, because a plain C string
    // would stop after "nul".
    const Case cases[] = {
        {"C:\\Morva\\Library\\", false},
        {"plain text with = and ; and [x]", false},
        {"two\nlines", true},
        {"line\r\n[Injected]\r\nkey=evil", true},
        {std::string("nul\0byte", 8), true},
        {"@Escaped:looks escaped \\n", true},
        {"ends with backslash\n\\", true},
        {" padded value ", true},
        {"\ttabbed\t", true},
        {"trailing blank ", true},
        {"inner blanks stay", false},
        {"", false},
    };
    for (const Case& c : cases) {
        TIniFile ini;
        ini.WriteValue("S", "k", c.Value);
        TIniFile reread(ini.Text());
        EXPECT_EQ(reread.ReadValue("S", "k"), c.Value) << c.Value;
        // A line break written as it is would show up here as a second section, or below as a
        // second key.
        EXPECT_EQ(reread.SectionNames(), (std::vector<std::string>{"S"})) << c.Value;
        EXPECT_EQ(reread.SectionValues("S").size(), 1u) << c.Value;
        // Both sides are booleans: the file holds the plain value exactly when no escaping is
        // expected.
        EXPECT_EQ(ini.Text() == "[S]\nk=" + c.Value + "\n", !c.Escaped) << c.Value;
    }
}

TEST(IniFile, UnknownEscapesInAStoredValueAreKept) {
    // Neither \q nor a lone backslash at the end is an escape, so both stay as written.
    EXPECT_EQ(TIniFile::DecodeValue("@Escaped:a\\qb\\"), "a\\qb\\");
}

TEST(IniFile, NamesTheFileCannotHoldAreRefused) {
    // Read back, these would be split at the first "=", cut at the line break, trimmed, or taken
    // for a header or a comment.
    for (const std::string key : {"", "a=b", "a\nb", " lead", "trail ", "[x]", ";x"}) {
        TIniFile ini;
        EXPECT_THROW(ini.WriteValue("S", key, "v"), EIniFileError) << key;
    }
    for (const std::string section : {"", "a\nb", " s"}) {
        TIniFile ini;
        EXPECT_THROW(ini.WriteValue(section, "k", "v"), EIniFileError) << section;
    }
    // Dotted keys have to stay valid: rectangles are stored under names such as Window.Left.
    EXPECT_TRUE(TIniFile::IsValidKey("Main.Left"));
    EXPECT_TRUE(TIniFile::IsValidSectionName("a]b"));
}

// ---- documents on disk ----

TEST(IniDocument, MissingFileIsCreatedOnlyWhenAsked) {
    TTempDir dir;
    std::string file = dir.Folder() + "sub/folder/settings.ini";
    {
        auto doc = TIniDocument::Open(file);
        EXPECT_EQ(doc->State(), TIniFileState::Missing);
        // Nothing has changed, so a plain Save leaves the missing file missing; passing true
        // creates it, folders included.
        doc->Save();
        EXPECT_FALSE(std::filesystem::exists(file));
        doc->Save(true);
    }
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(dir.Read("sub/folder/settings.ini"), "");
}

TEST(IniDocument, TwoOpensOfOneFileShareTheDocument) {
    TTempDir dir;
    std::string file = dir.Write("a.ini", "[S]\nk=1\n");
    auto first = TIniDocument::Open(file);
    // The path is spelled differently on purpose: sharing must go by the file, not by the text of
    // its name.
    auto second = TIniDocument::Open(dir.Folder() + "./a.ini");
    EXPECT_EQ(first.get(), second.get());
    first->WriteValue("S", "x", "from first");
    second->WriteValue("S", "y", "from second");
    // One Save by either holder writes the changes of both.
    second->Save();
    first.reset();
    second.reset();
    EXPECT_EQ(dir.Read("a.ini"), "[S]\nk=1\nx=from first\ny=from second\n");
    // Once all are gone the next open reads the disk again.
    dir.Write("a.ini", "[S]\nk=2\n");
    EXPECT_EQ(TIniDocument::Open(file)->ReadValue("S", "k"), "2");
}

TEST(IniDocument, UnchangedDocumentIsNotWritten) {
    TTempDir dir;
    std::string file = dir.Write("a.ini", "[S]\nk=1\n");
    auto doc = TIniDocument::Open(file);
    doc->WriteValue("S", "k", "1");
    EXPECT_FALSE(doc->Modified());
    // Changes the file behind the open document, so a needless write would show as lost text.
    dir.Write("a.ini", "[S]\nk=changed elsewhere\n");
    doc->Save(true);
    EXPECT_EQ(dir.Read("a.ini"), "[S]\nk=changed elsewhere\n");
}

TEST(IniDocument, DamagedFilesReadAsEmptyAndStayOnDisk) {
    struct Case {
        const char* Name;
        std::string Content;
    };
    const Case cases[] = {
        {"binary", std::string("[S]\nk=1\n\0\x01\x02\xff", 12)},
        {"all zeros", std::string(4096, '\0')},
    };
    for (const Case& c : cases) {
        TTempDir dir;
        std::string file = dir.Write("damaged.ini", c.Content);
        {
            auto doc = TIniDocument::Open(file);
            EXPECT_TRUE(doc->Failed()) << c.Name;
            EXPECT_FALSE(doc->Error().empty()) << c.Name;
            // The binary case has a readable k=1 before its first NUL, and even that is not used.
            EXPECT_EQ(doc->ReadValue("S", "k"), std::nullopt) << c.Name;
            // A failed document still takes changes in memory; it is saving them that raises.
            doc->WriteValue("S", "k", "2");
            EXPECT_EQ(doc->ReadValue("S", "k"), "2") << c.Name;
            EXPECT_THROW(doc->Save(true), EIniFileError) << c.Name;
        }
        // The document has been released by now, so this also shows that release writes nothing
        // over the file.
        EXPECT_EQ(dir.Read("damaged.ini"), c.Content) << c.Name;
    }
}

TEST(IniDocument, AFolderInPlaceOfTheFileFails) {
    TTempDir dir;
    std::filesystem::create_directories(dir.Path() / "x.ini");
    auto doc = TIniDocument::Open(dir.Folder() + "x.ini");
    EXPECT_TRUE(doc->Failed());
    EXPECT_NO_THROW(doc->Save(true));  // nothing changed: nothing to say
}

TEST(IniDocument, UnreadableFileFailsAndIsNotOverwritten) {
    // Permission bits do not stop root from reading, so the open would succeed.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TTempDir dir;
    std::string file = dir.Write("locked.ini", "[S]\nk=1\n");
    ::chmod(file.c_str(), 0200);
    {
        auto doc = TIniDocument::Open(file);
        EXPECT_TRUE(doc->Failed());
        doc->WriteValue("S", "k", "2");
        // Mode 0200 still lets the owner write, so the refusal comes from the failed load and not
        // from the system.
        EXPECT_THROW(doc->Save(), EIniFileError);
    }
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(dir.Read("locked.ini"), "[S]\nk=1\n");
}

TEST(IniDocument, WriteFailureRaisesAndKeepsTheChanges) {
    TTempDir dir;
    std::string file = dir.Write("blocked/a.ini", "[S]\nk=1\n");
    auto doc = TIniDocument::Open(file);
    doc->WriteValue("S", "k", "2");
    // The document loaded well; a file in place of its folder now makes the write itself fail.
    std::filesystem::remove_all(dir.Path() / "blocked");
    dir.Write("blocked", "a file where the folder was");
    EXPECT_THROW(doc->Save(), EIniFileError);
    // Still marked as changed, so the values are not taken for saved.
    EXPECT_TRUE(doc->Modified());
}

}  // namespace
}  // namespace orinthe
