// Tutor course files (.tut): a header, the course's own copy of the catalogue, and the lessons
// of exercises 1..12, each a lesson record followed by its text. The program only reads them;
// `virandole-tool course compile` makes them (course_compiler.h).
//
// Version 5 (mark 0x5EAA at byte 0): 448-byte header (title String[51] at 2, description
// String[255] at 54, author String[39] at 310, lesson index table 20 x int16 at 354), the
// 54,360-byte catalogue at 448, lessons from 54,808: 236-byte records (title String[51],
// exercise, weight, pass and fall-back percent, question count uint16 at 56, the lesson's
// 168-byte setup section at 58, text length uint16 at 234) each followed by its text.
// Version 4 (mark 0x5EA5 at byte 388): the same header two bytes lower, the older 26,940-byte
// catalogue and 448-byte lesson records of exercises 1..10.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "music/chord_data.h"
#include "setup/setup_record.h"
#include "store/highscore.h"

namespace vl {

constexpr uint16_t kCourseMarkV5 = 0x5EAA;
constexpr uint16_t kCourseMarkV4 = 0x5EA5;
constexpr size_t kCourseHeaderSize = 448;
constexpr size_t kLessonRecordSize = 236;
constexpr size_t kLessonSectionSize = 168;
constexpr size_t kLessonTextMax = 2048;
constexpr size_t kCourseLessonsOffset = kCourseHeaderSize + tChordData::kSize;  // 54,808

struct tTutorHeaderV5 {
    uint16_t mark = kCourseMarkV5;
    std::string title, description, author;  // UTF-8
    LessonIndexTable table{};                // T[0..19]; exercise e has lessons T[e-1]..T[e]-1
    int Lessons(int exercise) const;
    int TotalLessons() const { return table[12] > 0 ? table[12] : 0; }
};

struct TTutorItemV5 {
    std::string title;  // UTF-8
    uint8_t exercise = 0;
    uint8_t weight = 0;
    uint8_t passPercent = 0;
    uint8_t fallbackPercent = 0;
    uint16_t questions = 0;
    std::array<uint8_t, kLessonSectionSize> section{};
    std::string text;  // UTF-8, "\r\n" line breaks, plain text (links are shown, never run)
};

struct CourseFile {
    int version = 5;
    tTutorHeaderV5 header;  // the table as stored (0-based)
    tChordData catalog;
    // Every lesson in file order; lessons[e - 1] are exercise e's.
    std::array<std::vector<TTutorItemV5>, 12> lessons;
};

// Stored text as shown: Windows-1252 to UTF-8, without NULs and other control characters
// (line breaks and tabs stay).
std::string CleanText(std::string_view cp1252);

// The header alone; nullopt for a file of neither version or too short. An empty title is
// left empty here (the reader of a path puts the file name there).
std::optional<tTutorHeaderV5> ParseCourseHeader(std::span<const uint8_t> bytes);

// The whole course. Throws FormatError naming what does not fit: a table that runs backwards
// or past the file, a lesson listed under another exercise, a text longer than its record
// claims. Texts longer than 2048 bytes are cut there.
CourseFile ParseCourseFile(std::span<const uint8_t> bytes);

// A version 4 course converted: catalogue, lessons of exercises 1..10 with weight 20 and their
// older exercise blocks made into current sections, texts joined from their two parts.
CourseFile ParseCourseFileV4(std::span<const uint8_t> bytes);
// Either version.
CourseFile LoadCourseFile(std::span<const uint8_t> bytes);

// Version 5 bytes of a course (the compiler's output).
std::vector<uint8_t> CourseFileBytes(const tTutorHeaderV5& header, const tChordData& catalog,
                                     const std::array<std::vector<TTutorItemV5>, 12>& lessons);

// Whether a lesson's section selects user-defined answer types of the course's catalogue:
// item flags of the user slots (exercise 1 from 28, 7 from 27, 8 from 32, 10 from 1, up to 120)
// or, for exercise 9, byte 3 between 31 and 49. Version 4 files scan slots up to 60 only and
// have no rule for exercise 9.
bool SectionUsesOwnAnswerTypes(int exercise, std::span<const uint8_t, kLessonSectionSize> section,
                               int version = 5);

// A setup with the lesson's section copied into its exercise's part (the rest of `base` kept),
// as the lesson is applied to its exercise. The exercise must be 1..12.
tExSetupV5 SetupOfLesson(const TTutorItemV5& lesson, const tExSetupV5& base = DefaultSetup());

}  // namespace vl
