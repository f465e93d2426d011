// Texts files applied to a course source: the titles and texts are replaced lesson by lesson
// and nothing else changes; texts that do not fit the source are refused with the line that
// is wrong; and every shipped translation, as the build compiles it, has exactly the lessons
// and settings of its English course.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.h"
#include "tutor/course_compiler.h"
#include "tutor/course_translation.h"

namespace vl {
namespace {

// Merges a file of translated texts into a small course source, compiles both the result and the
// untouched source, and compares the two field by field. kSource and kTexts feed the first test;
// the second puts short wrong texts against the same kSource and reads the error that comes back;
// the third walks the courses folder and loads files the build has already made. The second lesson
// of kSource leaves pass and fallback out, so values the compiler fills in are compared as well as
// given ones.
const char* kSource = R"(# a course
title: First steps
author: Someone
description: Two lessons
description: to begin with.

[lesson]
title: Major and minor
exercise: 1
questions: 10
pass: 80
fallback: 50
items: 1 2
| Listen to the third.
| It decides.

[lesson]
title: Fifths
exercise: 2
questions: 12
items: 8 13
| The fifth is open.
)";

// The layout differs from the source: exercise stands before title, one description line replaces
// two, and the second lesson has two text lines for one. None of this may matter, since lessons
// are paired by their order and checked by their exercise number.
const char* kTexts = R"(# in German
title: Erste Schritte
author: Jemand
description: Zwei Lektionen zum Anfang.

[lesson]
exercise: 1
title: Dur und Moll
| Hör auf die Terz.

[lesson]
exercise: 2
title: Quinten
| Die Quinte ist offen.
| Sie klingt hohl.
)";

TEST(CourseTexts, ReplaceTitlesAndTextsAndKeepEverySetting) {
    const CompiledCourse english = CompileCourse(kSource, ".");
    const CompiledCourse german = CompileCourse(ApplyCourseTexts(kSource, kTexts), ".");
    EXPECT_EQ(german.header.title, "Erste Schritte");
    EXPECT_EQ(german.header.author, "Jemand");
    EXPECT_EQ(german.header.description, "Zwei Lektionen zum Anfang.");
    // Lessons are grouped by exercise counted from 0, so index 0 holds exercise 1.
    const auto& de1 = german.lessons[0];
    const auto& de2 = german.lessons[1];
    ASSERT_EQ(de1.size(), 1u);
    ASSERT_EQ(de2.size(), 1u);
    EXPECT_EQ(de1[0].title, "Dur und Moll");
    EXPECT_EQ(de1[0].text, "Hör auf die Terz.");
    EXPECT_EQ(de2[0].title, "Quinten");
    // Two text lines are joined by CR LF, and nothing follows the last one.
    EXPECT_EQ(de2[0].text, "Die Quinte ist offen.\r\nSie klingt hohl.");
    for (int e = 0; e < 2; ++e) {
        const auto& en = english.lessons[static_cast<size_t>(e)][0];
        const auto& de = german.lessons[static_cast<size_t>(e)][0];
        EXPECT_EQ(de.section, en.section);
        EXPECT_EQ(
            std::tie(de.exercise, de.weight, de.passPercent, de.fallbackPercent, de.questions),
            std::tie(en.exercise, en.weight, en.passPercent, en.fallbackPercent, en.questions));
    }
}

