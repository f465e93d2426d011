// The content of the printed results report, without pages or fonts: per exercise the runs
// chosen as the report dialog says, their cells and the exercise's totals. The renderer lays it
// out on pages; the command-line tool and the report dialog share it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "store/result_plots.h"
#include "store/user_store.h"

namespace vl {

struct ReportOptions {
    // Bit e-1 for exercise e; the offered exercises by default.
    uint32_t exerciseBits = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 4);
    bool allAttempts = false;
    bool tutorOnly = false;
    // Runs started on or after this day; nullopt: all results.
    std::optional<TDateTime> since;
    bool withPlots = true;
};

struct ReportRow {
    TDateTime start = 0;
    std::string lesson;  // tutor: course, lesson number and title; else the setup name
    std::string courseTitle;
    int lessonNumber = 0;
    std::string lessonTitle;
    int attempts = 1;
    TDateTime duration = 0;
    int questions = 0;
    int score = 0;
};

// The title of a band that could not be put together.
inline constexpr const char* kReportErrorTitle = "error";

struct ReportSection {
    int exercise = 0;
    std::string title;
    bool percentForm = true;
    std::vector<ReportRow> rows;
    TDateTime totalDuration = 0;
    long long totalQuestions = 0;
    long long totalScore = 0;  // correct answers, or the summed points
    std::vector<ScorePoint> scores;
    std::vector<ItemStat> items;
};

struct ReportContent {
    std::string userName;   // the sort name
    std::string className;  // empty without a class
    std::string selectionText;
    bool allAttempts = false;
    std::vector<ReportSection> sections;  // only exercises with runs, in menu order
};

struct ReportNaming {
    std::function<std::string(int exercise)> exerciseName;
    // The names of the exercise's built-in answer types 1..n (for the per-item plot).
    std::function<std::vector<std::string>(int exercise)> answerTypes;
    // Formats of the title band: all results; "%s"-"%s" since a date; the tutor lesson text.
    std::string allResultsText = "All results";
    std::string sinceFormat = "Results from %s to %s";
    std::string attemptsCaption = "Show all attempts";
    std::string lessonFormat = "%s, lesson %d: %s";
    std::function<std::string(TDateTime)> shortDate;
};

// The exercises in the order of the exercise menu (3, 2, 1, 5).
std::vector<int> ReportExerciseOrder();

// Loads the current user's results and builds the report. Previewed runs are never in the
// store, and runs before 1.0 are left out, so nothing held back for a preview is printed.
ReportContent BuildReport(UserStore& store, const ReportOptions& options,
                          const ReportNaming& naming, TDateTime today);

// The percentage of a row or a section's footer: correct x 100 / questions (0 without).
int ReportPercent(long long correct, long long questions);

}  // namespace vl
