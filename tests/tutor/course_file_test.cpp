// Course files: the compiled examples, the stored layout, both versions, damaged files.
#include <gtest/gtest.h>

#include "music/catalog.h"
#include "setup/catalog_v4.h"
#include "setup/setup_convert.h"
#include "setup/setup_record.h"
#include "tutor_fixture.h"

namespace vl {
namespace {

using vltest::Example;

// Follows a course from its source text to stored bytes and back: CompileCourse() reads the text,
// Bytes() lays out the file, and ParseCourseFile() or LoadCourseFile() reads it again. The tests
// start from example courses, from short sources written in place or, for version 4, from a file
// put together byte by byte. Lessons sit in lessons[exercise - 1], and SetupOfLesson() turns a
// lesson's section back into a setup so that its settings can be read by name. Damage is done to
// copies of valid bytes at the offsets that TheStoredLayout checks.
TEST(CourseCompiler, TheFirstStepsExampleBecomesItsLessons) {
    CompiledCourse c = Example("first_steps.course");
    EXPECT_EQ(c.header.title, "First steps");
    EXPECT_EQ(c.header.description,
              "Three lessons of chords, two of intervals,\r\none of interval comparison and one of "
              "rhythm.");
    // Each entry counts the lessons before its exercise, so differences give the lesson counts:
    // exercise 1 has 3 - 0 = 3, exercise 2 has 5 - 3 = 2 and exercise 5 has 8 - 7 = 1. Entries
    // after the last used exercise repeat the total, 8.
    EXPECT_EQ(c.header.table,
              (LessonIndexTable{0, 3, 5, 6, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8}));
    const TTutorItemV5& first = c.lessons[0][0];
    EXPECT_EQ(first.title, "Major and minor");
    EXPECT_EQ(first.exercise, 1);
    EXPECT_EQ(first.weight, 20);
    EXPECT_EQ(first.passPercent, 80);
    EXPECT_EQ(first.fallbackPercent, 50);
    EXPECT_EQ(first.questions, 10);
    EXPECT_EQ(first.text,
              "Listen to the chord and tell whether it is major or minor.\r\nMore at "
              "https://example.org/triads");
    // The section is exercise 1's part of the default setup with exactly items 1 and 2 asked.
    tExSetupV5 expected = DefaultSetup();
    // Sets items 1 and 2 and clears 3 to 120, so the comparison does not depend on which items the
    // default setup asks.
    for (int i = 1; i <= 120; ++i)
        expected.ToneEx(1).SetItem(i, i <= 2);
    auto part = expected.ExercisePart(1);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), first.section.begin()));
    // Item i is byte i - 1 of the section: the third chord lesson asks item 4 and not item 5.
    EXPECT_EQ(c.lessons[0][2].section[3], 1);
    EXPECT_EQ(c.lessons[0][2].section[4], 0);
    // The rhythm lesson keeps the default rhythm part.
    auto rhythm = DefaultSetup().ExercisePart(5);
    EXPECT_TRUE(std::equal(rhythm.begin(), rhythm.end(), c.lessons[4][0].section.begin()));
}

TEST(CourseCompiler, MistakesNameTheirLine) {
    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {"title: T\n[lesson]\ntitle: L\nexercise: 13\n",
         "line 4: the exercise must lie between 1 and 12"},
        {"title: T\n[lesson]\ntitle: L\nexercise: 1\n", "line 2: the lesson has no question count"},
        {"title: T\nchord 5 Mine: C E G\n",
         "line 2: entry 5 is a built-in one; user entries start at 28"},
        {"title: T\nchord 30 Mine: C H G\n", "line 2: \"H\" is not a tone such as C, Eb or F#'"},
        {"title: T\n[lesson]\ntitle: L\nexercise: 5\nquestions: 3\nitems: 1\n",
         "line 2: items belong to exercises 1, 2, 3, 7, 8, 10 and 12"},
        {"title: T\n[lesson]\nexercise: 1\nquestions: 3\npass: 50\nfallback: 60\ntitle: L\n",
         "line 2: the fall-back percentage lies above the pass percentage"},
        {"[lesson]\ntitle: L\nexercise: 1\nquestions: 3\n", "line 4: the course has no title"},
        {"title: T\ncolour: blue\n", "line 2: unknown key \"colour\""},
        {"title: T\n[lesson]\ntitle: L\nexercise: 1\nquestions: 3\nsetup: missing.kel\n",
         "line 6: cannot use the setup file \"missing.kel\""},
    };
    for (const auto& c : cases) {
        try {
            // The folder does not exist, so missing.kel cannot be found on any machine. The other
            // sources name no file and fail for the mistake they contain.
            CompileCourse(c.source, "/nonexistent");
            // Reached when the source compiled after all. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "compiled: " << c.source;
        } catch (const CourseSourceError& e) {
            // rfind() with position 0 tries the start of the text alone, so this is a prefix test:
            // the message may go on after the expected words, for instance with a reason.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
    }
}

