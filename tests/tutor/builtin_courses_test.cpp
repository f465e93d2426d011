// The built-in courses as the build installs them: what `course show --json` reports of them,
// that they climb as a teacher would have them climb, that the program's own reader loads
// them, and that every rhythm lesson makes full rhythms from exactly the options it names.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <tuple>

#include "music/catalog.h"
#include "rhythm/basic_rhythm.h"
#include "tests/support/tool_run.h"
#include "tutor_fixture.h"

namespace vl {
namespace {

// Checks the two installed course files in three ways: through the JSON that `course show --json`
// prints, byte for byte against a fresh compile of their sources, and through the program's own
// reader. Show() runs the tool and turns its JSON into a ShownCourse; the BuiltInCourses suite
// builds one per course and its tests share them through static pointers. The difficulty functions
// and ExpectIntroducedInOrder then compare lessons by their place in the exercise.
// BuiltInCourseFiles loads the same files with TutorCourse and feeds their rhythm options to the
// generator. The build must have installed the courses and the tool before these tests run.
std::filesystem::path BuiltLanguageFolder() {
    return std::filesystem::path(VL_BIN_DIR).parent_path() / "share" / "virandole" / "Language";
}

// "Stdtut_English" gives courses/Stdtut_English.course in the source tree. The parent folder of
// this path is also what the compile test passes to CompileCourse as its folder.
std::filesystem::path CourseSourceOf(const std::string& name) {
    return std::filesystem::path(VL_SOURCE_DIR) / "courses" / (name + ".course");
}

// One lesson as `course show --json` gives it.
struct ShownLesson {
    QJsonObject json;
    std::string title, text;
    // Qt's toInt() gives 0 for an absent key, so a lesson lacking one of these numbers ends up
    // with 0 and fails the comparisons in EveryLessonIsComplete.
    int pass = 0, fallback = 0, questions = 0;
    std::vector<int> items;       // asked catalogue entries
    // Runs parallel to items and toneCounts: the same index means the same item in the three
    // lists, because Show() appends to them together.
    std::vector<int> spans;       // semitones from lowest to highest tone, per item
    std::vector<int> toneCounts;  // tones per item
    std::set<std::string> play;
    std::string voicing;
    bool commonRoot = false;
    // An empty object when the lesson has no rhythm part; RhythmWords() then returns empty sets
    // and Swings() is false.
    QJsonObject rhythm;

