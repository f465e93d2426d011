/*
 * Keeps the state of an exercise window in plain fields, arrays and vectors, and turns recorded
 * calls into text lines in log_. The input methods store and log first and then pass the event to
 * input_, whose handlers can call straight back into the setters here, so state has to be settled
 * before that call. Timers hold a due time on the clock nowMs_: StartTimer and SetTimerInterval
 * compute it, FireNext delivers the earliest one, and AdvanceMs repeats that up to a target time.
 * Ids index the arrays directly, so they must lie within the matching count.
 */
#include "core/kernel/headless_window.h"

#include <algorithm>
#include <climits>

namespace vl {

namespace {
// Log lines show flags as 1 or 0, so a change here alters the logged text of every method that
// uses it.
std::string B(bool v) {
    return v ? "1" : "0";
}
const char* DisplayName(DisplayId d) {
    switch (d) {
        case DisplayId::Staff:
            return "Staff";
        case DisplayId::Piano:
            return "Piano";
        case DisplayId::Guitar:
            return "Guitar";
    }
    // Reached for a value that matches none of the cases, so that a log line can still be built.
    return "?";
}
}  // namespace

HeadlessWindow::HeadlessWindow() {
    for (int i = 0; i < kTimerCount; ++i) {
        auto id = static_cast<TimerId>(i);
        // The interval must be in place before StartTimer, which derives the due time from it: at
        // clock 0 an interval of 500 gives a first tick at 500.
        timers_[static_cast<size_t>(i)].interval = TimerDefaultInterval(id);
        if (TimerEnabledAtStart(id)) StartTimer(id);
    }
    // A caption starts as the action's own name and stays so until SetActionCaption replaces it.
    // Log lines go on using the name, whatever the caption.
    for (int i = 0; i < kActionCount; ++i)
        actions_[static_cast<size_t>(i)].caption =
            std::string(ActionName(static_cast<ActionId>(i)));
    // The array starts out all false, so labels would count as hidden without this.
    labelVisible_.fill(true);
    // StartTimer has logged a line for each timer started above; a new window begins with an empty
    // log.
    log_.clear();
}

// The caller has already built the line, so switching logging off saves the storing but not the
// formatting.
void HeadlessWindow::Record(std::string line) {
    if (logging_) log_.push_back(std::move(line));
}

// ---- the manual clock ----

bool HeadlessWindow::FireNext(int64_t limitMs) {
    // -1 stands for no running timer found yet.
    int best = -1;
    for (int i = 0; i < kTimerCount; ++i) {
        const TimerState& t = timers_[static_cast<size_t>(i)];
        // The strict comparison keeps the lower index on a tie: if timers 2 and 5 are both due at
        // 300, best stays 2.
        if (t.running && (best < 0 || t.dueMs < timers_[static_cast<size_t>(best)].dueMs)) best = i;
    }
    if (best < 0) return false;
    TimerState& t = timers_[static_cast<size_t>(best)];
    // The INT64_MAX test comes first because adding that limit to a clock above 0 would overflow.
    if (limitMs != INT64_MAX && t.dueMs > nowMs_ + limitMs) return false;
    // The clock does not move back here, even if the due time already lies behind it.
    nowMs_ = std::max(nowMs_, t.dueMs);
    // The next tick is counted from this one, as a toolkit timer does; a handler that restarts
    // or stops the timer overrides it.
    t.dueMs = nowMs_ + std::max(t.interval, 1);
    // Counted before the handler runs, so a handler that reads the timer's state already sees this
    // tick.
    ++t.fired;
    if (input_) input_->TimerFired(static_cast<TimerId>(best));
    return true;
}

void HeadlessWindow::AdvanceMs(int64_t ms) {
    // The end is fixed once and the remaining span is worked out anew for each tick. With a timer
    // of 400 ms at clock 0, AdvanceMs(1000) fires at 400 and at 800; the next tick at 1200 lies
    // beyond the 200 ms left.
    const int64_t end = nowMs_ + ms;
    while (FireNext(end - nowMs_)) {
    }
    // Covers the rest after the last tick, here from 800 to 1000; the timer stays due at 1200.
    nowMs_ = end;
}

// ---- user input ----

bool HeadlessWindow::Trigger(ActionId id) {
    ActionState& a = actions_[static_cast<size_t>(id)];
    if (!a.enabled || !a.visible) return false;
    // The mark flips before ActionExecuted, so the handler reads the new state. SetActionChecked
    // logs its own line ahead of the Trigger line.
    if (ActionAutoChecks(id)) SetActionChecked(id, !a.checked);
    Record("Trigger " + std::string(ActionName(id)));
    if (input_) input_->ActionExecuted(id);
    return true;
}

void HeadlessWindow::ClickAnswerButton(int tag, bool listen) {
    Record("ClickAnswerButton " + std::to_string(tag) + " " + B(listen));
    if (input_) input_->AnswerButtonClicked(tag, listen);
}

void HeadlessWindow::ClickButtonAB(int which) {
    Record("ClickButtonAB " + std::to_string(which));
    if (input_) input_->ButtonABClicked(which);
}

void HeadlessWindow::Pointer(DisplayId display, int kind, const tToneDef& tone, bool rightButton) {
    // The line holds display, kind and pitch; the rest of the tone and rightButton go to the
    // handler without being logged.
    Record(std::string("Pointer ") + DisplayName(display) + " " + std::to_string(kind) + " " +
           std::to_string(tone.pitch));
    if (input_) input_->PointerInput(display, kind, tone, rightButton);
}

bool HeadlessWindow::Key(int key, bool ctrl) {
    Record("Key " + std::to_string(key) + " " + B(ctrl));
    // Without an input the key counts as not handled.
    return input_ && input_->KeyPressed(key, ctrl);
}

void HeadlessWindow::KeyUp(int key) {
    Record("KeyUp " + std::to_string(key));
    if (input_) input_->KeyReleased(key);
}

void HeadlessWindow::Spin(SpinId id, int value) {
    // Stored before SpinChanged, so the handler finds the new number in SpinValue. SetSpinValue
    // stores without notifying, so a handler can set a spin without being called again.
    spins_[static_cast<size_t>(id)] = value;
    Record("Spin " + std::to_string(static_cast<int>(id)) + " " + std::to_string(value));
    if (input_) input_->SpinChanged(id, value);
}

// ---- actions ----

void HeadlessWindow::SetActionEnabled(ActionId id, bool enabled) {
    actions_[static_cast<size_t>(id)].enabled = enabled;
    Record("SetActionEnabled " + std::string(ActionName(id)) + " " + B(enabled));
}
bool HeadlessWindow::ActionEnabled(ActionId id) const {
    return actions_[static_cast<size_t>(id)].enabled;
}
void HeadlessWindow::SetActionChecked(ActionId id, bool checked) {
    const int group = ActionGroup(id);
    // Group 0 means that the action belongs to no group. Unchecking skips this block, so a group
    // can end up with no member checked.
    if (checked && group != 0) {
        for (int i = 0; i < kActionCount; ++i)
            if (ActionGroup(static_cast<ActionId>(i)) == group)
                actions_[static_cast<size_t>(i)].checked = false;
    }
    // Has to follow the loop, which clears id along with the rest of its group. The cleared
    // members get no log lines of their own.
    actions_[static_cast<size_t>(id)].checked = checked;
    Record("SetActionChecked " + std::string(ActionName(id)) + " " + B(checked));
}
bool HeadlessWindow::ActionChecked(ActionId id) const {
    return actions_[static_cast<size_t>(id)].checked;
}
void HeadlessWindow::SetActionVisible(ActionId id, bool visible) {
    actions_[static_cast<size_t>(id)].visible = visible;
    Record("SetActionVisible " + std::string(ActionName(id)) + " " + B(visible));
}
bool HeadlessWindow::ActionVisible(ActionId id) const {
    return actions_[static_cast<size_t>(id)].visible;
}
void HeadlessWindow::SetActionCaption(ActionId id, const std::string& caption) {
    actions_[static_cast<size_t>(id)].caption = caption;
    Record("SetActionCaption " + std::string(ActionName(id)) + " " + caption);
}
std::string HeadlessWindow::ActionCaption(ActionId id) const {
    return actions_[static_cast<size_t>(id)].caption;
}
void HeadlessWindow::SetSpinValue(SpinId id, int value) {
    spins_[static_cast<size_t>(id)] = value;
    Record("SetSpinValue " + std::to_string(static_cast<int>(id)) + " " + std::to_string(value));
}

// ---- timers ----

void HeadlessWindow::SetTimerInterval(TimerId id, int ms) {
    TimerState& t = T(id);
    t.interval = ms;
    // A running timer begins its wait afresh: at clock 700 a new interval of 500 puts the tick at
    // 1200, whatever was due before. A stopped timer just keeps the interval for StartTimer.
    if (t.running) t.dueMs = nowMs_ + std::max(ms, 1);
    Record("SetTimerInterval " + std::string(TimerName(id)) + " " + std::to_string(ms));
}
int HeadlessWindow::TimerInterval(TimerId id) const {
    return timers_[static_cast<size_t>(id)].interval;
}
void HeadlessWindow::StartTimer(TimerId id) {
    TimerState& t = T(id);
    t.running = true;
    // At least 1 ms ahead, so that an interval of 0 still moves the clock and the loop in
    // AdvanceMs can end. Starting a timer that already runs restarts its wait.
    t.dueMs = nowMs_ + std::max(t.interval, 1);
    Record("StartTimer " + std::string(TimerName(id)));
}
void HeadlessWindow::StopTimer(TimerId id) {
    // The old due time stays but has no effect: FireNext skips stopped timers and StartTimer
    // computes a new one.
    T(id).running = false;
    Record("StopTimer " + std::string(TimerName(id)));
}
bool HeadlessWindow::TimerRunning(TimerId id) const {
    return timers_[static_cast<size_t>(id)].running;
}

// ---- control and answer buttons ----

void HeadlessWindow::SetControlButtonPicture(int index, int imageIndex) {
    // at throws for an index outside the five pictures, before anything is logged; a negative
    // index becomes a huge one and throws too.
    controlPictures_.at(static_cast<size_t>(index)) = imageIndex;
    Record("SetControlButtonPicture " + std::to_string(index) + " " + std::to_string(imageIndex));
}
void HeadlessWindow::LayoutControlButtons(int gap) {
    Record("LayoutControlButtons " + std::to_string(gap));
}
void HeadlessWindow::FocusControlButton(int index) {
    focusedControl_ = index;
    // Takes the focus from the clap pad, so ClapPadFocused is false until the next FocusClapPad.
    clapPadFocused_ = false;
    Record("FocusControlButton " + std::to_string(index));
}
void HeadlessWindow::AddAnswerButton() {
    // Both vectors grow together, so a tag is valid in both. The logged size is the tag of the new
    // button.
    answerCaptions_.emplace_back();
    answerEnabled_.push_back(true);
    Record("AddAnswerButton " + std::to_string(answerCaptions_.size()));
}
void HeadlessWindow::SetAnswerButtonCaption(int tag, const std::string& caption) {
    // Tags count from 1: tag 1 is index 0, while tag 0 turns into a huge index and makes at throw.
    answerCaptions_.at(static_cast<size_t>(tag - 1)) = caption;
    Record("SetAnswerButtonCaption " + std::to_string(tag) + " " + caption);
}
void HeadlessWindow::SetAnswerButtonEnabled(int tag, bool enabled) {
    answerEnabled_.at(static_cast<size_t>(tag - 1)) = enabled;
    Record("SetAnswerButtonEnabled " + std::to_string(tag) + " " + B(enabled));
}
void HeadlessWindow::FocusAnswerButton(int tag) {
    focusedAnswer_ = tag;
    Record("FocusAnswerButton " + std::to_string(tag));
}
// Bytes are counted, so "Chord" is 35 wide and a letter stored in two bytes counts twice.
int HeadlessWindow::TextWidth(const std::string& text) const {
    // A fixed 7 pixels per character stands in for the font.
    return 7 * static_cast<int>(text.size());
}
void HeadlessWindow::SetButtonAB(int which, const std::string& caption, int fontSize) {
    // which must be 0 or 1; another value throws here before caption or font size is changed.
    abCaptions_.at(static_cast<size_t>(which)) = caption;
    abFontSizes_.at(static_cast<size_t>(which)) = fontSize;
    Record("SetButtonAB " + std::to_string(which) + " " + caption + " " + std::to_string(fontSize));
}

// ---- information line ----

void HeadlessWindow::ShowInfoIcon(int icon, bool clapPadShown) {
    infoIcon_ = icon;
    Record("ShowInfoIcon " + std::to_string(icon) + " " + B(clapPadShown));
}
void HeadlessWindow::SetLabel(LabelId id, const std::string& text) {
    labels_[static_cast<size_t>(id)] = text;
    Record("SetLabel " + std::string(LabelName(id)) + " " + text);
}
std::string HeadlessWindow::Label(LabelId id) const {
    return labels_[static_cast<size_t>(id)];
}
void HeadlessWindow::SetLabelVisible(LabelId id, bool visible) {
    labelVisible_[static_cast<size_t>(id)] = visible;
    Record("SetLabelVisible " + std::string(LabelName(id)) + " " + B(visible));
}
bool HeadlessWindow::InfoTextFits(const std::string& text) const {
    // The limit is 639 and the text must stay below it: 91 bytes give 637 and fit, 92 give 644 and
    // do not.
    return TextWidth(text) < 693 - 54;
}

// ---- view and layout ----

void HeadlessWindow::ShowViews(uint32_t viewFlags, int answerButtons) {
    // ShownViewFlags returns this, and ApplyAnswerInputs in the kernel uses it to tell which views
    // are already on the screen. The button count is just logged.
    shownFlags_ = viewFlags;
    Record("ShowViews " + std::to_string(viewFlags) + " " + std::to_string(answerButtons));
}
void HeadlessWindow::Layout(const tExWinState& state, bool pitchExercise) {
    ++layouts_;
    lastLayout_ = state;
    Record("Layout " + std::to_string(state.ViewFlags) + " " + B(pitchExercise));
}
void HeadlessWindow::SetSwitching(bool switching) {
    switching_ = switching;
    Record("SetSwitching " + B(switching));
}
void HeadlessWindow::SetPanelInMainWindow(bool inMain) {
    panelInMain_ = inMain;
    Record("SetPanelInMainWindow " + B(inMain));
}
void HeadlessWindow::SetPanelEnabled(bool enabled) {
    panelEnabled_ = enabled;
    Record("SetPanelEnabled " + B(enabled));
}
void HeadlessWindow::ShowExerciseMenu(bool shown) {
    menuShown_ = shown;
    Record("ShowExerciseMenu " + B(shown));
}
void HeadlessWindow::SetMainCaption(const std::string& caption) {
    caption_ = caption;
    Record("SetMainCaption " + caption);
}
void HeadlessWindow::ShowToolWindow(ToolWindowId id, bool visible) {
    const int index = ToolWindowIndex(id);
    // An index outside the table changes no state, but the call is still logged.
    if (index >= 0 && index < kToolWindowCount) toolWindows_[static_cast<size_t>(index)] = visible;
    Record("ShowToolWindow " + std::to_string(index) + " " + B(visible));
}

// ---- shapes ----

void HeadlessWindow::SetShapeVisible(ShapeId id, bool visible) {
    shapes_[static_cast<size_t>(id)].visible = visible;
    Record("SetShapeVisible " + std::string(ShapeName(id)) + " " + B(visible));
}
bool HeadlessWindow::ShapeVisible(ShapeId id) const {
    return shapes_[static_cast<size_t>(id)].visible;
}
void HeadlessWindow::SetShapeTag(ShapeId id, int tag) {
    shapes_[static_cast<size_t>(id)].tag = tag;
    Record("SetShapeTag " + std::string(ShapeName(id)) + " " + std::to_string(tag));
}
int HeadlessWindow::ShapeTag(ShapeId id) const {
    return shapes_[static_cast<size_t>(id)].tag;
}
void HeadlessWindow::SetShapeColour(ShapeId id, uint32_t colour) {
    shapes_[static_cast<size_t>(id)].colour = colour;
    Record("SetShapeColour " + std::string(ShapeName(id)) + " " + std::to_string(colour));
}

// ---- displays ----

void HeadlessWindow::ShowTones(DisplayId display, const DisplayContent& content) {
    DisplayState& d = displays_[static_cast<size_t>(display)];
    // The tones are copied because content.tones is a span over memory of the caller, which may be
    // gone after the call.
    d.tones.assign(content.tones.begin(), content.tones.end());
    d.content = content;
    // Must follow the assignment above, which brings in the caller's span; from here it points at
    // the copy in d.tones.
    d.content.tones = d.tones;
    ++d.shows;
    std::string line = std::string("ShowTones ") + DisplayName(display);
    for (const tToneRec& t : d.tones)
        line += " " + std::to_string(t.pitch);
    Record(std::move(line));
}
void HeadlessWindow::SetHoverTone(const tToneDef& tone, int source) {
    hover_ = tone;
    hoverSource_ = source;
    Record("SetHoverTone " + std::to_string(tone.pitch) + " " + std::to_string(source));
}
void HeadlessWindow::RepaintDisplays() {
    Record("RepaintDisplays");
}
KeyRange HeadlessWindow::InstrumentRange(DisplayId display) const {
    // Any display other than the guitar gets the piano range, the staff included.
    return display == DisplayId::Guitar ? guitarRange : pianoRange;
}
void HeadlessWindow::AssignGuitarStrings(std::span<tToneRec> tones) const {
    // Standard tuning, lowest string first: the highest string that can play the pitch.
    static constexpr int kOpen[6] = {76, 71, 67, 62, 57, 52};
    for (tToneRec& t : tones) {
        // 0 stays in place when no string reaches the pitch, such as 50 or 90.
        t.guitarString = 0;
        for (int s = 0; s < 6; ++s) {
            // A string covers its open pitch and the 12 above it. Pitch 60 lies below the first
            // four open strings and within 57 to 69, so it gets string 5.
            if (t.pitch >= kOpen[s] && t.pitch <= kOpen[s] + 12) {
                t.guitarString = static_cast<uint8_t>(s + 1);
                break;
            }
        }
    }
}
void HeadlessWindow::ScrollStaff(int position) {
    Record("ScrollStaff " + std::to_string(position));
}

void HeadlessWindow::ShowRhythm(tClapRhythm* rhythm, bool judged) {
    // Just the pointer is kept, so the rhythm must outlive its use through ShownRhythm. Null means
    // that no rhythm is shown.
    shownRhythm_ = rhythm;
    rhythmJudged_ = judged;
    Record(std::string("ShowRhythm ") + B(rhythm != nullptr) + " " + B(judged));
}

void HeadlessWindow::MarkBar(int bar) {
    markedBar_ = bar;
    Record("MarkBar " + std::to_string(bar));
}

// ---- main window ----

void HeadlessWindow::SetProgress(int percent) {
    progress_ = percent;
    Record("SetProgress " + std::to_string(percent));
}
void HeadlessWindow::SetMidiInLamp(MidiInLamp lamp) {
    lamp_ = lamp;
    Record("SetMidiInLamp " + std::to_string(static_cast<int>(lamp)));
}
void HeadlessWindow::SetInputLevel(int level) {
    level_ = level;
    Record("SetInputLevel " + std::to_string(level));
}
void HeadlessWindow::AddDeviceNote(const std::string& text) {
    deviceNotes_.push_back(text);
    Record("AddDeviceNote " + text);
}
void HeadlessWindow::ShowPitch(int deviation, int note) {
    pitch_ = {deviation, note};
    Record("ShowPitch " + std::to_string(deviation) + " " + std::to_string(note));
}
void HeadlessWindow::ShowBeat(int beat, int beatsPerBar) {
    beat_ = {beat, beatsPerBar};
    Record("ShowBeat " + std::to_string(beat) + " " + std::to_string(beatsPerBar));
}
void HeadlessWindow::ShowTip(int number) {
    // Tips, waves and device notes are collected apart from the log, so ClearLog and SetLogging do
    // not affect them.
    tips_.push_back(number);
    Record("ShowTip " + std::to_string(number));
}
void HeadlessWindow::PlayWave(const std::string& file) {
    waves_.push_back(file);
    Record("PlayWave " + file);
}

}  // namespace vl
