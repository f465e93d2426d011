/*
 * Holds the rules per exercise and builds the default records, checksums and keys for stored users
 * and results. The exercise rules are shared: CapLessonPointers combines IsOfferedExercise with
 * LessonLimit, and the high scores use the same tests for their points and totals.
 */
#include "store/records.h"

#include <cmath>
#include <cstdio>

#include "base/crc32.h"

namespace vl {

bool ScoreCountsCorrectAnswers(int exercise) {
    switch (exercise) {
        case 1:
        case 2:
        case 3:
        case 7:
        case 8:
        case 12:
            return true;
        default:
            return false;
    }
}

bool IsOfferedExercise(int exercise) {
    return exercise == 1 || exercise == 2 || exercise == 3 || exercise == 5;
}

int LessonLimit(int course, int exercise) {
    static const int kLimits[2][12] = {
        {16, 22, 42, 0, 30, 0, 0, 0, 0, 0, 0, 0},
        {9, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0},
    };
    // Out-of-range arguments give 0, the same answer as an exercise without a limit, so callers
    // must not take 0 as a cap.
    if (course < 0 || course > 1 || exercise < 1 || exercise > 12) return 0;
    return kLimits[course][exercise - 1];
}

uint32_t TFileUserV5::ComputeCrc() const {
    return Crc32(std::span(b).first(kCrc));
}

// Only lowers pointers: in course 0, exercise 3, a pointer of 50 becomes 42. Exercise 2 of course
// 1 has limit 0 and is left alone.
void TFileUserV5::CapLessonPointers() {
    for (int course = 0; course <= 1; ++course) {
        for (int e = 1; e <= 12; ++e) {
            int limit = LessonLimit(course, e);
            if (IsOfferedExercise(e) && limit > 0 && LessonPointer(course, e) > limit) {
                SetLessonPointer(course, e, limit);
            }
        }
    }
}

TFileUserV5 DefaultUserRecord() {
    TFileUserV5 r;
    r.SetId(1);
    r.SetAccess(1);
    r.b[484] = 1;
    r.b[485] = 1;
    r.b[487] = 1;
    r.SetCurrentCourse(0);
    for (int c = 0; c < TFileUserV5::kCourses; ++c)
        for (int e = 1; e <= TFileUserV5::kExerciseSlots; ++e)
            r.SetLessonPointer(c, e, 1);
    return r;
}

TFileCommonV5 DefaultCommonBlock() {
    TFileCommonV5 c;
    const uint8_t head[8] = {1, 1, 0, 0, 1, 1, 0, 1};
    std::memcpy(c.b.data(), head, sizeof head);
    c.set<uint16_t>(TFileCommonV5::kNextClassId, 1);
    // Starts at 2 because DefaultUserRecord already uses id 1.
    c.set<uint16_t>(TFileCommonV5::kNextUserId, 2);
    c.b[15] = 1;
    return c;
}

TFileResultExtV5 TFileResultExtV5::Make(uint16_t correct, uint16_t asked,
                                        std::string_view nameUtf8) {
    TFileResultExtV5 d;
    d.set(kCorrect, correct);
    d.set(kAsked, asked);
    d.setStr<51>(kName, nameUtf8);
    return d;
}

// Stops before the checksum field and carries on over the details, so their order matters. Both
// overloads give the same value for the same bytes.
uint32_t ResultBlockChecksum(std::span<const uint8_t> header294,
                             std::span<const uint8_t> detailBytes) {
    uint32_t c = Crc32(header294.first(TFileResultHeaderV5::kChecksum));
    return Crc32Continue(c, detailBytes);
}

uint32_t ResultBlockChecksum(const TFileResultHeaderV5& h,
                             std::span<const TFileResultExtV5> details) {
    uint32_t c = Crc32(std::span(h.b).first(TFileResultHeaderV5::kChecksum));
    for (const auto& d : details)
        c = Crc32Continue(c, d.b);
    return c;
}

std::string ResultKey(int exercise, TDateTime start) {
    // Cuts off the fraction so that "%.0f" cannot round up. A start of 2.5 with exercise 3 gives
    // 250000 and the key "2500003".
    double k = std::trunc(start * 100000.0);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.0f%d", k, exercise);
    return buf;
}

CustomSlotRange CustomNameSlots(int exercise) {
    switch (exercise) {
        case 1:
            return {28, 120};
        case 2:
            return {38, 120};
        case 7:
            return {27, 120};
        case 8:
            return {32, 120};
        case 10:
            return {1, 120};
        default:
            return {};
    }
}

}  // namespace vl
