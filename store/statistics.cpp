// The per-user statistics of the user list and the result views.
#include <exception>

#include "base/clock.h"
#include "base/messages.h"
#include "base/texts.h"
#include "store/names.h"
#include "store/store_texts.h"
#include "store/user_store.h"

namespace vl {
namespace {

// Sums a user's runs into the per-exercise statistics.
void AddUpRuns(const std::vector<TResultInfo>& runs, TDateTime cutoff,
               std::array<TCalculateItem, 12>& items) {
    // From the last run to the first: on equal dates the later run of the list wins.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        const TResultInfo& r = *it;
        int e = r.header.Exercise();
        if (!r.Readable() || e < 1 || e > 12) continue;
        TCalculateItem& item = items[static_cast<size_t>(e - 1)];
        TDateTime start = r.header.Start();
        if (start > cutoff) {
            item.recentScoreSum += r.header.Score();
            item.recentQuestionSum += r.header.Questions();
            item.recentDuration += r.header.Duration();
            item.recentAnswerTime += r.header.AnswerTime();
            ++item.recentRuns;
        }
        if (start > item.lastDate) {
            item.lastDate = start;
            item.lastTitle = r.header.LessonTitle();
            item.lastCourse = r.header.CourseTitle();
            item.lastScore = r.header.Score();
            item.lastQuestions = r.header.Questions();
        }
    }
    for (int e = 1; e <= 12; ++e) {
        TCalculateItem& item = items[static_cast<size_t>(e - 1)];
        if (item.recentQuestionSum > 0) item.recentAnswerTime /= item.recentQuestionSum;
        if (!ScoreCountsCorrectAnswers(e) && item.recentRuns > 0)
            item.recentScoreSum /= static_cast<uint32_t>(item.recentRuns);
    }
}

}  // namespace

void UserStore::CalculateUser(TUserCollection& user, bool full) {
    if (full) {
        user.calc.items = {};
        user.calc.calculated = false;
        try {
            const TDateTime cutoff = DateOf(DefaultClock().Now()) - recentDays;
            const int uid = user.record.Id();
            // A user's runs are read once (a user without runs too). After a failed load
            // (reported there) the list still holds whoever was loaded before: nothing is
            // calculated then, and the next call tries again.
            if (loadedUser_ == uid || LoadResults(uid)) {
                AddUpRuns(results_, cutoff, user.calc.items);
                user.calc.calculated = true;
            }
        } catch (const std::exception& ex) {
            ShowErrorBox(FormatText(StoreText(kTextCannotCalculateUser), {user.record.FullName()}),
                         ex.what());
        }
    }
    user.calc.className = ClassNameOf(user.record.ClassId());
    user.calc.displayName = DisplayName(user.record.FullName());
    std::optional<std::string> title;
    if (courseTitleOf) title = courseTitleOf(user.record);
    user.calc.courseTitle = title ? *title : StoreText(kTextErrorCaption);
}

void UserStore::CalculateAllUsers(bool all) {
    for (TUserInfo* u : UsersInList(-1, -1))
        if (all || !u->data.calc.calculated) CalculateUser(u->data, true);
}

std::vector<TUserInfo*> UserStore::UsersInList(int groups, int classId) {
    std::vector<TUserInfo*> out;
    if (!current_) return out;
    const TFileUserV5& r = current_->Record();
    int level = r.Access();
    bool groupOk = groups <= 0 || ((groups & 1) && (level == 1 || level == 5)) ||
                   ((groups & 2) && level == 2) || ((groups & 4) && level == 3);
    bool classOk = classId == -1 || r.ClassId() == classId;
    if (groupOk && classOk) out.push_back(current_.get());
    return out;
}

}  // namespace vl
