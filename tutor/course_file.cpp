/*
 * Turns version 5 course bytes into a header, a catalogue and lesson lists per exercise, and
 * writes them back in the same layout. The lesson index table ties the two directions together:
 * the difference between neighbouring entries says how many records an exercise has, and the
 * writer rebuilds the entries from the list sizes, ignoring the table in the header it is given.
 * Lessons must be read in sequence, because each text length decides where the next record starts.
 * Two further functions examine a lesson's setup section and lay it over a full setup.
 */
#include "tutor/course_file.h"

#include <algorithm>

#include "base/byte_io.h"
#include "base/codepage.h"
#include "base/short_string.h"

namespace vl {

std::string CleanText(std::string_view cp1252) {
    std::string kept;
    kept.reserve(cp1252.size());
    for (char c : cp1252) {
        // Where char is signed, bytes from 0x80 up are negative; without the cast, accented
        // letters would fail the 0x20 test and be dropped.
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 || c == '\r' || c == '\n' || c == '\t') kept += c;
    }
    return Cp1252ToUtf8(kept);
}

namespace {

template <size_t N>
std::string Str(const uint8_t* p) {
    return CleanText(ShortString<N>::Load(p).bytes());
}

// A stored 1, 3, 3, 6 becomes 0, 2, 2, 5. The differences stay the same, but TotalLessons() takes
// entry 12 directly as a count and needs the zero base.
LessonIndexTable ReadTable(const uint8_t* p) {
    LessonIndexTable t{};
    for (size_t i = 0; i < 20; ++i)
        t[i] = LoadLE<int16_t>(p + 2 * i);
    // Some files count from 1.
    if (t[0] == 1)
        for (auto& x : t)
            x = static_cast<int16_t>(x - 1);
    return t;
}

// Needs e in 1..19, as it reads entries e - 1 and e. A falling pair gives 0, since a negative
// count would become huge when ParseCourseFile casts it to size_t.
int Count(const LessonIndexTable& t, int e) {
    int n = t[static_cast<size_t>(e)] - t[static_cast<size_t>(e - 1)];
    return n > 0 ? n : 0;
}

TTutorItemV5 ReadLessonV5(ByteReader& r) {
    auto rec = r.take(kLessonRecordSize);
    TTutorItemV5 item;
    item.title = Str<51>(rec.data());
    item.exercise = rec[52];
    item.weight = rec[53];
    item.passPercent = std::min<uint8_t>(rec[54], 100);
    item.fallbackPercent = std::min<uint8_t>(rec[55], 100);
    item.questions = LoadLE<uint16_t>(rec.data() + 56);
    std::copy_n(rec.begin() + 58, kLessonSectionSize, item.section.begin());
    uint16_t len = LoadLE<uint16_t>(rec.data() + 234);
    // The whole stored text is consumed even when only its first 2048 bytes are kept; otherwise
    // the rest would be read as the next lesson record.
    auto text = r.take(len);
    size_t keep = std::min<size_t>(len, kLessonTextMax);
    item.text = CleanText(std::string_view(reinterpret_cast<const char*>(text.data()), keep));
    return item;
}

}  // namespace

int tTutorHeaderV5::Lessons(int exercise) const {
    if (exercise < 1 || exercise > 19) return 0;
    return Count(table, exercise);
}

std::optional<tTutorHeaderV5> ParseCourseHeader(std::span<const uint8_t> bytes) {
    // This check also covers the reads at fixed offsets below, including the mark at 388.
    if (bytes.size() < kCourseHeaderSize) return std::nullopt;
    const uint8_t* p = bytes.data();
    tTutorHeaderV5 h;
    size_t shift;
    if (LoadLE<uint16_t>(p) == kCourseMarkV5) {
        h.mark = kCourseMarkV5;
        shift = 0;
    } else if (LoadLE<uint16_t>(p + 388) == kCourseMarkV4) {
        h.mark = kCourseMarkV4;
        // Version 4 has no leading mark, so its fields start two bytes earlier: the title at 0
        // instead of 2, the table at 352 instead of 354.
        shift = 2;
    } else {
        return std::nullopt;
    }
    h.title = Str<51>(p + 2 - shift);
    h.description = Str<255>(p + 54 - shift);
    h.author = Str<39>(p + 310 - shift);
    h.table = ReadTable(p + 354 - shift);
    return h;
}

