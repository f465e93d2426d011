/*
 * Turns window ids into their names and fixed properties, and small numbers into action ids. The
 * action, timer and label tables expand the same header lists as the enums, so an id's value is
 * its index. Lookups check no bounds: Count or a cast number out of range reads past the table.
 */
#include "exercises/base/window_ids.h"

#include <array>

namespace vl {

namespace {

struct ActionInfo {
    std::string_view name;
    int group;
    bool autoCheck;
};

constexpr std::array<ActionInfo, kActionCount> kActions = {{
#define VL_ACTION_INFO(name, group, autoCheck) {#name, group, autoCheck},
    VL_WINDOW_ACTIONS(VL_ACTION_INFO)
#undef VL_ACTION_INFO
}};

struct TimerInfo {
    std::string_view name;
    int interval;
    bool enabled;
};

constexpr std::array<TimerInfo, kTimerCount> kTimers = {{
#define VL_TIMER_INFO(name, interval, enabled) {#name, interval, enabled},
    VL_WINDOW_TIMERS(VL_TIMER_INFO)
#undef VL_TIMER_INFO
}};

constexpr std::array<std::string_view, kLabelCount> kLabels = {{
#define VL_LABEL_INFO(name) #name,
    VL_WINDOW_LABELS(VL_LABEL_INFO)
#undef VL_LABEL_INFO
}};

}  // namespace

std::string_view ActionName(ActionId id) {
    return kActions[static_cast<size_t>(id)].name;
}
int ActionGroup(ActionId id) {
    return kActions[static_cast<size_t>(id)].group;
}
bool ActionAutoChecks(ActionId id) {
    return kActions[static_cast<size_t>(id)].autoCheck;
}

// Adds to the first id of a run, so the list must keep these entries adjacent and in order: 3
// gives Action_Ex3_IntvComp.
ActionId ExerciseAction(int exercise) {
    return static_cast<ActionId>(static_cast<int>(ActionId::Action_Overview) + exercise);
}
ActionId ControlAction(int tag) {
    return static_cast<ActionId>(static_cast<int>(ActionId::Action_ExCtrl_NewQuestion) + tag);
}
// Takes a position, not seconds: index 4 gives Menub_AnswerTimeLimit_10, matching
// kTimeLimitSeconds[4].
ActionId TimeLimitItem(int index) {
    return static_cast<ActionId>(static_cast<int>(ActionId::Menub_AnswerTimeLimit_0) + index);
}
ActionId PlayLimitItem(int limit) {
    return static_cast<ActionId>(static_cast<int>(ActionId::Menub_PlayQuestionNoLimit) + limit);
}

std::string_view TimerName(TimerId id) {
    return kTimers[static_cast<size_t>(id)].name;
}
int TimerDefaultInterval(TimerId id) {
    return kTimers[static_cast<size_t>(id)].interval;
}
bool TimerEnabledAtStart(TimerId id) {
    return kTimers[static_cast<size_t>(id)].enabled;
}

std::string_view LabelName(LabelId id) {
    return kLabels[static_cast<size_t>(id)];
}

std::string_view ShapeName(ShapeId id) {
    // Written by hand in ShapeId order; a new shape without a name here still compiles and yields
    // an empty view.
    static constexpr std::array<std::string_view, kShapeCount> kNames = {
        "Shape_correct", "Shape_wrong", "ShapeA", "ShapeB"};
    return kNames[static_cast<size_t>(id)];
}

}  // namespace vl