    bool Plays(const char* style) const { return play.count(style) > 0; }
    // The hardest way of playing: 0 ascending only, 1 descending, 2 harmonic.
    int PlayRank() const { return Plays("harmonic") ? 2 : Plays("descending") ? 1 : 0; }
    // Any other word, or none, ranks 0. Lessons outside chord identification can therefore be
    // asked without a special case.
    int VoicingRank() const { return voicing == "open" ? 2 : voicing == "closed" ? 1 : 0; }
    int MaxTones() const {
        // max_element returns end() for an empty list, which must not be dereferenced, hence the 0
        // for a lesson without items, such as a rhythm lesson.
        return toneCounts.empty() ? 0 : *std::max_element(toneCounts.begin(), toneCounts.end());
    }
    // The smallest difference in size between two asked intervals (INT_MAX for one item).
    int SmallestDistance() const {
        // Compares each pair once. Spans of 3, 4 and 7 semitones differ by 1, 4 and 3, so the
        // result is 1; two items of the same span give 0.
        int d = INT_MAX;
        for (size_t i = 0; i < spans.size(); ++i)
            for (size_t j = i + 1; j < spans.size(); ++j)
                d = std::min(d, std::abs(spans[i] - spans[j]));
        return d;
    }
    // Collects one word list of the rhythm part, such as "notes" or "time". A set is enough
    // because the tests ask whether a word occurs, not where or how often.
    std::set<std::string> RhythmWords(const char* key) const {
        std::set<std::string> words;
        // In this const method rhythm[key] is the const lookup: an absent key gives an undefined
        // value, whose toArray() is empty, and nothing is inserted into the object.
        for (const QJsonValue v : rhythm[key].toArray())
            words.insert(v.toString().toStdString());
        return words;
    }
    bool HasNote(const std::string& n) const { return RhythmWords("notes").count(n) > 0; }
    bool HasTime(const std::string& t) const { return RhythmWords("time").count(t) > 0; }
    bool Swings() const { return !rhythm["swing"].toArray().isEmpty(); }
};

struct ShownCourse {
    std::string title;
    // Keyed by exercise number counted from 1, as the tool prints it. An exercise the tool does
    // not list has no entry here, so look it up with at() or find().
    std::map<int, std::vector<ShownLesson>> exercises;
};

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a function returning void.
// After a failed run or bad JSON it therefore goes on and returns a course with no exercises, with
// the failure already recorded.
ShownCourse Show(const std::filesystem::path& file) {
    // RunToolArgs quotes each argument as one shell word, so a build path with spaces still
    // reaches the tool whole.
    vltest::ToolRun run = vltest::RunToolArgs({"course", "show", file.string(), "--json"});
    EXPECT_EQ(run.code, 0) << run.err;
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ShownCourse course;
    course.title = doc["title"].toString().toStdString();
    for (const QJsonValue exValue : doc["exercises"].toArray()) {
        const QJsonObject ex = exValue.toObject();
        // The reference stays valid while the map grows, as std::map never moves its elements. An
        // exercise number listed twice would append to the same lesson list.
        auto& lessons = course.exercises[ex["exercise"].toInt()];
        for (const QJsonValue lessonValue : ex["lessons"].toArray()) {
            const QJsonObject l = lessonValue.toObject();
            ShownLesson s;
            s.json = l;
            s.title = l["title"].toString().toStdString();
            s.text = l["text"].toString().toStdString();
            s.pass = l["pass"].toInt();
            s.fallback = l["fallback"].toInt();
            s.questions = l["questions"].toInt();
            for (const QJsonValue itemValue : l["items"].toArray()) {
                const QJsonObject item = itemValue.toObject();
                s.items.push_back(item["number"].toInt());
                const auto tones = item["tones"].toArray();
                s.toneCounts.push_back(static_cast<int>(tones.size()));
                // Last tone minus first, so this is the full width only if the tool lists the
                // tones from low to high. Tones 60, 64, 67 give a count of 3 and a span of 7; an
                // item without tones gives 0 for both.
                s.spans.push_back(tones.isEmpty() ? 0
                                                  : tones.last().toInt() - tones.first().toInt());
                EXPECT_FALSE(item["name"].toString().isEmpty()) << s.title;
            }
            for (const QJsonValue p : l["play"].toArray())
                s.play.insert(p.toString().toStdString());
            s.voicing = l["voicing"].toString().toStdString();
            s.commonRoot = l["common_root"].toBool();
            s.rhythm = l["rhythm"].toObject();
            lessons.push_back(std::move(s));
        }
    }
    return course;
}

// Holds both courses for the whole suite, so the tool runs twice per test process instead of twice
// per test. The tests must leave the shared courses unchanged, since later ones read them too.
class BuiltInCourses : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        standard_ = new ShownCourse(Show(BuiltLanguageFolder() / "Stdtut_English.tut"));
        jazz_ = new ShownCourse(Show(BuiltLanguageFolder() / "Jzztut_English.tut"));
    }
    static void TearDownTestSuite() {
        delete standard_;
        delete jazz_;
    }
    // at() throws for an exercise the course does not have, which gtest reports as a failure of
    // the running test. operator[] would insert an empty list and hide the gap.
    static const std::vector<ShownLesson>& Lessons(const ShownCourse* c, int exercise) {
        return c->exercises.at(exercise);
    }
    static ShownCourse* standard_;
    static ShownCourse* jazz_;
};
// Static data members need this definition outside the class. They stay null until
// SetUpTestSuite() has run, so nothing may use them during static initialisation.
ShownCourse* BuiltInCourses::standard_ = nullptr;
ShownCourse* BuiltInCourses::jazz_ = nullptr;

