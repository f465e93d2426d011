// The per-user statistics of the user list and the result views.
#include <algorithm>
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
        // The exercise number comes from the stored file, so it is checked before it indexes the
        // twelve items. A block with a bad checksum is still counted; only one with an impossible
        // detail count is left out.
        const TResultInfo& r = *it;
        int e = r.header.Exercise();
        if (!r.Readable() || e < 1 || e > 12) continue;
        TCalculateItem& item = items[static_cast<size_t>(e - 1)];
        TDateTime start = r.header.Start();
        // The comparison is strict. With today as day 45351 and six recent days the cutoff is
        // 45345.0, so a run started at 45345.5 counts and one at exactly 45345.0 does not.
        if (start > cutoff) {
            item.recentScoreSum += r.header.Score();
            item.recentQuestionSum += r.header.Questions();
            item.recentDuration += r.header.Duration();
            item.recentAnswerTime += r.header.AnswerTime();
            ++item.recentRuns;
        }
        // This part ignores the cutoff, so an old run can still be the last one. Only a strictly
        // later start replaces the entry, which is what lets the backward walk prefer the later of
        // two equal dates. As lastDate begins at 0, a run dated 0 or earlier is never taken.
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
        // Sums turn into averages only after all runs are in. The question sum itself stays a sum,
        // and zero questions leave the time undivided.
        if (item.recentQuestionSum > 0) item.recentAnswerTime /= item.recentQuestionSum;
        // This is an integer division: 250 points in 3 runs give 83. Exercises that count correct
        // answers keep their sum, which can be set against the question sum.
        if (!ScoreCountsCorrectAnswers(e) && item.recentRuns > 0)
            item.recentScoreSum /= static_cast<uint32_t>(item.recentRuns);
    }
}

}  // namespace

void UserStore::CalculateUser(TUserCollection& user, bool full) {
    if (full) {
        // Clearing before the load means that a failure leaves the flag false, and
        // CalculateAllUsers picks the user up again even without `all`.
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
            // The exception ends here, so the names below are filled in even when the statistics
            // could not be calculated.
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

// The pointers refer to entries the store owns. LoadUsersList destroys the entries of the other
// users, so a list obtained earlier must not be used after it.
std::vector<TUserInfo*> UserStore::UsersInList(int groups, int classId) {
    std::vector<TUserInfo*> all;
    if (current_) all.push_back(current_.get());
    if (usersListLoaded_)
        for (auto& u : others_)
            all.push_back(u.get());
    // Names are derived afresh, so the order does not depend on CalculateUser having run. Among
    // equal names the current user stays first.
    std::stable_sort(all.begin(), all.end(), [](const TUserInfo* a, const TUserInfo* b) {
        return DisplayName(a->Record().FullName()) < DisplayName(b->Record().FullName());
    });
    std::vector<TUserInfo*> out;
    for (TUserInfo* u : all) {
        const TFileUserV5& r = u->Record();
        const int level = r.Access();
        // For example, groups 5 (bits 1 and 4) lets levels 1, 5 and 3 through. Users of level 0 or
        // 4 appear only when groups is 0 or negative.
        const bool groupOk = groups <= 0 || ((groups & 1) && (level == 1 || level == 5)) ||
                             ((groups & 2) && level == 2) || ((groups & 4) && level == 3);
        const bool classOk = classId == -1 || r.ClassId() == classId;
        if (groupOk && classOk) out.push_back(u);
    }
    return out;
}

size_t UserStore::LoadUsersList() {
    others_.clear();
    const int currentId = current_ ? current_->Record().Id() : -1;
    for (StoredUser& u : AllUsers()) {
        // The current user already has an entry in current_; a second one here would list that
        // user twice.
        if (u.record.Id() == currentId) continue;
        auto info = std::make_unique<TUserInfo>();
        info->data.record = u.record;
        others_.push_back(std::move(info));
    }
    usersListLoaded_ = true;
    return others_.size() + (current_ ? 1 : 0);
}

}  // namespace vl