CourseFile ParseCourseFile(std::span<const uint8_t> bytes) {
    auto header = ParseCourseHeader(bytes);
    if (!header) throw FormatError("not a course file");
    if (header->mark != kCourseMarkV5) throw FormatError("a version 4 course file");
    CourseFile course;
    course.header = *header;
    ByteReader r(bytes);
    r.seek(kCourseHeaderSize);
    course.catalog = tChordData::FromBytes(r.take(tChordData::kSize));
    // The table decides how many records are read: it must fit the file before anything is.
    size_t listed = 0;
    for (int e = 1; e <= 12; ++e)
        listed += static_cast<size_t>(Count(course.header.table, e));
    // Texts are not counted, so this is a lower bound: 3 listed lessons need at least 708 bytes.
    if (listed * kLessonRecordSize > r.remaining())
        throw FormatError("the lesson table lists " + std::to_string(listed) +
                          " lessons, more than the file holds");
    for (int e = 1; e <= 12; ++e) {
        for (int n = 1; n <= Count(course.header.table, e); ++n) {
            TTutorItemV5 item = ReadLessonV5(r);
            if (item.exercise != e) {
                throw FormatError("lesson " + std::to_string(n) + " of exercise " +
                                  std::to_string(e) + " is marked as exercise " +
                                  std::to_string(item.exercise));
            }
            course.lessons[static_cast<size_t>(e - 1)].push_back(std::move(item));
        }
    }
    return course;
}

std::vector<uint8_t> CourseFileBytes(const tTutorHeaderV5& header, const tChordData& catalog,
                                     const std::array<std::vector<TTutorItemV5>, 12>& lessons) {
    ByteWriter w;
    w.u16(kCourseMarkV5);
    ShortString<51>::FromUtf8(header.title).Write(w);
    ShortString<255>::FromUtf8(header.description).Write(w);
    ShortString<39>::FromUtf8(header.author).Write(w);
    w.zeros(4);
    // Running total of lessons: lists of 2, 0 and 3 give entries 0, 2, 2, 5. Entries 13 to 19
    // repeat the total, so those exercises count as empty.
    int16_t at = 0;
    for (size_t e = 0; e <= 19; ++e) {
        if (e >= 1 && e <= 12)
            at = static_cast<int16_t>(at + static_cast<int16_t>(lessons[e - 1].size()));
        w.i16(at);
    }
    w.zeros(54);
    w.bytes(catalog.Raw());
    for (const auto& list : lessons) {
        for (const auto& item : list) {
            ShortString<51>::FromUtf8(item.title).Write(w);
            // Must match the list the item is in (index + 1), or ParseCourseFile will refuse the
            // result.
            w.u8(item.exercise);
            w.u8(item.weight);
            w.u8(item.passPercent);
            w.u8(item.fallbackPercent);
            w.u16(item.questions);
            w.bytes(item.section);
            w.zeros(8);
            // Converted before cutting, so the limit counts stored bytes and the cut cannot split
            // a UTF-8 sequence.
            std::string text = Utf8ToCp1252(item.text);
            if (text.size() > kLessonTextMax) text.resize(kLessonTextMax);
            w.u16(static_cast<uint16_t>(text.size()));
            w.bytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        }
    }
    return w.release();
}

bool SectionUsesOwnAnswerTypes(int exercise, std::span<const uint8_t, kLessonSectionSize> section,
                               int version) {
    int first = 0;
    switch (exercise) {
        case 1:
            first = 28;
            break;
        case 7:
            first = 27;
            break;
        case 8:
            first = 32;
            break;
        case 10:
            first = 1;
            break;
        case 9:
            return version >= 5 && section[3] >= 31 && section[3] <= 49;
        default:
            return false;
    }
    int last = version >= 5 ? 120 : 60;
    // Slots count from 1 and bytes from 0: slot 28 is section[27].
    for (int slot = first; slot <= last; ++slot)
        if (section[static_cast<size_t>(slot - 1)] != 0) return true;
    return false;
}

tExSetupV5 SetupOfLesson(const TTutorItemV5& lesson, const tExSetupV5& base) {
    tExSetupV5 setup = base;
    auto part = setup.ExercisePart(lesson.exercise);
    // The shorter of the two lengths is copied, so a part smaller than 168 bytes is not overrun
    // and a larger one keeps its tail from the base.
    std::copy_n(lesson.section.begin(), std::min(part.size(), kLessonSectionSize), part.begin());
    return setup;
}

}  // namespace vl
