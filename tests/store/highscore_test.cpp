// The high-score files of the tutor courses.
#include <gtest/gtest.h>

#include "base/crc32.h"
#include "base/files.h"
#include "store/highscore.h"
#include "store_fixture.h"

namespace vl {
namespace {

using vltest::StoreTest;

// Scores go in through UpdateHighScore, which writes a file whose path HighScoreFileOf derives
// from the course path, and come back either as raw bytes or through ReadHighScores and
// RankHighScores. The course description is handed over by a callback, so a test can withhold it.
// The tests check the byte layout, the checksums, the refusals with their messages, and the
// ranking order.
class HighScoreTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        course = root / "Common" / "Stdtut_English.tut";
        std::filesystem::create_directories(course.parent_path());
        // Exercise 1: lessons 0..2, exercise 2: 3..4, exercise 5: 5.
        info.title = "Standard";
        // The entries are running totals: an exercise has as many lessons as its entry exceeds the
        // one before, so exercises 3 and 4 (5, 5) have none. The last entry, 6, is the number of
        // score bytes each user gets.
        info.table = {0, 3, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6};
    }
    bool Update(uint16_t user, int exercise, int points, int lesson) {
        return UpdateHighScore(
            course, [&] { return std::optional(info); },
            {user, "User " + std::to_string(user), "Choir"}, exercise, points, lesson);
    }
    std::filesystem::path course;
    HighScoreCourse info;
};

// The score becomes a percentage of the questions and then a share of the weight. No questions
// give 0 instead of a division by zero, and 600 % of 255 ends at 255, which still fits one byte.
TEST(HighScorePoints, PercentTimesWeight) {
    EXPECT_EQ(HighScorePoints(1, 17, 20, 20), 17);  // 85 %
    EXPECT_EQ(HighScorePoints(1, 18, 20, 20), 18);  // 90 %
    EXPECT_EQ(HighScorePoints(5, 90, 10, 50), 45);  // rhythm scores are points already
    EXPECT_EQ(HighScorePoints(1, 5, 0, 20), 0);
    EXPECT_EQ(HighScorePoints(5, 600, 10, 255), 255);
}

TEST_F(HighScoreTest, TheBestPointsPerLessonAreKeptWithChecksums) {
    ASSERT_TRUE(Update(7, 2, HighScorePoints(2, 17, 20, 20), 2));
    ASSERT_TRUE(Update(7, 2, HighScorePoints(2, 18, 20, 20), 2));
    // 10 of 20 gives 10 points, below the stored 18, so this call succeeds without changing the
    // score.
    ASSERT_TRUE(Update(7, 2, HighScorePoints(2, 10, 20, 20), 2));
    ASSERT_TRUE(Update(9, 1, 30, 1));
    auto bytes = ReadWholeFile(HighScoreFileOf(course));
    // A 100-byte header is followed by 72 bytes plus one byte per lesson for each user: 100 + 2 *
    // 78 = 256.
    ASSERT_EQ(bytes.size(), 100u + 2 * (72 + 6));
    EXPECT_EQ(LoadLE<uint16_t>(bytes.data()), 6);
    EXPECT_EQ(LoadLE<int16_t>(bytes.data() + 2 + 2 * 2), 5);
    EXPECT_EQ(LoadLE<uint32_t>(bytes.data() + 96), Crc32(std::span(bytes).first(96)));
    const uint8_t* e = bytes.data() + 100;
    EXPECT_EQ(LoadLE<uint16_t>(e), 7);
    EXPECT_EQ(e[72 + 4], 18);  // exercise 2, lesson 2 = byte T[1] + 1
    // The entry's checksum lies in bytes 68 to 71, between the two parts it covers, so the sum has
    // to skip itself.
    uint32_t crc = Crc32Continue(Crc32(std::span(e, 68)), std::span(e + 72, 6));
    EXPECT_EQ(LoadLE<uint32_t>(e + 68), crc);

    auto list = ReadHighScores(HighScoreFileOf(course));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title, "Standard");
    ASSERT_EQ(list->items.size(), 2u);
    EXPECT_EQ(list->items[0].sums[2], 18);
    EXPECT_EQ(list->items[0].sums[0], 18);
    EXPECT_EQ(list->items[1].displayName, "User 9");
}

TEST_F(HighScoreTest, ALessonOutsideItsExerciseIsRefused) {
    EXPECT_FALSE(Update(7, 2, 10, 3));  // exercise 2 has two lessons
    EXPECT_FALSE(Update(7, 1, 10, 0));
    EXPECT_FALSE(Update(7, 4, 10, 1));  // no lessons
    EXPECT_EQ(messages.entries.size(), 3u);
    EXPECT_EQ(messages.entries[0].text, "Error saving highscore (3)");
}

TEST_F(HighScoreTest, AFileOfAnotherLessonTableIsDeletedAtTheCheck) {
    ASSERT_TRUE(Update(7, 1, 10, 1));
    EXPECT_FALSE(CheckHighScoreFile(course, info.table));
    EXPECT_TRUE(std::filesystem::exists(HighScoreFileOf(course)));
    LessonIndexTable changed = info.table;
    // Exercise 1 would now own byte 3, which was written as the first lesson of exercise 2.
    changed[1] = 4;
    EXPECT_TRUE(CheckHighScoreFile(course, changed));
    EXPECT_FALSE(std::filesystem::exists(HighScoreFileOf(course)));
}

TEST_F(HighScoreTest, AStaleHeaderIsMadeAnewFromTheCourse) {
    ASSERT_TRUE(Update(7, 1, 10, 1));
    auto bytes = ReadWholeFile(HighScoreFileOf(course));
    // Byte 50 lies within the 96 bytes the header checksum covers.
    bytes[50] ^= 1;
    WriteFileAtomic(HighScoreFileOf(course), bytes);
    ASSERT_TRUE(Update(7, 1, 12, 1));
    auto list = ReadHighScores(HighScoreFileOf(course));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title, "Standard");
    EXPECT_EQ(list->items.size(), 1u);
    EXPECT_EQ(list->items[0].sums[1], 12);
}

TEST_F(HighScoreTest, WithoutAHeaderOrACourseNothingIsWritten) {
    EXPECT_FALSE(UpdateHighScore(
        course, [] { return std::optional<HighScoreCourse>(); }, {1, "", ""}, 1, 10, 1));
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "Error saving highscore (2)");
    EXPECT_FALSE(ReadHighScores(HighScoreFileOf(course)));
}

TEST_F(HighScoreTest, RankingListsHighestFirstKeepsTiesInOrderAndSkipsZero) {
    ASSERT_TRUE(Update(3, 1, 10, 1));
    ASSERT_TRUE(Update(4, 1, 20, 1));
    ASSERT_TRUE(Update(5, 2, 10, 1));
    ASSERT_TRUE(Update(6, 5, 0, 1));
    auto list = ReadHighScores(HighScoreFileOf(course));
    ASSERT_TRUE(list);
    // Index 0 ranks by the total: 10, 20, 10 and 0 points. Users 3 and 5 tie and keep their file
    // order; user 6 drops out.
    auto total = RankHighScores(*list, 0);
    ASSERT_EQ(total.size(), 3u);
    EXPECT_EQ(total[0]->userId, 4);
    EXPECT_EQ(total[1]->userId, 3);
    EXPECT_EQ(total[2]->userId, 5);
    auto ex2 = RankHighScores(*list, 2);
    ASSERT_EQ(ex2.size(), 1u);
    EXPECT_EQ(ex2[0]->userId, 5);
}

}  // namespace
}  // namespace vl
