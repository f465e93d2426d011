// The stored records of users and results: fixed-size little-endian blocks kept byte for byte,
// so reserved bytes and files written by other installations survive a load and a save.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/byte_io.h"
#include "base/datetime.h"
#include "base/short_string.h"

namespace vl {

// A fixed-size record as stored, with typed access to its fields.
template <size_t N>
struct RawRecord {
    static constexpr size_t kSize = N;
    std::array<uint8_t, N> b{};

    template <typename T>
    T get(size_t off) const {
        static_assert(std::is_trivially_copyable_v<T>);
        return LoadLE<T>(b.data() + off);
    }
    template <typename T>
    void set(size_t off, T v) {
        StoreLE<T>(b.data() + off, v);
    }
    // String[L] at `off` as UTF-8, and its stored Windows-1252 bytes.
    template <size_t L>
    std::string str(size_t off) const {
        return LoadShortStringUtf8<L>(b.data() + off);
    }
    template <size_t L>
    std::string_view rawStr(size_t off) const {
        size_t len = b[off] > L ? L : b[off];
        return {reinterpret_cast<const char*>(b.data() + off + 1), len};
    }
    // Longer text is cut to L characters.
    template <size_t L>
    void setStr(size_t off, std::string_view utf8) {
        StoreShortStringUtf8<L>(b.data() + off, utf8);
    }
    template <size_t L>
    void setRawStr(size_t off, std::string_view cp1252) {
        ShortString<L>::FromBytes(cp1252).Store(b.data() + off);
    }

    std::span<const uint8_t> bytes() const { return b; }
    friend bool operator==(const RawRecord&, const RawRecord&) = default;
};

// A record of type R from its R::kSize stored bytes.
template <typename R>
R LoadRecord(const uint8_t* p) {
    R r;
    std::memcpy(r.b.data(), p, R::kSize);
    return r;
}

// The whole records of type R in `bytes`, in order; a fragment behind the last is left out.
template <typename R>
std::vector<R> LoadRecords(std::span<const uint8_t> bytes) {
    std::vector<R> records;
    records.reserve(bytes.size() / R::kSize);
    for (size_t off = 0; off + R::kSize <= bytes.size(); off += R::kSize)
        records.push_back(LoadRecord<R>(bytes.data() + off));
    return records;
}

// ---- Users.da5 / Users.re5: one user ------------------------------------------------------

// Exercises whose score is the number of correct answers (the others store average points).
bool ScoreCountsCorrectAnswers(int exercise);
// Exercises 1, 2, 3 and 5: the ones this product offers in the tutor and the statistics.
bool IsOfferedExercise(int exercise);
// Lessons kept per course (0 standard, 1 jazz) and exercise; 0 when not limited or not offered.
int LessonLimit(int course, int exercise);

struct TFileUserV5 : RawRecord<1256> {
    enum : size_t {
        kId = 0,
        kAccess = 2,
        kUserName = 4,
        kFullName = 68,
        kEmail = 100,
        kOptions = 483,
        kMayAdvanceUnpassed = 485,
        kSetupOrigin = 491,
        kCurrentCourse = 492,
        kLessonPointers = 496,
        kOtherCoursePath = 736,
        kLastSetupPath = 992,
        kClassId = 1248,
        kCrc = 1252,
    };
    static constexpr int kCourses = 3;
    static constexpr int kExerciseSlots = 20;