// Requires that compiling the same source twice gives the same bytes. Anything in the output that
// varied from run to run, such as a time stamp, would make this test fail.
TEST_F(BuiltInCourses, TheBuildInstallsTheCompiledSources) {
    for (const char* name : {"Stdtut_English", "Jzztut_English"}) {
        auto bytes = ReadWholeFile(CourseSourceOf(name));
        // The view points into bytes without copying, so bytes has to live until the compiler
        // returns.
        CompiledCourse fresh = CompileCourse(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
            CourseSourceOf(name).parent_path());
        EXPECT_EQ(ReadWholeFile(BuiltLanguageFolder() / (std::string(name) + ".tut")),
                  fresh.Bytes())
            << name << ".tut is not the compiled source";
    }
}

TEST_F(BuiltInCourses, HaveTheLessonCountsOfTheirLimits) {
    // The same counts stand in LoadWithTheProgramsReader, and their sums (16 + 22 + 42 + 30 = 110
    // and 9 + 20 = 29) are checked there too. Adding or removing a lesson means changing both
    // tests.
    const std::map<int, size_t> standard{{1, 16}, {2, 22}, {3, 42}, {5, 30}};
    const std::map<int, size_t> jazz{{1, 9}, {5, 20}};
    // Comparing the number of exercises catches one that the table does not name; the loop alone
    // would visit the expected ones and miss it.
    ASSERT_EQ(standard_->exercises.size(), standard.size());
    for (auto [e, n] : standard)
        EXPECT_EQ(Lessons(standard_, e).size(), n) << "standard exercise " << e;
    ASSERT_EQ(jazz_->exercises.size(), jazz.size());
    for (auto [e, n] : jazz)
        EXPECT_EQ(Lessons(jazz_, e).size(), n) << "jazz exercise " << e;
    EXPECT_EQ(standard_->title, "Standard course");
    EXPECT_EQ(jazz_->title, "Jazz course");
}

TEST_F(BuiltInCourses, EveryLessonIsComplete) {
    for (const ShownCourse* c : {standard_, jazz_}) {
        for (const auto& [e, lessons] : c->exercises) {
            // Starts empty for each exercise, so a title has to be unique within its exercise but
            // may return in another one or in the other course.
            std::set<std::string> titles;
            for (const auto& l : lessons) {
                SCOPED_TRACE(c->title + ": " + l.title);
                EXPECT_FALSE(l.title.empty());
                EXPECT_TRUE(titles.insert(l.title).second) << "the title is used twice";
                EXPECT_GE(l.text.size(), 40u);
                EXPECT_GT(l.questions, 0);
                EXPECT_GT(l.fallback, 0);
                // Strictly below: a fall-back of 50 with a pass mark of 80 is fine, equal values
                // are not. Together with the check above it also forces the pass mark above 1.
                EXPECT_LT(l.fallback, l.pass);
                // Exercise 5 is the rhythm exercise. Its lessons are described by the rhythm
                // object and must have no catalogue items; the other exercises need items and a
                // way of playing.
                if (e == 5) {
                    EXPECT_TRUE(l.items.empty());
                    EXPECT_FALSE(l.RhythmWords("time").empty());
                    EXPECT_FALSE(l.RhythmWords("notes").empty());
                    EXPECT_GE(l.rhythm["bars"].toInt(), 1);
                    // 30 is also the lowest tempo the course compiler accepts. An absent tempo
                    // reads as 0 and fails here.
                    EXPECT_GE(l.rhythm["tempo"].toInt(), 30);
                } else {
                    // A comparison needs two intervals to compare.
                    EXPECT_GE(l.items.size(), e == 3 ? 2u : 1u);
                    EXPECT_FALSE(l.play.empty());
                }
            }
        }
    }
}