TEST(CourseTexts, TextsThatDoNotFitTheSourceAreRefusedWithTheirLine) {
    const std::string lesson2 = "[lesson]\nexercise: 2\ntitle: Quinten\n| Offen.\n";
    const std::string head = "title: Erste Schritte\n[lesson]\nexercise: 1\ntitle: Dur\n| Terz.\n";
    struct Case {
        std::string texts;
        const char* error;
    } cases[] = {
        {head, "texts: the source has more lessons than the texts (1)"},
        {head + lesson2 + lesson2, "texts line 10: the texts have more lessons than the source"},
        {"title: T\n[lesson]\nexercise: 2\ntitle: Dur\n| Terz.\n" + lesson2,
         "texts line 2: lesson 1 is of exercise 1 in the source, not 2"},
        {"title: T\n[lesson]\nexercise: 1\n| Terz.\n" + lesson2,
         "texts line 2: the lesson has no title"},
        {"title: T\n[lesson]\nexercise: 1\ntitle: Dur\n" + lesson2,
         "texts line 2: the lesson has no text"},
        {"title: T\n[lesson]\ntitle: Dur\n| Terz.\n" + lesson2,
         "texts line 2: the lesson does not say its exercise"},
        {"title: T\n[lesson]\nexercise: 1\ntitle: Dur\nquestions: 5\n| Terz.\n" + lesson2,
         "texts line 5: only titles"},
        {"author: A\n[lesson]\nexercise: 1\ntitle: Dur\n| Terz.\n" + lesson2,
         "texts line 1: the course has no title"},
    };
    for (const auto& c : cases) {
        try {
            ApplyCourseTexts(kSource, c.texts);
            // Reached when nothing was thrown. An exception of another type is not caught here and
            // fails the test as well.
            ADD_FAILURE() << "accepted:\n" << c.texts;
        } catch (const CourseSourceError& e) {
            // rfind from position 0 can match at the very beginning alone, so this asks whether
            // the message starts with the expected text; the rest of it may vary.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u)
                << e.what() << "\nexpected: " << c.error;
        }
    }
}

// Each translation the build compiled against its English course: same lessons, same
// settings, every title and text given.
TEST(ShippedCourseTranslations, HaveTheLessonsAndSettingsOfTheEnglishCourse) {
    // Compiled courses are read from the share folder beside the binaries, the .texts files from
    // the source tree, so the courses must be built before this test runs.
    const auto folder =
        std::filesystem::path(VL_BIN_DIR).parent_path() / "share" / "virandole" / "Language";
    int translations = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(VL_SOURCE_DIR) / "courses")) {
        if (entry.path().extension() != ".texts") continue;
        const std::string name = entry.path().stem().string();
        // The language is cut off at the last underscore: Stdtut_Italiano gives Stdtut, to be
        // compared with Stdtut_English.tut. A name without an underscore is kept whole.
        const std::string course = name.substr(0, name.rfind('_'));
        SCOPED_TRACE(name);
        ++translations;
        const CourseFile english =
            LoadCourseFile(ReadWholeFile(folder / (course + "_English.tut")));
        const CourseFile translated = LoadCourseFile(ReadWholeFile(folder / (name + ".tut")));
        EXPECT_NE(translated.header.title, english.header.title);
        for (size_t e = 0; e < english.lessons.size(); ++e) {
            // Must hold before the inner loop uses the English count to index the translated
            // lessons; a difference ends the test here.
            ASSERT_EQ(translated.lessons[e].size(), english.lessons[e].size())
                << "exercise " << e + 1;
            for (size_t n = 0; n < english.lessons[e].size(); ++n) {
                const auto& en = english.lessons[e][n];
                const auto& tr = translated.lessons[e][n];
                EXPECT_EQ(tr.section, en.section) << "exercise " << e + 1 << " lesson " << n + 1;
                EXPECT_EQ(tr.questions, en.questions);
                EXPECT_EQ(tr.passPercent, en.passPercent);
                EXPECT_EQ(tr.fallbackPercent, en.fallbackPercent);
                // A lesson title may equal the English one and need only be present; the lesson
                // text and the course title must differ.
                EXPECT_FALSE(tr.title.empty());
                EXPECT_FALSE(tr.text.empty());
                EXPECT_NE(tr.text, en.text)
                    << "exercise " << e + 1 << " lesson " << n + 1 << " is not translated";
            }
        }
    }
    // With no .texts file in the folder the loop would check nothing and the test would still
    // pass.
    EXPECT_GT(translations, 0);
}

}  // namespace
}  // namespace vl