    uint16_t Id() const { return get<uint16_t>(kId); }
    void SetId(uint16_t id) { set(kId, id); }
    uint8_t Access() const { return b[kAccess]; }
    void SetAccess(uint8_t a) { b[kAccess] = a; }
    std::string UserName() const { return str<31>(kUserName); }
    void SetUserName(std::string_view utf8) { setStr<31>(kUserName, utf8); }
    std::string FullName() const { return str<31>(kFullName); }
    void SetFullName(std::string_view utf8) { setStr<31>(kFullName, utf8); }
    std::string Email() const { return str<127>(kEmail); }
    void SetEmail(std::string_view utf8) { setStr<127>(kEmail, utf8); }
    bool MayAdvanceUnpassed() const { return b[kMayAdvanceUnpassed] == 1; }
    uint8_t SetupOrigin() const { return b[kSetupOrigin]; }
    void SetSetupOrigin(uint8_t v) { b[kSetupOrigin] = v; }
    int32_t CurrentCourse() const { return get<int32_t>(kCurrentCourse); }
    void SetCurrentCourse(int32_t c) { set(kCurrentCourse, c); }
    // Course 0..2, exercise 1..20; the lesson number is 1-based.
    static size_t LessonPointerOffset(int course, int exercise) {
        return kLessonPointers + 80 * static_cast<size_t>(course) +
               4 * static_cast<size_t>(exercise - 1);
    }
    int32_t LessonPointer(int course, int exercise) const {
        return get<int32_t>(LessonPointerOffset(course, exercise));
    }
    void SetLessonPointer(int course, int exercise, int32_t lesson) {
        set(LessonPointerOffset(course, exercise), lesson);
    }
    std::string OtherCoursePath() const { return str<255>(kOtherCoursePath); }
    void SetOtherCoursePath(std::string_view utf8) { setStr<255>(kOtherCoursePath, utf8); }
    std::string LastSetupPath() const { return str<255>(kLastSetupPath); }
    void SetLastSetupPath(std::string_view utf8) { setStr<255>(kLastSetupPath, utf8); }
    int16_t ClassId() const { return get<int16_t>(kClassId); }
    void SetClassId(int16_t id) { set(kClassId, id); }

    uint32_t StoredCrc() const { return get<uint32_t>(kCrc); }
    uint32_t ComputeCrc() const;
    bool CrcOk() const { return StoredCrc() == ComputeCrc(); }
    void UpdateCrc() { set(kCrc, ComputeCrc()); }