// Neighbours may be equal but never fall, and the last lesson must lie above the first. Pass marks
// of 70, 70, 75 succeed; 70, 80, 75 fails on the drop and 70, 70, 70 on the final check.
TEST_F(BuiltInCourses, ThresholdsRiseWithTheLevel) {
    for (const ShownCourse* c : {standard_, jazz_}) {
        for (const auto& [e, lessons] : c->exercises) {
            SCOPED_TRACE(c->title + ", exercise " + std::to_string(e));
            for (size_t n = 1; n < lessons.size(); ++n) {
                EXPECT_GE(lessons[n].pass, lessons[n - 1].pass) << lessons[n].title;
                EXPECT_GE(lessons[n].fallback, lessons[n - 1].fallback) << lessons[n].title;
            }
            EXPECT_GT(lessons.back().pass, lessons.front().pass);
            EXPECT_GT(lessons.back().fallback, lessons.front().fallback);
        }
    }
}

// Each lesson's difficulty as a tuple that must never go down along the exercise: the way the
// items are presented first (a harder presentation may start again with few items), then the
// number of items, or for the comparison how close the intervals lie.
using Difficulty = std::vector<int>;

// Vectors compare element by element from the left, so an earlier element outweighs those after
// it. Root position with 3 tones, ascending, 4 items is {0, 3, 0, 4}; a closed voicing with 3
// tones and 2 items is {1, 3, 0, 2} and still ranks higher.
Difficulty ChordDifficulty(const ShownLesson& l) {
    return {l.VoicingRank(), l.MaxTones(), l.PlayRank(), static_cast<int>(l.items.size())};
}
// Thirteen ascending intervals, {0, 13}, rank below two descending ones, {1, 2}, so a new way of
// playing may begin again with few items.
Difficulty IntervalDifficulty(const ShownLesson& l) {
    return {l.PlayRank(), static_cast<int>(l.items.size())};
}
// A common root counts as easier than different tones. The distance is negated because closer
// intervals are harder: a smallest distance of 7 gives -7, which lies below the -1 of a semitone.
Difficulty ComparisonDifficulty(const ShownLesson& l) {
    return {l.PlayRank(), l.commonRoot ? 0 : 1, -l.SmallestDistance(),
            static_cast<int>(l.items.size())};
}

void ExpectClimbing(const std::vector<ShownLesson>& lessons, Difficulty (*of)(const ShownLesson&)) {
    for (size_t n = 1; n < lessons.size(); ++n)
        EXPECT_GE(of(lessons[n]), of(lessons[n - 1]))
            << "\"" << lessons[n].title << "\" is easier than \"" << lessons[n - 1].title << "\"";
    // The loop alone would accept lessons that are all equally hard; this demands a real climb
    // from first to last. It needs a list with at least one lesson.
    EXPECT_GT(of(lessons.back()), of(lessons.front()));
}

// The jazz course appears once because, of the exercises ranked here, it has lessons in exercise 1
// alone. Exercise 5 has its own test of length and tempo further down.
TEST_F(BuiltInCourses, ItemsGrowInNumberOrClosenessAlongEachExercise) {
    ExpectClimbing(Lessons(standard_, 1), ChordDifficulty);
    ExpectClimbing(Lessons(jazz_, 1), ChordDifficulty);
    ExpectClimbing(Lessons(standard_, 2), IntervalDifficulty);
    ExpectClimbing(Lessons(standard_, 3), ComparisonDifficulty);

    // The comparison goes from far apart to a semitone within each presentation.
    const auto& comparison = Lessons(standard_, 3);
    EXPECT_GE(comparison.front().SmallestDistance(), 7);
    EXPECT_EQ(comparison.back().SmallestDistance(), 1);
}

// The lesson (0-based) in which something first appears; lessons.size() when never.
size_t FirstLesson(const std::vector<ShownLesson>& lessons,
                   const std::function<bool(const ShownLesson&)>& has) {
    return static_cast<size_t>(std::find_if(lessons.begin(), lessons.end(), has) - lessons.begin());
}

