// Version 4 course files, converted on reading: the older catalogue, lessons of exercises
// 1..10 with the older exercise blocks, texts in two parts.
#include <algorithm>

#include "base/byte_io.h"
#include "base/short_string.h"
#include "setup/catalog_v4.h"
#include "setup/setup_convert.h"
#include "tutor/course_file.h"

namespace vl {
namespace {

// A version 4 lesson is this fixed record followed by the second part of its text, so the start of
// the next lesson is known only once the length at byte 446 has been read.
constexpr size_t kLessonV4Size = 448;

// The lesson's older exercise block made into the 168-byte section of the current format.
std::array<uint8_t, kLessonSectionSize> ConvertSection(int exercise,
                                                       std::span<const uint8_t> oldBlock) {
    // Both setups start from defaults, so whatever the lesson's block does not reach holds a
    // default and not a random value.
    tExSetupV4 old = DefaultSetupV4();
    auto place = old.Block(exercise);
    std::copy_n(oldBlock.begin(), std::min(place.size(), oldBlock.size()), place.begin());
    tExSetupV5 converted = DefaultSetup();
    ConvertExerciseV4ToV5(exercise, old, converted);
    // The zero fill matters when the exercise's part is shorter than 168 bytes: the rest of the
    // section then stays zero.
    std::array<uint8_t, kLessonSectionSize> section{};
    auto part = converted.ExercisePart(exercise);
    std::copy_n(part.begin(), std::min(part.size(), section.size()), section.begin());
    return section;
}

}  // namespace

CourseFile ParseCourseFileV4(std::span<const uint8_t> bytes) {
    auto header = ParseCourseHeader(bytes);
    if (!header || header->mark != kCourseMarkV4) throw FormatError("not a version 4 course file");
    CourseFile course;
    course.version = 4;
    course.header = *header;
    ByteReader r(bytes);
    r.seek(kCourseHeaderSize);
    ConvertCatalogV4ToV5(tChordDataV4::FromBytes(r.take(tChordDataV4::kSize)), course.catalog);
    size_t listed = 0;
    for (int e = 1; e <= 10; ++e)
        listed += static_cast<size_t>(course.header.Lessons(e));
    // Each listed lesson needs at least its 448-byte record, so 70 lessons need 31,360 bytes
    // before any text. A table that claims more is refused before the first lesson is read.
    if (listed * kLessonV4Size > r.remaining())
        throw FormatError("the lesson table lists " + std::to_string(listed) +
                          " lessons, more than the file holds");
    for (int e = 1; e <= 10; ++e) {
        for (int n = 0; n < course.header.Lessons(e); ++n) {
            auto rec = r.take(kLessonV4Size);
            TTutorItemV5 item;
            item.title = CleanText(ShortString<51>::Load(rec.data()).bytes());
            item.exercise = static_cast<uint8_t>(e);
            item.weight = 20;
            item.passPercent = std::min<uint8_t>(rec[308], 100);
            item.fallbackPercent = std::min<uint8_t>(rec[309], 100);
            item.questions = LoadLE<uint16_t>(rec.data() + 310);
            // The older block runs from byte 316 to 445, which is 130 bytes; the text length
            // follows it at 446.
            item.section = ConvertSection(e, rec.subspan(316, 446 - 316));
            // The first part of the text sits in the record, a length byte and up to 255
            // characters from byte 52. The second part comes after the record and is taken whole,
            // even if it is cut below, so that the reader stands at the next record.
            std::string text(ShortString<255>::Load(rec.data() + 52).bytes());
            auto extra = r.take(LoadLE<uint16_t>(rec.data() + 446));
            text.append(reinterpret_cast<const char*>(extra.data()), extra.size());
            // The cut is made before the conversion to UTF-8, so the limit counts stored bytes and
            // the resulting string can be longer than 2048.
            if (text.size() > kLessonTextMax) text.resize(kLessonTextMax);
            item.text = CleanText(text);
            course.lessons[static_cast<size_t>(e - 1)].push_back(std::move(item));
        }
    }
    return course;
}

CourseFile LoadCourseFile(std::span<const uint8_t> bytes) {
    auto header = ParseCourseHeader(bytes);
    if (!header) throw FormatError("not a course file");
    return header->mark == kCourseMarkV4 ? ParseCourseFileV4(bytes) : ParseCourseFile(bytes);
}

}  // namespace vl