    // Lowers the lesson pointers of the standard and jazz courses to their lesson limits.
    void CapLessonPointers();
};

// The record a new user starts from: id 1, access level 1, options 484, 485 and 487 set,
// the standard course and lesson 1 everywhere.
TFileUserV5 DefaultUserRecord();

// ---- Common.da5: the id counters ----------------------------------------------------------

struct TFileCommonV5 : RawRecord<272> {
    enum : size_t { kNextClassId = 8, kNextUserId = 10 };
    uint16_t NextClassId() const { return get<uint16_t>(kNextClassId); }
    uint16_t NextUserId() const { return get<uint16_t>(kNextUserId); }
};
TFileCommonV5 DefaultCommonBlock();

// ---- Class.da5 ------------------------------------------------------------------------------

struct TFileClassV5 : RawRecord<44> {
    enum : size_t { kName = 0, kId = 40 };
    std::string Name() const { return str<39>(kName); }
    uint16_t Id() const { return get<uint16_t>(kId); }
};

// ---- ResNNN.da5: result blocks --------------------------------------------------------------

constexpr int kAnswerTypePairs = 37;
// The most detail records a block can carry: one per user-defined answer type slot.
constexpr int kMaxResultDetails = 120;

struct TFileResultHeaderV5 : RawRecord<294> {
    enum : size_t {
        kUserId = 0,
        kExercise = 2,
        kStart = 4,
        kDuration = 12,
        kAnswerTime = 20,
        kCourseTitle = 28,
        kLessonTitle = 80,
        kLessonNumber = 132,
        kLessonQuestions = 134,
        kScore = 136,
        kQuestions = 138,
        kItems = 140,
        kCount = 288,
        kChecksum = 290,
    };
    uint16_t UserId() const { return get<uint16_t>(kUserId); }
    void SetUserId(uint16_t v) { set(kUserId, v); }
    uint16_t Exercise() const { return get<uint16_t>(kExercise); }
    void SetExercise(uint16_t v) { set(kExercise, v); }
    TDateTime Start() const { return get<double>(kStart); }
    void SetStart(TDateTime v) { set(kStart, v); }
    TDateTime Duration() const { return get<double>(kDuration); }
    void SetDuration(TDateTime v) { set(kDuration, v); }
    TDateTime AnswerTime() const { return get<double>(kAnswerTime); }
    void SetAnswerTime(TDateTime v) { set(kAnswerTime, v); }
    std::string CourseTitle() const { return str<51>(kCourseTitle); }
    void SetCourseTitle(std::string_view utf8) { setStr<51>(kCourseTitle, utf8); }
    std::string LessonTitle() const { return str<51>(kLessonTitle); }
    void SetLessonTitle(std::string_view utf8) { setStr<51>(kLessonTitle, utf8); }
    uint16_t LessonNumber() const { return get<uint16_t>(kLessonNumber); }
    void SetLessonNumber(uint16_t v) { set(kLessonNumber, v); }
    uint16_t LessonQuestions() const { return get<uint16_t>(kLessonQuestions); }
    void SetLessonQuestions(uint16_t v) { set(kLessonQuestions, v); }
    uint16_t Score() const { return get<uint16_t>(kScore); }
    void SetScore(uint16_t v) { set(kScore, v); }
    uint16_t Questions() const { return get<uint16_t>(kQuestions); }
    void SetQuestions(uint16_t v) { set(kQuestions, v); }
    // Answer type k = 1..37: correct and asked.
    uint16_t ItemCorrect(int k) const {
        return get<uint16_t>(kItems + 4 * static_cast<size_t>(k - 1));
    }
    uint16_t ItemAsked(int k) const {
        return get<uint16_t>(kItems + 4 * static_cast<size_t>(k - 1) + 2);
    }
    void SetItem(int k, uint16_t correct, uint16_t asked) {
        set(kItems + 4 * static_cast<size_t>(k - 1), correct);
        set(kItems + 4 * static_cast<size_t>(k - 1) + 2, asked);
    }
    uint16_t Count() const { return get<uint16_t>(kCount); }
    void SetCount(uint16_t v) { set(kCount, v); }
    uint32_t Checksum() const { return get<uint32_t>(kChecksum); }
    void SetChecksum(uint32_t v) { set(kChecksum, v); }
};

struct TFileResultExtV5 : RawRecord<56> {
    enum : size_t { kCorrect = 0, kAsked = 2, kName = 4 };
    uint16_t Correct() const { return get<uint16_t>(kCorrect); }
    uint16_t Asked() const { return get<uint16_t>(kAsked); }
    std::string Name() const { return str<51>(kName); }
    static TFileResultExtV5 Make(uint16_t correct, uint16_t asked, std::string_view nameUtf8);
};

// The block checksum: the CRC-32 of header bytes 0..289, then the same register carried on
// over the detail bytes without a new start value or final complement.
uint32_t ResultBlockChecksum(std::span<const uint8_t> header294,
                             std::span<const uint8_t> detailBytes);
uint32_t ResultBlockChecksum(const TFileResultHeaderV5& h,
                             std::span<const TFileResultExtV5> details);

// "Trunc(start x 100000)" followed by the exercise number, the key of a block in the list.
std::string ResultKey(int exercise, TDateTime start);

// ---- Chord.da5: user-defined answer types ---------------------------------------------------

struct TFileCustomNameV5 : RawRecord<106> {
    enum : size_t { kExercise = 0, kToneCount = 1, kEntry = 2, kStructure = 6, kName = 54 };
    static constexpr size_t kStructureSize = 48;
    uint8_t Exercise() const { return b[kExercise]; }
    uint8_t ToneCount() const { return b[kToneCount]; }
    uint16_t Entry() const { return get<uint16_t>(kEntry); }
    std::string Name() const { return str<51>(kName); }
};

// The user-defined slots of an exercise's catalogue section: first..120; {0, 0} when the
// exercise has none. Exercise 2's records are read but never written.
struct CustomSlotRange {
    int first = 0, last = 0;
};
CustomSlotRange CustomNameSlots(int exercise);

}  // namespace vl
