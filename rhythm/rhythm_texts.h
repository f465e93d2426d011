// Interface texts of the rhythm engine (numbers of the language file).
#pragma once

namespace vl {

inline constexpr int kTextVerdictPerfect = 811;     // score 100
inline constexpr int kTextVerdictVeryGood = 812;    // score 95..99
inline constexpr int kTextVerdictTiming = 813;      // every note hit, timing to improve
inline constexpr int kTextVerdictHitOf = 814;       // format: notes hit, notes counted
inline constexpr int kTextVerdictMissedAll = 816;   // no note hit
inline constexpr int kTextVerdictLengths = 817;     // format: number of length errors
inline constexpr int kTextNoPatternFits = 942;      // the rhythm ends early
inline constexpr int kTextEvaluationFailed = 5005;  // verdict when the evaluation failed

// Internal errors, in English as they stand.
inline constexpr const char* kPatternsFullText = "SetupItem buffer full";
inline constexpr const char* kCombinationsFullText = "List of note combinations exceeded";
inline constexpr const char* kCandidatesFullText = "PossibleNewStep buffer full";
inline constexpr const char* kAltCandidatesFullText = "AltPossibleNewStep buffer full";
inline constexpr const char* kNegativeOffsetText = "Error";
inline constexpr const char* kEvaluationErrorText = "Error calculating result";

}  // namespace vl
