/*
 * Builds audio index data byte by byte and checks how it is read, then how a stored range becomes
 * a playback window. The data is a magic and a version, followed by records of a length byte, a
 * name, a start and a length. A wrong header gives an empty index, and a record that runs past the
 * end is dropped while those before it stay. Ranges are kept as stored when read, and only
 * PassageWindow refuses those that cannot be played.
 */
#include "reading/Audio/Core/AudioTypes.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace orinthe {
namespace {

// Writes the lowest byte first, so 12 becomes 0C 00 00 00. The cast to unsigned makes the shift
// well defined for negative values: -5 becomes FB FF FF FF.
std::string Int32(int32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return out;
}

// The defaults are the header the index accepts, and a test changes one of them to get a header it
// must refuse.
std::string Header(const std::string& magic = "ORAUDIO", int32_t version = 4) {
    return magic + Int32(version);
}

// The length is a single byte, so a name can have at most 255 bytes here.
std::string Record(const std::string& name, int32_t start, int32_t length) {
    return std::string(1, static_cast<char>(name.size())) + name + Int32(start) + Int32(length);
}

// The truncated record "b" has 10 bytes in full and is cut to 7, inside its length field. The byte
// FF promises a name of 255 bytes where only two follow. Both must end the reading without losing
// "a".
TEST(AudioIndex, ReadsRecordsByNameWithoutCaseAndTheFirstOfANameWins) {
    struct Case {
        const char* what;
        std::string data;
        std::vector<std::pair<std::string, TAudioRange>> found;
        int32_t count;
    } cases[] = {
        {"two passages",
         Header() + Record("John3", 12, 3500) + Record("Ps23", 0, 900),
         {{"john3", {12, 3500}}, {"PS23", {0, 900}}},
         2},
        {"a name again in another case",
         Header() + Record("John3", 12, 3500) + Record("JOHN3", 40, 100),
         {{"John3", {12, 3500}}},
         1},
        {"Windows-1252 names",
         Header() + Record("\xC9sa\xEF"
                           "e",
                           5, 10),
         {{"\xC3\xA9sa\xC3\xAF"
           "e",
           {5, 10}},
          {"\xC3\x89SA\xC3\x8F"
           "E",
           {5, 10}}},
         1},
        {"a truncated last record",
         Header() + Record("a", 1, 2) + Record("b", 3, 4).substr(0, 7),
         {{"a", {1, 2}}, {"b", {}}},
         1},
        {"a length byte past the end",
         Header() + Record("a", 1, 2) +
             "\xFF"
             "ab",
         {{"a", {1, 2}}},
         1},
        {"negative and zero lengths are read as stored",
         Header() + Record("neg", 3, -5) + Record("zero", 3, 0) + Record("early", -1, 100),
         {{"neg", {3, -5}}, {"zero", {3, 0}}, {"early", {-1, 100}}},
         3},
        {"another magic", Header("ORVIDEO") + Record("a", 1, 2), {{"a", {}}}, 0},
        {"another version", Header("ORAUDIO", 3) + Record("a", 1, 2), {{"a", {}}}, 0},
        {"only a header", Header(), {}, 0},
        {"shorter than a header", "ORAUD", {}, 0},
        {"empty", "", {}, 0},
    };
    for (const Case& c : cases) {
        TAudioIndex index("x.aidx");
        index.LoadFrom(c.data);
        EXPECT_EQ(index.Count(), c.count) << c.what;
        for (const auto& [name, range] : c.found) {
            // Names are stored in Windows-1252 but looked up in UTF-8. The accented name is found
            // in both cases, so case folding has to reach beyond ASCII.
            const int32_t at = index.IndexOf(name);
            // An empty range in the table means that the name must not be found.
            if (range == TAudioRange{}) {
                EXPECT_EQ(at, -1) << c.what << ": " << name;
            } else {
                // A missing name gives -1, which must not go on to GetRange, so the test stops
                // here.
                ASSERT_GE(at, 0) << c.what << ": " << name;
                EXPECT_EQ(index.GetRange(at), range) << c.what << ": " << name;
            }
        }
    }
}

// Load does not throw for a missing file. The index simply stays empty.
TEST(AudioIndex, LoadsItsFileAndAMissingFileGivesNothing) {
    test::TTempDir dir;
    const std::string file = dir.Write("book.aidx", Header() + Record("Hear", 12, 3500));
    TAudioIndex index(file);
    index.Load();
    ASSERT_EQ(index.Count(), 1);
    EXPECT_EQ(index.Name(0), "Hear");
    TAudioIndex missing(dir.Folder() + "none.aidx");
    missing.Load();
    EXPECT_EQ(missing.Count(), 0);
}

// Starts are in seconds, lengths in milliseconds. {12, 3500} begins at 12 * 1000 = 12000 and ends
// at 12000 + 3500 + 200 = 15700; the third value is four times the length. A start of 3'000'000
// gives 3'000'000'000 ms, which needs 64 bits.
TEST(AudioIndex, APassagePlaysFromItsStartToItsLengthAnd200MsMore) {
    EXPECT_EQ(PassageWindow({12, 3500}), (TAudioWindow{12000, 15700, 14000}));
    // A start past 214 s does not overflow.
    EXPECT_EQ(PassageWindow({3'000'000, 1000}),
              (TAudioWindow{3'000'000'000LL, 3'000'001'200LL, 4000}));
    // A damaged index: nothing to play.
    EXPECT_EQ(PassageWindow({12, 0}), std::nullopt);
    EXPECT_EQ(PassageWindow({12, -5}), std::nullopt);
    EXPECT_EQ(PassageWindow({-1, 3500}), std::nullopt);
}

// Only a dot after the last slash begins an extension. "/lib.d/kjv" therefore has none, and ".mp3"
// is appended instead of replacing ".d/kjv".
TEST(AudioIndex, TheRecordingAndIndexAreTheBookFileWithAnotherExtension) {
    EXPECT_EQ(ChangeExtension("/lib/kjv.mbp", ".mp3"), "/lib/kjv.mp3");
    EXPECT_EQ(ChangeExtension("/lib/kjv.mp3", kAudioIndexExtension), "/lib/kjv.aidx");
    EXPECT_EQ(ChangeExtension("/lib.d/kjv", ".mp3"), "/lib.d/kjv.mp3");
    const std::string text = AudioFailureText("loading /a.mp3", "Could not open");
    EXPECT_NE(text.find("Internal failure point: loading /a.mp3"), std::string::npos);
    EXPECT_NE(text.find("Failure text: Could not open"), std::string::npos);
    EXPECT_EQ(text.find("DirectX"), std::string::npos);
}

}  // namespace
}  // namespace orinthe