// The settings written as words land in the exercise's part of the setup.
TEST(CourseCompiler, PlayAndRhythmLinesSetTheSection) {
    CompiledCourse c = CompileCourse(
        "title: T\n"
        "[lesson]\ntitle: Chords\nexercise: 1\nquestions: 5\nplay: harmonic\nvoicing: open\n"
        "[lesson]\ntitle: Compare\nexercise: 3\nquestions: 5\nplay: Descending, up\n"
        "common root: yes\nitems: 4 5\n"
        "[lesson]\ntitle: Rhythm\nexercise: 5\nquestions: 5\ntime: 3/4 4/4\n"
        "notes: dotted-quarter, eighth quarter syncopation\nbars: 4\ntempo: 120\nrests: yes\n"
        "ties: yes\nswing: eighths\nstrictness: strict\n",
        "/nonexistent");
    // Kept in a variable because chords refers into it; the two setups below are held for the same
    // reason.
    const tExSetupV5 chordSetup = SetupOfLesson(c.lessons[0][0]);
    const tToneExSetup& chords = chordSetup.ToneEx(1);
    EXPECT_TRUE(chords.PlayHarmonic());
    // A play line replaces the default's ways of playing instead of adding to them.
    EXPECT_FALSE(chords.PlayArpeggioUp() || chords.PlayArpeggioDown());
    EXPECT_EQ(chords.Voicing(), 2);
    EXPECT_EQ(chords.SelectedItems(), (std::vector<int>{1, 2}));  // the default's items stay
    const tExSetupV5 compareSetup = SetupOfLesson(c.lessons[2][0]);
    const tToneExSetup& compare = compareSetup.ToneEx(3);
    EXPECT_FALSE(compare.PlayHarmonic());
    // The source says "Descending, up": capitals are accepted, and "up" is another word for
    // ascending.
    EXPECT_TRUE(compare.PlayArpeggioUp() && compare.PlayArpeggioDown());
    EXPECT_TRUE(compare.CommonRoot());
    const tExSetupV5 rhythmSetup = SetupOfLesson(c.lessons[4][0]);
    const tRhythmExSetup& rhythm = rhythmSetup.RhythmEx(5);
    TimeSignatureSet time;
    // Bits 3 and 4 together stand for 3/4 and 4/4. Comparing whole sets also shows that the
    // default's other time signatures are gone.
    time.set(3).set(4);
    EXPECT_EQ(rhythm.TimeSignatures(), time);
    NoteEntrySet notes;
    // The four words of the notes line, which mixes a comma and spaces as separators.
    notes.set(13).set(4).set(3).set(23);
    EXPECT_EQ(rhythm.NoteEntries(), notes);
    EXPECT_EQ(rhythm.Bars(), 4);
    EXPECT_EQ(rhythm.Speed(), 120);
    EXPECT_TRUE(rhythm.Rests());
    EXPECT_TRUE(rhythm.Ties());
    EXPECT_EQ(rhythm.Swing(), 1);
    EXPECT_EQ(rhythm.Strictness(), 2);
    // The rest of the rhythm record is the default's.
    tRhythmExSetup expected = DefaultSetup().RhythmEx(5);
    // Applies the same settings by hand to the default record and compares the stored bytes, which
    // also catches a change in a byte that none of the getters above reads.
    expected.SetTimeSignatures(time);
    expected.SetNoteEntries(notes);
    expected.SetBars(4);
    expected.SetSpeed(120);
    expected.SetRests(true);
    expected.SetTies(true);
    expected.SetSwing(1);
    expected.SetStrictness(2);
    EXPECT_TRUE(std::equal(expected.Bytes().begin(), expected.Bytes().end(),
                           c.lessons[4][0].section.begin()));
}

