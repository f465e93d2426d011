/*
 * These tests load language files with LoadLanguageFile and look at what reaches the interface
 * texts, the music names, the registered handlers and the message sink. Some files are written
 * into a temporary folder, and the last test loads the shipped English one. A load of the main
 * texts sets the music names first and then calls the handlers of the requested groups. The texts,
 * names, handler list and sink pointer outlive a test, so the fixture resets them on both sides of
 * each one.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "base/messages.h"
#include "base/texts.h"
#include "core/language/language_file.h"
#include "core/language/language_loader.h"
#include "music/catalog.h"
#include "music/chord_types.h"
#include "music/names.h"
#include "temp_folder.h"

namespace vl {
namespace {

using vltest::TempFolder;

class Loader : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearInterfaceTexts();
        ResetMusicNames();
        SetMessageSink(&sink);
    }
    void TearDown() override {
        // The handlers hold references to locals of the test body, which has already returned, so
        // no later load may reach them. An id the test has unregistered itself is passed a second
        // time here.
        for (int id : ids)
            UnregisterComposedTexts(id);
        // The sink dies with the fixture, so the global pointer to it must go first.
        SetMessageSink(nullptr);
        ClearInterfaceTexts();
        ResetMusicNames();
    }
    // Tests register through this helper so that TearDown knows every id to remove.
    int Register(int groups, ComposedTextsHandler h) {
        ids.push_back(RegisterComposedTexts(groups, std::move(h)));
        return ids.back();
    }

    RecordingMessageSink sink;
    std::vector<int> ids;
    TempFolder folder;
};

TEST_F(Loader, AMissingFileIsReportedAndChangesNothing) {
    // The message takes its caption from text 5005 and its first line from 5010, followed by a
    // blank line and the path.
    SetInterfaceText(5005, "Sprachdatei");
    SetInterfaceText(5010, "Die Sprachdatei fehlt.");
    SetInterfaceText(100, "kept");
    int calls = 0;
    Register(kAllTextGroups, [&](int) { ++calls; });
    auto missing = folder.path() / "Klingon.lan";
    EXPECT_FALSE(LoadLanguageFile(missing));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].caption, "Sprachdatei");
    EXPECT_EQ(sink.entries[0].text, "Die Sprachdatei fehlt.\r\n\r\n" + missing.string());
    EXPECT_EQ(sink.entries[0].icon, MsgIcon::Error);
    EXPECT_EQ(InterfaceText(100), "kept");
    EXPECT_EQ(calls, 0);
}

// SetUp has emptied the text table, so caption and message must come from wording that needs no
// loaded file.
TEST_F(Loader, AMissingFileAtTheFirstLoadStillSaysWhatHappened) {
    EXPECT_FALSE(LoadLanguageFile(folder.path() / "none.lan"));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_FALSE(sink.entries[0].caption.empty());
    EXPECT_NE(sink.entries[0].text.find("could not be read"), std::string::npos);
}

// The literal for text 100 is split after \xDF because a hex escape would take the following "e"
// as another digit.
TEST_F(Loader, TextsGoToTheTableAndTheMusicNamesAndHandlersRunByGroup) {
    // A language that calls B flat "B" and B natural "H", written in its own code page.
    auto file = folder.Write("Deutsch.lan",
                             "3416=B\r\n3406=H\r\n3010=Dominantsept\r\n100=Gr\xFC\xDF"
                             "e\r\n"
                             "6099=last\r\n6100=never\r\n");
    std::vector<int> seen;
    Register(kMainTexts, [&](int g) {
        // The music names are already there when the composed texts are made.
        EXPECT_EQ(LetterName(71, 0), "H");
        seen.push_back(g);
    });
    // The offsets 100 and 1000 show in one list which handler ran and with which argument.
    Register(kSettingsTexts, [&](int g) { seen.push_back(100 + g); });
    int wizard = Register(kMicWizardTexts, [&](int g) { seen.push_back(1000 + g); });

    ASSERT_TRUE(LoadLanguageFile(file, kMainTexts));
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(InterfaceText(100), "Gr\u00FC\u00DFe");
    EXPECT_EQ(InterfaceText(6099), "last");
    EXPECT_EQ(LetterName(70, 1), "B");
    EXPECT_EQ(ChordLabel({67, 0, 6, 0}), "V Dominantsept");
    // Only the main handler ran, and it was given 1, the requested group.
    EXPECT_EQ(seen, (std::vector<int>{1}));

    // A pass of the settings dialog's texts leaves the music names alone.
    ResetMusicNames();
    seen.clear();
    // The names were reset just before, so a "B" left from the first load cannot hide the result:
    // the file still says 3416=B, yet "Bb" stays.
    ASSERT_TRUE(LoadLanguageFile(file, kSettingsTexts));
    EXPECT_EQ(LetterName(70, 1), "Bb");
    EXPECT_EQ(seen, (std::vector<int>{102}));

    seen.clear();
    UnregisterComposedTexts(wizard);
    ASSERT_TRUE(LoadLanguageFile(file, kAllTextGroups));
    // A handler receives the whole requested mask, not its own group: 255 for the main one, 100 +
    // 255 = 355 for settings, in order of registration. The wizard's is gone.
    EXPECT_EQ(seen, (std::vector<int>{255, 355}));
}

TEST_F(Loader, AFailingHandlerIsReportedAndTheOthersStillRun) {
    auto file = folder.Write("English.lan", "1=one\n");
    bool later = false;
    // The throwing handler is registered first, so the second runs only if the load catches the
    // exception and goes on.
    Register(kMainTexts, [](int) { throw std::runtime_error("no such menu"); });
    Register(kMainTexts, [&](int) { later = true; });
    EXPECT_TRUE(LoadLanguageFile(file));
    EXPECT_TRUE(later);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "Error loading language file\r\n\r\nno such menu");
}

// The shipped English file: every line is an entry; it names chords and intervals as
// musicians read them, gives short forms for the answer buttons, and keeps the chord symbols
// as suffixes. The scale names are the built-in ones.
TEST_F(Loader, TheEnglishFileGivesTheNamesMusiciansRead) {
    const auto english = std::filesystem::path(VL_SOURCE_DIR) / "Language" / "English.lan";
    auto contents = ReadLanguageFile(english);
    EXPECT_TRUE(contents.ignored.empty());
    EXPECT_FALSE(contents.utf8);
    ASSERT_TRUE(LoadLanguageFile(english));
    EXPECT_TRUE(sink.entries.empty());

    // The names are filled into a copy, leaving the built-in catalog to compare with.
    tChordData filled = BuiltInCatalog();
    FillCatalogNames(filled);
    for (int e = 1; e <= BuiltInEntries(CatalogSection::Scales); ++e) {
        EXPECT_EQ(filled.Name(CatalogSection::Scales, e),
                  BuiltInCatalog().Name(CatalogSection::Scales, e))
            << e;
    }
    struct Name {
        CatalogSection section;
        int entry;
        const char* name;
        const char* shortName;
    };
    // Interval entries are semitones plus one: entry 4 is three semitones, a minor third, and
    // entry 13 is the octave. An empty short name means that the file gives none.
    const Name names[] = {
        {CatalogSection::Intervals, 1, "unison", "unison"},
        {CatalogSection::Intervals, 4, "minor third", "min 3rd"},
        {CatalogSection::Intervals, 7, "tritone", "tritone"},
        {CatalogSection::Intervals, 8, "perfect fifth", "perf 5th"},
        {CatalogSection::Intervals, 13, "octave", "octave"},
        {CatalogSection::Intervals, 25, "two octaves", "2 octaves"},
        {CatalogSection::Intervals, 37, "three octaves", "3 octaves"},
        {CatalogSection::Chords, 1, "major", ""},
        {CatalogSection::Chords, 3, "diminished", "dim"},
        {CatalogSection::Chords, 7, "dominant 7th", "7"},
        {CatalogSection::Chords, 13, "half-diminished 7th", "mi7(b5)"},
        {CatalogSection::Inversions, 8, "diminished (first inversion)", ""},
    };
    for (const Name& n : names) {
        EXPECT_EQ(filled.Name(n.section, n.entry), n.name);
        EXPECT_EQ(CatalogShortName(n.section, n.entry), n.shortName) << n.name;
    }
    // No built-in chord or interval is left with a bare number, and each has a short form
    // (but major and minor, which are short already).
    for (CatalogSection s : {CatalogSection::Chords, CatalogSection::Intervals}) {
        for (int e = 1; e <= BuiltInEntries(s); ++e) {
            const std::string name = filled.Name(s, e);
            // A name made only of digits and hyphens finds no other character and fails, as does
            // an empty one; "dominant 7th" passes at its "d".
            EXPECT_NE(name.find_first_not_of("0123456789-"), std::string::npos) << name;
            if (s == CatalogSection::Chords && e <= 2) continue;
            EXPECT_FALSE(CatalogShortName(s, e).empty()) << name;
        }
    }
    EXPECT_EQ(IntervalItemName(filled, 4), "minor third up");
    // Suffixes are indexed from zero, catalog entries from one: chord entry 7 has suffix 6, "7".
    const char* suffixes[kChordSuffixCount] = {
        "",     "mi",    "dim",     "aug",   "sus2",  "sus4", "7",   "mi7",   "maj7", "mi(maj7)",
        "dim7", "7(b5)", "mi7(b5)", "7(#5)", "7sus4", "6",    "mi6", "7(b9)", "7(#9)"};
    for (int i = 0; i < kChordSuffixCount; ++i)
        EXPECT_EQ(ChordSuffixes[i], suffixes[i]) << i;
    // The index is the semitone above C; of the black keys only 10, "Bb", has a name, the others a
    // space.
    const char* notes[12] = {"C", " ", "D", " ", "E", "F", " ", "G", " ", "A", "Bb", "B"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(NoteNames[i], notes[i]) << i;
    // Ten semitones above do is the lowered seventh, "te"; six is the raised fourth, "fi".
    EXPECT_EQ(SolfegeFlat[10], "te");
    EXPECT_EQ(SolfegeSharp[6], "fi");
    EXPECT_EQ(WholeToneSizes[2], "1\u00BD");
    EXPECT_EQ(InterfaceText(3194), "%s above");
    EXPECT_EQ(InterfaceText(5010), "The language file could not be read.");
}

}  // namespace
}  // namespace vl
