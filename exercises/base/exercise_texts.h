// Numbers of the interface texts the exercises show (Language/English.lan has the English).
#pragma once

namespace vl::txt {
enum : int {
    kChordIdCaption = 200,         // Action_Ex1_ChordID
    kNewQuestion = 205,            // control button 0
    kStop = 206,                   // control button 4
    kPlayYourAnswer = 207,         // tone exercises: button 3
    kEvaluate = 208,               // tone exercises: button 4
    kRepeatQuestion = 210,         // control button 1
    kChordPrompt = 211,            // information line of chord identification
    kFirstToneGiven = 212,         // prompt addition: the first tone is given
    kLowestToneGiven = 213,        // prompt addition for chords played at once
    kCorrectTotal = 220,           // "%d of %d correct"
    kCorrect = 230,                // verdict
    kWrong = 233,                  // verdict of interval comparison
    kWrongNoItem = 234,            // format: the right answer's name
    kWrongOtherItem = 235,         // format: the item answered, the right answer's name
    kWrongTones = 236,             // the right item with wrong tones
    kSpellingDiffers = 237,        // appended to a correct answer
    kScorePercent = 241,           // "%d%%"
    kAverage = 242,                // progress hint and average of point exercises
    kPointsScore = 243,            // questions and last score
    kPointsShort = 244,            // the same when the score label is hidden
    kListening = 267,              // pitch label while a sung tone is heard
    kAnswerHint = 268,             // appended to the answer names before the first answer
    kAnswerNames = 269,            // format: the names of the entered tones
    kIntervalIdCaption = 400,      // Action_Ex2_IntvID
    kPressNewQuestion = 406,       // information line after a reset
    kIntervalPrompt = 411,         // information line of interval identification
    kTimeLimitInfo = 420,          // "%d s" remaining answer time
    kIntervalCompCaption = 600,    // Action_Ex3_IntvComp
    kRhythmReadingCaption = 1000,  // Action_Ex5
    kComparePrompt = 615,          // which interval is larger
    kPlayA = 616,
    kPlayB = 617,
    kPlayLimitInfo = 840,  // format: the play limit's name
    kTimeWord = 4502,
    kSecondsFormat = 4528,
    kExerciseTimeHint = 4502,
    kPlayLimitNone = 5184,
    kPlayLimitOnce = 5185,
    kPlayLimitTimes = 5186,
};
}  // namespace vl::txt