TEST(CourseCompiler, RhythmOptionsTheGeneratorWouldMendAreRefused) {
    const std::string head = "title: T\n[lesson]\ntitle: L\nexercise: 5\nquestions: 3\n";
    struct Case {
        const char* lines;
        const char* error;
    } cases[] = {
        {"notes: dotted-quarter quarter\n",
         "line 2: the note values cannot fill the bars of the time signatures; add eighth"},
        {"time: 3/8\nnotes: half eighth\n",
         "line 2: the note values cannot fill the bars of the time signatures; drop half"},
        {"time: 6/8\nnotes: two-eighths\nswing: eighths\n",
         "line 2: swing eighths go with 3/4, 4/4 and 5/4 only, not 6/8"},
        {"notes: quarter thirty-second\nswing: eighths\n",
         "line 2: swing eighths do not go with thirty-second"},
        {"notes: quarter\nswing: sixteenths\n",
         "line 2: swing sixteenths need the sixteenth among the note values"},
        {"notes: quarter crotchet\n", "line 6: \"crotchet\" is no note value"},
        {"time: 4/3\n", "line 6: \"4/3\" is no time signature"},
        {"bars: 13\n", "line 6: the bars must lie between 1 and 12"},
        {"tempo: 20\n", "line 6: the tempo must lie between 30 and 300"},
        {"rests: maybe\n", "line 6: rests is yes or no"},
        {"play: ascending\n", "line 6: \"play\" belongs to exercises 1, 2, 3, 7, 8, 10 and 12"},
    };
    for (const auto& c : cases) {
        try {
            CompileCourse(head + c.lines, "/nonexistent");
            ADD_FAILURE() << "compiled: " << c.lines;
        } catch (const CourseSourceError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
    }
    const std::string tone = "title: T\n[lesson]\ntitle: L\nquestions: 3\n";
    struct ToneCase {
        const char* lines;
        const char* error;
    } toneCases[] = {
        {"exercise: 2\nplay: sideways\n", "line 6: \"sideways\" is no play style"},
        {"exercise: 2\nvoicing: open\n", "line 6: voicings belong to chord identification"},
        {"exercise: 1\ncommon root: yes\n", "line 6: a common root belongs to interval comparison"},
        {"exercise: 1\nvoicing: drop two\n",
         "line 6: the voicing is root position, closed or open"},
        {"exercise: 1\ntempo: 90\n", "line 6: \"tempo\" belongs to the rhythm exercises"},
    };
    for (const auto& c : toneCases) {
        try {
            CompileCourse(tone + c.lines, "/nonexistent");
            ADD_FAILURE() << "compiled: " << c.lines;
        } catch (const CourseSourceError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
    }
}

// Pins the offsets of the file with literal numbers instead of the program's constants, so that a
// change of layout fails here even if writer and reader change together.
TEST(CourseFile, TheStoredLayout) {
    CompiledCourse c = Example("own_chords.course");
    std::vector<uint8_t> b = c.Bytes();
    EXPECT_EQ(LoadLE<uint16_t>(b.data()), 0x5EAA);
    // Short texts are stored as a length byte followed by the characters: 17 for "Chords of our
    // own", which begins at the next byte.
    EXPECT_EQ(b[2], 17);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[3]), 17), "Chords of our own");
    EXPECT_EQ(b[310], 15);  // author
    // The lesson table holds 20 entries of two bytes, little-endian, from 354. Entry 19 lies at
    // 354 + 38 = 392 and repeats the total of 2 lessons.
    EXPECT_EQ(LoadLE<int16_t>(b.data() + 354), 0);
    EXPECT_EQ(LoadLE<int16_t>(b.data() + 356), 1);
    EXPECT_EQ(LoadLE<int16_t>(b.data() + 358), 2);
    EXPECT_EQ(LoadLE<int16_t>(b.data() + 354 + 2 * 19), 2);
    // The catalogue starts at 448 and the first lesson follows at 54808, which leaves 54360 bytes
    // between the two offsets.
    auto catalog = tChordData::FromBytes(std::span(b).subspan(448, tChordData::kSize));
    EXPECT_EQ(catalog.Name(CatalogSection::Chords, 30), "Add nine");
    EXPECT_EQ(catalog.ToneCount(CatalogSection::Chords, 30), 4);
    // Tones are counted from 0 while entries are counted from 1, so this is the last of the
    // chord's four tones.
    EXPECT_EQ(catalog.Tone(CatalogSection::Chords, 30, 3).pitch, 74);
    EXPECT_EQ(catalog.ToneCount(CatalogSection::Progressions, 36), 3);
    EXPECT_EQ(catalog.Tone(CatalogSection::Progressions, 36, 0).pitch, 65);
    // Offsets from here on are relative to the lesson: title at 0, exercise 52, weight 53, pass
    // 54, fall-back 55, questions 56, section 58, text length 234 and text 236.
    const uint8_t* lesson = b.data() + 54808;
    EXPECT_EQ(lesson[0], 17);  // "Major or add nine"
    EXPECT_EQ(lesson[52], 1);
    EXPECT_EQ(lesson[53], 20);
    EXPECT_EQ(lesson[54], 80);
    EXPECT_EQ(lesson[55], 50);
    EXPECT_EQ(LoadLE<uint16_t>(lesson + 56), 10);
    EXPECT_EQ(lesson[58 + 0], 1);   // item 1
    // Item i lies at 58 + i - 1, so item 30 is byte 87 of the lesson. It is the course's own chord
    // "Add nine" from the catalogue above.
    EXPECT_EQ(lesson[58 + 29], 1);  // item 30
    uint16_t len = LoadLE<uint16_t>(lesson + 234);
    EXPECT_EQ(len, 58);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lesson + 236), 4), "The ");
    // A lesson takes 236 bytes plus its text. The first has 58 bytes of text and the second none,
    // so the file ends at 54808 + 294 + 236 = 55338.
    EXPECT_EQ(b.size(), 54808u + 236 + len + 236);

    CourseFile back = ParseCourseFile(b);
    EXPECT_EQ(back.header.title, c.header.title);
    EXPECT_EQ(back.catalog, c.catalog);
    ASSERT_EQ(back.lessons[0].size(), 1u);
    EXPECT_EQ(back.lessons[0][0].section, c.lessons[0][0].section);
    EXPECT_EQ(back.lessons[0][0].text, c.lessons[0][0].text);
    // The second lesson reads correctly only if the reader steps over the first one's text by
    // exactly its stored length.
    EXPECT_EQ(back.lessons[1][0].title, "Intervals as before");
}