// One match is enough, whatever else the lesson asks: items 1, 2 and 5 satisfy {1, 2}.
bool AsksAnyOf(const ShownLesson& l, std::initializer_list<int> items) {
    return std::any_of(items.begin(), items.end(), [&](int i) {
        return std::find(l.items.begin(), l.items.end(), i) != l.items.end();
    });
}

// The steps of an exercise must first appear in this order, each in a later lesson.
void ExpectIntroducedInOrder(
    const std::vector<ShownLesson>& lessons,
    const std::vector<std::pair<const char*, std::function<bool(const ShownLesson&)>>>& steps) {
    size_t previous = 0;
    for (size_t s = 0; s < steps.size(); ++s) {
        size_t first = FirstLesson(lessons, steps[s].second);
        // Ends this helper but not the calling test, so the remaining exercises are still checked.
        // Without it a missing step would leave lessons.size() as the mark for the next one.
        ASSERT_LT(first, lessons.size()) << steps[s].first << " never comes";
        if (s > 0) {
            // Strictly later: first appearances in lessons 0, 4, 9 pass, while 0, 4, 4 fails
            // because two steps begin together. The first step is exempt and may come in any
            // lesson.
            EXPECT_GT(first, previous) << steps[s].first << " comes too early";
        }
        previous = first;
    }
}

TEST_F(BuiltInCourses, IntroduceTheirMaterialInATeachersOrder) {
    ExpectIntroducedInOrder(
        Lessons(standard_, 1),
        {{"major and minor",
          [](const ShownLesson& l) {
              return AsksAnyOf(l, {1, 2});
          }},
         {"diminished and augmented",
          [](const ShownLesson& l) {
              return AsksAnyOf(l, {3, 4});
          }},
         {"sevenths", [](const ShownLesson& l) { return l.MaxTones() >= 4; }},
         {"inversions", [](const ShownLesson& l) { return l.VoicingRank() == 1; }},
         {"open voicings", [](const ShownLesson& l) { return l.VoicingRank() == 2; }}});
    // Asks for exactly four tones as the largest chord, not at least four. A course opening with
    // five-tone chords would otherwise count as having introduced sevenths.
    ExpectIntroducedInOrder(
        Lessons(jazz_, 1),
        {{"sevenths", [](const ShownLesson& l) { return l.MaxTones() == 4; }},
         {"extended chords", [](const ShownLesson& l) { return l.MaxTones() >= 5; }},
         {"spread voicings", [](const ShownLesson& l) { return l.VoicingRank() > 0; }}});
    // The returned lambda copies semitones because it is called after spanOver() has returned; a
    // reference would dangle. The comparison is strict: with 12, an octave does not count and 13
    // semitones do.
    auto spanOver = [](int semitones) {
        return [semitones](const ShownLesson& l) {
            return std::any_of(l.spans.begin(), l.spans.end(),
                               [&](int s) { return s > semitones; });
        };
    };
    ExpectIntroducedInOrder(
        Lessons(standard_, 2),
        {{"fifths and octaves",
          [](const ShownLesson& l) {
              // In these lists an interval's number is its semitones plus one: the fifth is 7 + 1
              // = 8, the octave 12 + 1 = 13 and the tritone 6 + 1 = 7. The fourth, 6, is named in
              // no step, so its place is not checked.
              return AsksAnyOf(l, {8, 13});
          }},
         {"thirds and sixths",
          [](const ShownLesson& l) {
              return AsksAnyOf(l, {4, 5, 9, 10});
          }},
         {"seconds and sevenths",
          [](const ShownLesson& l) {
              return AsksAnyOf(l, {2, 3, 11, 12});
          }},
         {"the tritone", [](const ShownLesson& l) { return AsksAnyOf(l, {7}); }},
         {"descending", [](const ShownLesson& l) { return l.Plays("descending"); }},
         {"harmonic", [](const ShownLesson& l) { return l.Plays("harmonic"); }},
         {"compound intervals", spanOver(12)}});
    ExpectIntroducedInOrder(
        Lessons(standard_, 3),
        {{"rising", [](const ShownLesson& l) { return l.Plays("ascending"); }},
         {"on different tones", [](const ShownLesson& l) { return !l.commonRoot; }},
         {"falling", [](const ShownLesson& l) { return l.Plays("descending"); }},
         {"together", [](const ShownLesson& l) { return l.Plays("harmonic"); }},
         {"beyond the octave", spanOver(12)}});
    ExpectIntroducedInOrder(
        Lessons(standard_, 5),
        {{"quarters", [](const ShownLesson& l) { return l.HasNote("quarter"); }},
         {"eighths", [](const ShownLesson& l) { return l.HasNote("two-eighths"); }},
         {"rests and ties",
          [](const ShownLesson& l) {
              // Either one starts this step; the jazz course below has a step for ties alone.
              return l.rhythm["rests"].toBool() || l.rhythm["ties"].toBool();
          }},
         {"dotted notes",
          [](const ShownLesson& l) {
              return l.HasNote("dotted-half") || l.HasNote("dotted-quarter") ||
                     l.HasNote("dotted-eighth");
          }},
         {"syncopation", [](const ShownLesson& l) { return l.HasNote("syncopation"); }},
         {"triplets", [](const ShownLesson& l) { return l.HasNote("eighth-triplet"); }},
         {"compound metre", [](const ShownLesson& l) { return l.HasTime("6/8"); }}});
    ExpectIntroducedInOrder(
        Lessons(jazz_, 5),
        {{"straight eighths", [](const ShownLesson& l) { return l.HasNote("two-eighths"); }},
         {"swing", [](const ShownLesson& l) { return l.Swings(); }},
         {"ties", [](const ShownLesson& l) { return l.rhythm["ties"].toBool(); }},
         {"the Charleston", [](const ShownLesson& l) { return l.HasNote("dotted-quarter"); }},
         {"syncopation", [](const ShownLesson& l) { return l.HasNote("syncopation"); }},
         {"jazz waltz", [](const ShownLesson& l) { return l.HasTime("3/4"); }},
         {"triplets", [](const ShownLesson& l) { return l.HasNote("eighth-triplet"); }},
         {"five-four", [](const ShownLesson& l) { return l.HasTime("5/4"); }}});
}

