/*
 * Keeps the best points per lesson for each user of a course and reads them back as sums for
 * ranking. UpdateHighScore reads, changes and replaces the file under one write lock, so two
 * running copies cannot overwrite each other's points; CheckHighScoreFile takes the same lock
 * before it deletes a file that no longer fits. The header's lesson table steers both writing and
 * reading: within an entry, exercise e's points start at T(e - 1) and end before T(e).
 * RankHighScores works on the list that ReadHighScores returns.
 */
#include "store/highscore.h"

#include <algorithm>

#include "base/crc32.h"
#include "base/files.h"
#include "base/messages.h"
#include "store/data_file.h"
#include "store/records.h"

namespace vl {
namespace {

constexpr size_t kHeaderSize = 100;
constexpr size_t kEntrySize = 72;

struct HighScoreHeader : RawRecord<kHeaderSize> {
    // The table's 20 two-byte values fill bytes 2 to 41, so the title starts at 42. The CRC comes
    // after everything it covers.
    enum : size_t { kCount = 0, kTable = 2, kTitle = 42, kCrc = 96 };
    uint16_t Count() const { return get<uint16_t>(kCount); }
    int16_t T(int i) const { return get<int16_t>(kTable + 2 * static_cast<size_t>(i)); }
    LessonIndexTable Table() const {
        LessonIndexTable t{};
        for (int i = 0; i < 20; ++i)
            t[static_cast<size_t>(i)] = T(i);
        return t;
    }
    uint32_t ComputeCrc() const { return Crc32(std::span(b).first(kCrc)); }
    bool CrcOk() const { return get<uint32_t>(kCrc) == ComputeCrc(); }
};

// The lesson count comes from table[12], where exercise 12 ends; a negative value counts as 0. The
// CRC is set last because it covers the other fields.
HighScoreHeader MakeHeader(const HighScoreCourse& c) {
    HighScoreHeader h;
    h.set<uint16_t>(HighScoreHeader::kCount,
                    static_cast<uint16_t>(std::max<int16_t>(c.table[12], 0)));
    for (int i = 0; i < 20; ++i)
        h.set<int16_t>(HighScoreHeader::kTable + 2 * static_cast<size_t>(i),
                       c.table[static_cast<size_t>(i)]);
    h.setStr<51>(HighScoreHeader::kTitle, c.title);
    h.set<uint32_t>(HighScoreHeader::kCrc, h.ComputeCrc());
    return h;
}

// Skips the entry's own CRC field: bytes 0 to 67 are summed, then the sum carries on from byte 72
// over the points.
uint32_t EntryCrc(const uint8_t* entry, size_t points) {
    return Crc32Continue(Crc32(std::span(entry, 68)), std::span(entry + kEntrySize, points));
}

}  // namespace

std::filesystem::path HighScoreFileOf(const std::filesystem::path& coursePath) {
    std::string s = coursePath.string();
    if (s.size() >= 4) s.resize(s.size() - 4);
    return s + ".HiS";
}

// Divisions are whole-number. 45 right of 50 gives 90, and a weight of 150 makes that 135; the cap
// of 255 fits the one byte a lesson has in the file.
int HighScorePoints(int exercise, int score, int questions, int weight) {
    if (questions <= 0) return 0;
    int v = ScoreCountsCorrectAnswers(exercise) ? score * 100 / questions : score;
    if (v <= 0) return 0;
    return std::min(255, v * weight / 100);
}

bool UpdateHighScore(const std::filesystem::path& coursePath,
                     const std::function<std::optional<HighScoreCourse>()>& courseHeader,
                     const HighScoreUser& user, int exercise, int points, int lessonNumber) {
    auto file = OpenDataFileForWrite(HighScoreFileOf(coursePath), "Error saving highscore (1)");
    if (!file) return false;
    try {
        std::vector<uint8_t> bytes = file->ReadAll();
        HighScoreHeader h;
        if (bytes.size() >= kHeaderSize) std::memcpy(h.b.data(), bytes.data(), kHeaderSize);
        // An empty or short file and a header with a wrong CRC both get a new header. Entries
        // already behind a full-size header stay, and are then walked with the new lesson count.
        if (bytes.size() < kHeaderSize || !h.CrcOk()) {
            std::optional<HighScoreCourse> course = courseHeader ? courseHeader() : std::nullopt;
            if (!course) {
                ShowErrorBox("Error saving highscore (2)");
                return false;
            }
            h = MakeHeader(*course);
            if (bytes.size() < kHeaderSize) bytes.resize(kHeaderSize);
            std::memcpy(bytes.data(), h.b.data(), kHeaderSize);
        }
        const size_t n = h.Count();
        // A lesson outside its exercise would land on another exercise's points.
        if (exercise < 1 || exercise > 12 || lessonNumber < 1 ||
            h.T(exercise - 1) + lessonNumber > h.T(exercise) ||
            static_cast<size_t>(h.T(exercise - 1) + lessonNumber - 1) >= n) {
            ShowErrorBox("Error saving highscore (3)");
            return false;
        }
        // Entry size depends on the lesson count: with 110 lessons each user takes 72 + 110 = 182
        // bytes.
        const size_t entry = kEntrySize + n;
        size_t at = kHeaderSize;
        for (; at + entry <= bytes.size(); at += entry)
            if (LoadLE<uint16_t>(bytes.data() + at) == user.id) break;
        if (at + entry > bytes.size()) {
            // Bytes left over after the last whole entry mean the file does not divide into
            // entries of this size, so nothing is appended or written.
            if (at != bytes.size()) {
                ShowErrorBox("Error saving highscore (4)");
                return false;
            }
            // The zero fill gives a new user 0 points in every lesson. Names are stored only here,
            // so a known user's entry keeps its earlier names.
            bytes.resize(at + entry, 0);
            StoreLE<uint16_t>(bytes.data() + at, user.id);
            ShortString<31>::FromUtf8(user.displayName).Store(bytes.data() + at + 2);
            ShortString<31>::FromUtf8(user.className).Store(bytes.data() + at + 34);
        }
        // If exercise 1 ends at 16, lesson 3 of exercise 2 is point byte 16 + 3 - 1 = 18.
        uint8_t& best =
            bytes[at + kEntrySize + static_cast<size_t>(h.T(exercise - 1) + lessonNumber - 1)];
        // Clamping comes before the cast; otherwise 300 would wrap to 44.
        best = static_cast<uint8_t>(std::max<int>(best, std::clamp(points, 0, 255)));
        // Must follow the change of points, which the CRC covers.
        StoreLE<uint32_t>(bytes.data() + at + 68, EntryCrc(bytes.data() + at, n));
        file->Replace(bytes);
        return true;
    } catch (const FileError& e) {
        ShowErrorBox("Error saving highscore (1)", e.what());
        return false;
    }
}

bool CheckHighScoreFile(const std::filesystem::path& coursePath, const LessonIndexTable& table) {
    auto path = HighScoreFileOf(coursePath);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;
    auto file = OpenDataFileForWrite(path, "Error checking highscore");
    if (!file) return false;
    try {
        HighScoreHeader h;
        // A short read, a bad CRC or a different table each make the file unfit. False is returned
        // for a fitting file as well as for a failure.
        bool fits = file->ReadAt(0, h.b) == kHeaderSize && h.CrcOk() && h.Table() == table;
        if (fits) return false;
        file->Remove();
        return true;
    } catch (const FileError& e) {
        ShowErrorBox("Error checking highscore", e.what());
        return false;
    }
}

std::optional<HighScoreList> ReadHighScores(const std::filesystem::path& path) {
    std::error_code ec;
    // Checked first because opening for reading would create a missing file.
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    const auto read = ReadWholeDataFile(path);
    if (!read) return std::nullopt;
    const std::vector<uint8_t>& bytes = *read;
    if (bytes.size() < kHeaderSize) return std::nullopt;
    HighScoreHeader h;
    std::memcpy(h.b.data(), bytes.data(), kHeaderSize);
    HighScoreList list;
    list.title = h.str<51>(HighScoreHeader::kTitle);
    list.table = h.Table();
    const size_t n = h.Count();
    for (size_t at = kHeaderSize; at + kEntrySize + n <= bytes.size(); at += kEntrySize + n) {
        tHighScoreListItem item;
        item.userId = LoadLE<uint16_t>(bytes.data() + at);
        item.displayName = LoadShortStringUtf8<31>(bytes.data() + at + 2);
        item.className = LoadShortStringUtf8<31>(bytes.data() + at + 34);
        const uint8_t* pts = bytes.data() + at + kEntrySize;
        for (int e = 1; e <= 12; ++e) {
            int sum = 0;
            // The bounds 0 and n keep a table with odd values from indexing outside the entry's
            // points.
            for (int i = std::max<int>(h.T(e - 1), 0); i < h.T(e) && static_cast<size_t>(i) < n;
                 ++i)
                sum += pts[i];
            item.sums[static_cast<size_t>(e)] = sum;
            if (IsOfferedExercise(e)) item.sums[0] += sum;
        }
        list.items.push_back(std::move(item));
    }
    return list;
}

// The pointers refer to list.items, so the list must outlive the result and stay unchanged. An
// index outside 0 to 12 gives an empty ranking.
std::vector<const tHighScoreListItem*> RankHighScores(const HighScoreList& list, int sumIndex) {
    std::vector<const tHighScoreListItem*> ranked;
    if (sumIndex < 0 || sumIndex > 12) return ranked;
    for (const auto& item : list.items)
        if (item.sums[static_cast<size_t>(sumIndex)] > 0) ranked.push_back(&item);
    std::stable_sort(ranked.begin(), ranked.end(), [&](const auto* a, const auto* b) {
        return a->sums[static_cast<size_t>(sumIndex)] > b->sums[static_cast<size_t>(sumIndex)];
    });
    return ranked;
}

}  // namespace vl
