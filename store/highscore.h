// The high-score file of a tutor course ("<course>.HiS" beside the course file): the best
// points per lesson of every user who has played the course.
//
// Layout: a 100-byte header (lesson count N, the course's lesson index table, its title and a
// CRC-32 of bytes 0..95), then per user a 72-byte entry (id, display name, class name, a CRC-32
// of bytes 0..67 carried on over the points) followed by N point bytes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vl {

using LessonIndexTable = std::array<int16_t, 20>;

// What the high-score file needs of a course.
struct HighScoreCourse {
    std::string title;
    LessonIndexTable table{};
};

struct HighScoreUser {
    uint16_t id = 0;
    std::string displayName;
    std::string className;
};

// The course path with its last four characters replaced by ".HiS".
std::filesystem::path HighScoreFileOf(const std::filesystem::path& coursePath);

// Points of a tutor run with a lesson of weight `weight`: the percentage (or, for point
// exercises, the score) times the weight / 100, at most 255.
int HighScorePoints(int exercise, int score, int questions, int weight);

// Raises the user's points of a lesson (1-based within its exercise) when they are higher.
// A missing or stale header is made from `courseHeader`. The file is replaced whole.
bool UpdateHighScore(const std::filesystem::path& coursePath,
                     const std::function<std::optional<HighScoreCourse>()>& courseHeader,
                     const HighScoreUser& user, int exercise, int points, int lessonNumber);

// Deletes a high-score file that does not belong to the course's lesson table (any longer).
// Returns whether a file was deleted.
bool CheckHighScoreFile(const std::filesystem::path& coursePath, const LessonIndexTable& table);

struct tHighScoreListItem {
    uint16_t userId = 0;
    std::string displayName;
    std::string className;
    // [0] the total over the offered exercises, [e] the sum of exercise e's lessons.
    std::array<int, 13> sums{};
};

struct HighScoreList {
    std::string title;
    LessonIndexTable table{};
    std::vector<tHighScoreListItem> items;
};

// Reads a high-score file; nullopt when it is missing or has no complete header.
std::optional<HighScoreList> ReadHighScores(const std::filesystem::path& file);

// The users by one sum (0 total, else an exercise), highest first; users without points are
// left out; equal sums keep the order of the file.
std::vector<const tHighScoreListItem*> RankHighScores(const HighScoreList& list, int sumIndex);

}  // namespace vl
