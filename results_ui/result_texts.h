// Interface texts of the result window, the report and the result dialogs, with the English
// text used when no language file has set them (Language/English.lan holds the same).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <string>

#include "base/datetime.h"

namespace vl::rtxt {

enum : int {
    // grid column captions, entries 0..9 of the column table
    kColumnDate = 4500,
    kColumnTime = 4501,
    kColumnTutor = 4503,
    kColumnLesson = 4504,
    kColumnAttempts = 4505,
    kColumnDuration = 4506,
    kColumnAnswerTime = 4507,
    kColumnResult = 4508,
    kColumnDetailsText = 4509,
    kColumnDetails = 4510,
    kShowAllAttempts = 4511,
    kOnlyTutor = 4512,
    kPreviewedDate = 4513,
    kColumns = 4514,
    kPreviewedTime = 4515,
    kRecentResults = 4516,
    kPeriod1Day = 4517,  // ..4521 the five periods
    kDeleteLabel = 4522,
    kRemovedRuns = 4523,
    kDeleteButton = 4524,
    kPeriodMenu = 4525,
    kViewMenu = 4526,
    kExercise = 4527,
    kSecondsFormat = 4528,
    kRunsTab = 4530,
    kPlotsTab = 4531,
    kScoreOverTime = 4532,
    kMovingAverage = 4533,
    kItemsWorstFirst = 4534,
    kTakenForUnknown = 4535,
    kReportButton = 4536,
    kExportButton = 4537,
    kRecentDuration = 4540,
    kAverageAnswerTime = 4541,
    kRunScore = 4542,
    kPercentRight = 4543,
    // report and its dialog
    kReportCaption = 6000,
    kSingleUser = 6001,
    kUserCount = 6002,
    kAllResultsChoice = 6003,
    kResultsSince = 6004,
    kPreview = 6005,
    kPrint = 6006,
    kSavePdf = 6007,
    kAll = 6008,
    kQuestions = 6009,
    kCorrect = 6010,
    kTotal = 6011,
    kClass = 6012,
    kLessonFormat = 6014,
    kAllResults = 6015,
    kExercises = 6016,
    kResultsGroup = 6017,
    kResultsFromTo = 6018,
    kPdfSaved = 6019,
    kPdfNotSaved = 6020,
    kExportCaption = 6021,
    kDestination = 6022,
    kBrowse = 6023,
    kExportRun = 6024,
    kPage = 6025,
    kAllUsers = 6026,
    kAllStudents = 6027,
};

// The loaded text of number n, else its English text.
std::string Text(int n);
QString QText(int n);
// A date in the short form of the user's locale; in the C locale, which has no short numeric
// form of its own, as 2025-03-10.
QString ShortDateText(const QDate& date);
// A stored moment as Qt's date and time, and the start of a day picked in a date box.
QDateTime QtDateTime(TDateTime t);
TDateTime DayStart(const QDate& day);
// The exercise's name (texts 200, 400, 600, 1000 for exercises 1, 2, 3, 5).
QString ExerciseName(int exercise);

}  // namespace vl::rtxt
