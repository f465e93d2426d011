// High-score files of tutor courses: read, ranked, and raised by a run.
#include "store/highscore.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vl::fuzz::Quiet();
    const auto& dir = vl::fuzz::ScratchFolder();
    const auto course = dir / "course.tut";
    const auto file = vl::HighScoreFileOf(course);
    vl::fuzz::WriteBytes(file, std::span(data, size));
    if (auto list = vl::ReadHighScores(file)) {
        for (int sum = 0; sum < 13; ++sum)
            (void)vl::RankHighScores(*list, sum);
        // A run raises a user's points in the file as it is; the file stays readable.
        vl::HighScoreUser user{7, "Anna", "Class"};
        if (vl::UpdateHighScore(
                course,
                [&] {
                    return std::optional<vl::HighScoreCourse>(
                        vl::HighScoreCourse{list->title, list->table});
                },
                user, 1, 50, 1))
            VL_FUZZ_CHECK(vl::ReadHighScores(file).has_value());
    }
    return 0;
}