// Lessons that keep the same rhythm material get longer and faster, never shorter or slower.
TEST_F(BuiltInCourses, RhythmLessonsOfTheSameMaterialGrowInLengthAndTempo) {
    for (const ShownCourse* c : {standard_, jazz_}) {
        const auto& lessons = Lessons(c, 5);
        int stages = 0;
        for (size_t n = 1; n < lessons.size(); ++n) {
            // Copies, so that removing keys leaves the shared lessons as they are; Qt separates
            // the shared data on the first change.
            QJsonObject a = lessons[n - 1].rhythm, b = lessons[n].rhythm;
            for (auto* r : {&a, &b}) {
                r->remove("bars");
                r->remove("tempo");
            }
            // With length and tempo taken out, what is left is the material. A pair that differs
            // there begins a new stage and may be shorter or slower again.
            if (a != b) continue;
            ++stages;
            EXPECT_GE(lessons[n].rhythm["bars"].toInt(), lessons[n - 1].rhythm["bars"].toInt())
                << lessons[n].title;
            EXPECT_GE(lessons[n].rhythm["tempo"].toInt(), lessons[n - 1].rhythm["tempo"].toInt())
                << lessons[n].title;
        }
        // Without this the test would pass without comparing anything if no two neighbouring
        // lessons matched.
        EXPECT_GT(stages, 0) << c->title << ": no two lessons share their material";
    }
}

class BuiltInCourseFiles : public vltest::TutorTest {
  protected:
    void SetUp() override {
        vltest::TutorTest::SetUp();
        // Set after the base class's SetUp(), so that the built courses are found whatever
        // language folder that one has chosen.
        folders.language = BuiltLanguageFolder();
    }
};