TEST(CourseFile, ATableCountedFromOneReadsLikeOneCountedFromZero) {
    std::vector<uint8_t> b = Example("first_steps.course").Bytes();
    std::vector<uint8_t> one = b;
    // Raises the whole table by one, so 0, 3, 5 becomes 1, 4, 6. The differences stay the same,
    // and the reader has to bring the entries back to counting from 0.
    for (size_t i = 0; i < 20; ++i)
        StoreLE<int16_t>(one.data() + 354 + 2 * i,
                         static_cast<int16_t>(LoadLE<int16_t>(b.data() + 354 + 2 * i) + 1));
    CourseFile a = ParseCourseFile(b), c = ParseCourseFile(one);
    EXPECT_EQ(a.header.table, c.header.table);
    for (size_t e = 0; e < 12; ++e)
        EXPECT_EQ(a.lessons[e].size(), c.lessons[e].size());
}

TEST(CourseFile, DamagedFilesAreRefusedWithTheReason) {
    std::vector<uint8_t> b = Example("first_steps.course").Bytes();
    struct Case {
        const char* what;
        // Changes a copy of a good file in one place: the exercise byte of the first lesson, the
        // table's second entry, the first lesson's text length, or the file size. A size of 30000
        // ends inside the catalogue, before the lessons at 54808.
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* error;
    } cases[] = {
        {"a lesson under the wrong exercise", [](auto& x) { x[54808 + 52] = 2; },
         "lesson 1 of exercise 1 is marked as exercise 2"},
        {"a table beyond the file", [](auto& x) { StoreLE<int16_t>(x.data() + 356, 900); },
         "the lesson table lists"},
        {"a text running past the end",
         [](auto& x) { StoreLE<uint16_t>(x.data() + 54808 + 234, 60000); },
         "unexpected end of data"},
        {"a cut catalogue", [](auto& x) { x.resize(30000); }, "unexpected end of data"},
    };
    for (const auto& c : cases) {
        // A new copy for each case, so that one kind of damage cannot hide behind another.
        std::vector<uint8_t> bytes = b;
        c.damage(bytes);
        try {
            ParseCourseFile(bytes);
            ADD_FAILURE() << c.what;
        } catch (const FormatError& e) {
            // Looks for the words anywhere in the message, unlike the compiler tests above, which
            // want them at the start.
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
    // 100 bytes end before the lesson table at 354. The header reader answers with an empty result
    // here, where ParseCourseFile() throws FormatError on damage.
    EXPECT_FALSE(ParseCourseHeader(std::span(b).first(100)));
    std::vector<uint8_t> unknown = b;
    // Breaks the version 5 mark, 0x5EAA, whose low byte comes first. The version 4 mark is not
    // found either: offset 388 is table entry 17 here, and that holds the total, 8.
    unknown[0] = 0;
    EXPECT_FALSE(ParseCourseHeader(unknown));
}

TEST(CourseFile, LongTextsAreCutAndControlCharactersDropped) {
    CompiledCourse c = Example("own_chords.course");
    // Goes through writing and reading at the end of the test: the control character 1 disappears,
    // while the tab and the line break stay.
    c.lessons[0][0].text = "a\x01\tb\r\nc";
    auto bytes = c.Bytes();
    // A stored text longer than the program shows: written by hand past the compiler's limit.
    const size_t at = 54808;
    // Copies the file up to the first lesson's text length, which is then written anew together
    // with a longer text.
    std::vector<uint8_t> longer(bytes.begin(), bytes.begin() + static_cast<long>(at + 234));
    std::string text(3000, 'x');
    // The length is stored low byte first: 3000 is 0x0BB8, so 0xB8 and then 0x0B.
    longer.push_back(static_cast<uint8_t>(text.size() & 0xFF));
    longer.push_back(static_cast<uint8_t>(text.size() >> 8));
    longer.insert(longer.end(), text.begin(), text.end());
    // The end of the original text, found from its own stored length. What follows, the second
    // lesson, is appended unchanged.
    size_t firstEnd = at + 236 + LoadLE<uint16_t>(bytes.data() + at + 234);
    longer.insert(longer.end(), bytes.begin() + static_cast<long>(firstEnd), bytes.end());
    CourseFile back = ParseCourseFile(longer);
    EXPECT_EQ(back.lessons[0][0].text.size(), 2048u);
    // The reader has to move on by the stored 3000 bytes and not by the 2048 it keeps, otherwise
    // this title would be read from the middle of the text.
    EXPECT_EQ(back.lessons[1][0].title, "Intervals as before");
    EXPECT_EQ(ParseCourseFile(bytes).lessons[0][0].text, "a\tb\r\nc");
}

TEST(CourseFile, VersionFourFilesAreConverted) {
    // Header two bytes lower, the mark at 388, the older catalogue, 448-byte lessons.
    std::vector<uint8_t> b(448, 0);
    // The title starts at byte 0, because version 4 has no mark in front of it. That moves the
    // table to 352 as well, two bytes lower than in version 5.
    ShortString<51>::FromUtf8("Old course").Store(b.data());
    StoreLE<uint16_t>(b.data() + 388, 0x5EA5);
    // Eighteen entries of two bytes from 352 end at 388, exactly where the mark begins. Counted
    // from 1, exercise 1 has 2 - 1 = 1 lesson, exercise 5 has 3 - 2 = 1 and the others have none.
    const int16_t table[18] = {1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};  // from 1
    for (size_t i = 0; i < 18; ++i)
        StoreLE<int16_t>(b.data() + 352 + 2 * i, table[i]);
    StoreLE<uint16_t>(b.data() + 388, 0x5EA5);  // the mark lies where the last entries would
    tChordDataV4 oldCatalog;
    oldCatalog.SetName(CatalogSection::Chords, 40, "Old chord");
    oldCatalog.SetTones(CatalogSection::Chords, 40,
                        std::vector<tToneDef>{{60, 0, 255, 0}, {64, 0, 255, 0}});
    b.insert(b.end(), oldCatalog.Bytes().begin(), oldCatalog.Bytes().end());
    // Appends one version 4 lesson to b. The text is split: up to 255 characters lie in the record
    // behind a length byte, from 52 to 307, and the rest follows the record, with its length at
    // 446. The exercise number is not written anywhere; e merely picks the settings block that is
    // copied to 316.
    auto lesson = [&](const char* title, int e, const char* text, const char* extra) {
        std::vector<uint8_t> rec(448, 0);
        ShortString<51>::FromUtf8(title).Store(rec.data());
        ShortString<255>::FromUtf8(text).Store(rec.data() + 52);
        rec[308] = 70;
        rec[309] = 30;
        StoreLE<uint16_t>(rec.data() + 310, 9);
        tExSetupV4 old = DefaultSetupV4();
        auto block = old.Block(e);
        if (e == 1) block[39] = 1;  // item 40
        std::copy(block.begin(), block.end(), rec.begin() + 316);
        StoreLE<uint16_t>(rec.data() + 446, static_cast<uint16_t>(std::strlen(extra)));
        b.insert(b.end(), rec.begin(), rec.end());
        b.insert(b.end(), extra, extra + std::strlen(extra));
    };
    // The order must follow the table, exercise 1 before exercise 5, since the position in the
    // file is what ties a lesson to its exercise.
    lesson("Old chords", 1, "First part, ", "second part.");
    lesson("Old rhythm", 5, "Clap.", "");

    CourseFile c = LoadCourseFile(b);
    EXPECT_EQ(c.version, 4);
    EXPECT_EQ(c.header.title, "Old course");
    EXPECT_EQ(c.catalog.Name(CatalogSection::Chords, 40), "Old chord");
    ASSERT_EQ(c.lessons[0].size(), 1u);
    ASSERT_EQ(c.lessons[4].size(), 1u);
    const auto& l = c.lessons[0][0];
    EXPECT_EQ(l.exercise, 1);
    // The helper writes no weight, so the conversion supplies it: 20, as in the compiled
    // first_steps example.
    EXPECT_EQ(l.weight, 20);
    EXPECT_EQ(l.passPercent, 70);
    EXPECT_EQ(l.questions, 9);
    EXPECT_EQ(l.text, "First part, second part.");
    // Item 40, set as byte 39 of the old block, keeps its place in the converted section.
    EXPECT_EQ(l.section[39], 1);
    tExSetupV4 old = DefaultSetupV4();
    tExSetupV5 expected = DefaultSetup();
    // The expected rhythm section is the old default's exercise 5 converted into a version 5
    // default, the same step the loader has to make for a lesson with untouched settings.
    ConvertExerciseV4ToV5(5, old, expected);
    auto part = expected.ExercisePart(5);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), c.lessons[4][0].section.begin()));
    // Item 40 is the file's own "Old chord", so a lesson asking it depends on the course's
    // catalogue.
    EXPECT_TRUE(SectionUsesOwnAnswerTypes(1, l.section, 4));
}

}  // namespace
}  // namespace vl
