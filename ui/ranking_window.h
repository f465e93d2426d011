// The ranking window of a tutor course: every user who has scored points in the course, by the
// total over the exercises or by one exercise, from the course's high-score file.
#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "store/highscore.h"

class QWidget;

namespace vl {

// One listed user.
struct RankingRow {
    QString position;  // "%6d."
    QString score;     // "%6d"
    QString name;      // the display name
    QString className;
    uint16_t userId = 0;
};

// The sums the choice list offers, in its order: 0 the total, then exercises 3, 2, 1 and 5.
const std::vector<int>& RankingChoices();

// The rows for a sum (0 total, else an exercise): highest first, users without points left
// out, positions counted from 1.
std::vector<RankingRow> RankingRows(const HighScoreList& list, int sumIndex);

// The name as the ranking shows it: the display form of the stored name ("Anna_Berg" is shown
// as "Anna Berg"), without surrounding blanks.
QString RankingName(const std::string& storedName);

// The window for a course file (its ".HiS" beside it), modal; the current user's row is
// selected. An empty path says that no course is chosen.
void ShowHighScores(QWidget* parent, const std::filesystem::path& courseFile,
                    uint16_t currentUserId);

}  // namespace vl