// The program finds both courses in the language folder of the build and loads them whole.
TEST_F(BuiltInCourseFiles, LoadWithTheProgramsReader) {
    struct Case {
        bool jazz;
        std::map<int, size_t> lessons;
    };
    for (const Case& c :
         {Case{false, {{1, 16}, {2, 22}, {3, 42}, {5, 30}}}, Case{true, {{1, 9}, {5, 20}}}}) {
        SCOPED_TRACE(c.jazz ? "jazz" : "standard");
        auto stored = FindCourseFile(c.jazz, folders);
        // Has to stop the test, as stored is dereferenced below.
        ASSERT_TRUE(stored);
        // A new catalogue for each course, so nothing the first load does to it can reach the
        // second.
        tChordData catalog = BuiltInCatalog();
        TutorCourse course(folders);
        ASSERT_TRUE(course.LoadCourse(*stored, 0, catalog));
        EXPECT_TRUE(messages.entries.empty());
        EXPECT_FALSE(course.UsesOwnAnswerTypes());
        EXPECT_FALSE(course.CatalogReplaced());
        // Goes through all twelve exercises, not just those in the table, so that a lesson turning
        // up in an exercise expected to be empty is noticed as well.
        for (int e = 1; e <= 12; ++e) {
            auto it = c.lessons.find(e);
            EXPECT_EQ(course.Lessons(e).size(), it == c.lessons.end() ? 0u : it->second) << e;
        }
        EXPECT_EQ(course.Header().TotalLessons(), c.jazz ? 29 : 110);
        // Each lesson's section brings back its exercise's setup: the lesson applied to a
        // setup and read back gives the lesson's section again.
        for (int e = 1; e <= 12; ++e)
            for (const auto& lesson : course.Lessons(e)) {
                tExSetupV5 setup = SetupOfLesson(lesson);
                auto part = setup.ExercisePart(e);
                // Compares as many bytes as the exercise's part has; bytes of the section beyond
                // that are not looked at.
                EXPECT_TRUE(std::equal(part.begin(), part.end(), lesson.section.begin()))
                    << lesson.title;
            }
    }
}

// Every rhythm lesson gives full rhythms made of exactly its own note values: the options are
// ones the generator does not have to mend.
TEST_F(BuiltInCourseFiles, RhythmLessonsMakeFullRhythms) {
    // The fixed seed makes a failure repeatable. Both courses draw from this one generator, so
    // adding or removing a lesson changes the rhythms tried for the lessons after it.
    SeededRandom random(16);
    for (bool jazz : {false, true}) {
        auto stored = FindCourseFile(jazz, folders);
        ASSERT_TRUE(stored);
        tChordData catalog = BuiltInCatalog();
        TutorCourse course(folders);
        ASSERT_TRUE(course.LoadCourse(*stored, 0, catalog));
        for (const auto& lesson : course.Lessons(5)) {
            SCOPED_TRACE(lesson.title);
            // Kept in a variable because options refers to its rhythm part and is used throughout
            // the loop below.
            const tExSetupV5 setup = SetupOfLesson(lesson);
            const tRhythmExSetup& options = setup.RhythmEx(5);
            tBasicRhythm rhythm(random);
            rhythm.PrepareRhythm(options);
            // One pattern per chosen note value. A generator that had added or dropped a value to
            // make the bars come out would show a different count.
            EXPECT_EQ(rhythm.PatternCount(), static_cast<int>(options.NoteEntries().count()));
            for (int q = 0; q < 25; ++q) {
                rhythm.GenerateRhythm();
                int length = 0;
                for (const auto& note : rhythm.Notes())
                    length += note.Duration;
                // The durations have to fill the bars exactly. With 25 questions for each of the
                // 30 + 20 rhythm lessons this checks 1250 rhythms; the first wrong one ends the
                // test.
                ASSERT_EQ(length, rhythm.TotalLength()) << "question " << q;
                ASSERT_TRUE(options.TimeSignature(rhythm.TimeSignatureNumber()));
            }
        }
    }
    EXPECT_TRUE(messages.entries.empty());
}

}  // namespace
}  // namespace vl
