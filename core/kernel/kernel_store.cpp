// The kernel's services around files: exercise setups, storing runs as results, the settings
// and the tempo.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/messages.h"
#include "base/texts.h"
#include "core/kernel/device_settings.h"
#include "core/kernel/kernel.h"
#include "exercises/rhythm/rhythm_reading.h"
#include "exercises/tones/tones_exercise.h"
#include "music/names.h"
#include "store/highscore.h"
#include "store/names.h"
#include "store/user_store.h"
#include "tutor/tutor_course.h"

namespace vl {

namespace {
constexpr int kSetupSaveText = 5019;        // save the changed setup?
constexpr int kAutosaveDisplayText = 5264;  // the customized setup
constexpr int kChangedText = 5108;          // "changed", after the setup's name
constexpr int kStoreResultsText = 98;       // store the results?
constexpr int kResultsCaptionText = 5008;
}  // namespace

// ---- setups ----

bool tKelKernel::IsAutosave() const {
    // A name of nothing but spaces counts as the autosave, because a silent load that fails leaves
    // a single space as the name. Otherwise kAutosaveName may stand anywhere in the string, so a
    // full path to the autosave is recognised too.
    std::string trimmed = setupFileName_;
    trimmed.erase(std::remove(trimmed.begin(), trimmed.end(), ' '), trimmed.end());
    return trimmed.empty() || setupFileName_.find(kAutosaveName) != std::string::npos;
}

std::string tKelKernel::SetupDisplayName() const {
    if (IsAutosave()) return InterfaceText(kAutosaveDisplayText);
    return std::filesystem::path(setupFileName_).filename().string();
}

// True tells the caller that it may replace the setup in memory. The autosave is written without a
// question. For a named file, Yes returns the outcome of the save, so a failed write stops the
// caller just as Cancel does, and No drops the changed mark while setup_ itself stays as it is.
bool tKelKernel::ConfirmSetupSaved() {
    if (!setupModified_) return true;
    if (IsAutosave()) {
        // A blank name gives no file to write to, so the path in the personal folder is filled in
        // first; a path that already holds kAutosaveName keeps its folder.
        if (setupFileName_.find(kAutosaveName) == std::string::npos)
            setupFileName_ = (deps_.personalFolder / kAutosaveName).string();
        if (SaveExerciseSetup(setupFileName_, false)) return true;
        // The failure was shown: the user chooses below between trying again, dropping the
        // changes and going back.
    }
    const MsgResult r =
        ShowMessageBox(InterfaceText(kTextSetupCaption), InterfaceText(kSetupSaveText), {},
                       MsgButtons::YesNoCancel, MsgIcon::Question);
    if (r == MsgResult::Cancel) return false;
    if (r == MsgResult::Yes) return SaveExerciseSetup(setupFileName_, true);
    setupModified_ = false;
    return true;
}

// The file is read into a local setup first, so a failed read leaves setup_ untouched unless the
// load is silent. A silent load does not ask about unsaved changes and falls back to the default
// setup when the file cannot be read; it then returns false although the setup has been replaced.
bool tKelKernel::LoadExerciseSetup(const std::string& name, bool silent) {
    if (!silent && !ConfirmSetupSaved()) return false;
    SetupFileContext context;
    context.commonFolder = deps_.commonFolder;
    tExSetupV5 loaded;
    const bool read = ReadSetupFile(name, silent, loaded, context);
    if (read) {
        uint32_t marked = 0;
        // Loading clears the answers: when they could not be stored, the current setup stays.
        if (ExercisesWithAnswers(0xFFF, RecordingThreshold(), marked) &&
            OfferToStoreResults(marked, false) == StoreChoice::Failed)
            return false;
        setup_ = loaded;
        setupFileName_ = name;
    } else if (silent) {
        // A blank name makes IsAutosave true, so the caption shows the customized setup and a
        // later save without a question goes to the autosave in the personal folder, not over the
        // file that failed to load.
        setupFileName_.assign(1, ' ');
        setup_ = DefaultSetup();
    } else {
        // The current setup stays as it was.
        return false;
    }
    SetWindowCaption(SetupDisplayName());
    if (deps_.store && deps_.store->CurrentUser())
        deps_.store->CurrentUser()->Record().SetSetupOrigin(IsAutosave() ? 0 : 1);
    for (auto& e : exercises_)
        if (e) e->Reset(true);
    // Bit n - 1 of the mask stands for exercise n, so 0xFFF addresses exercises 1 to 12.
    SetExerciseOption(0xFFF, 0);
    setupModified_ = false;
    window_.SetActionEnabled(ActionId::Action_SaveExSetup, false);
    if (activeExercise_ > 0) ApplyExerciseOptions();
    return read;
}

bool tKelKernel::SaveExerciseSetup(const std::string& name, bool showSavedNote, bool older) {
    SetupFileContext context;
    context.commonFolder = deps_.commonFolder;
    if (older) {
        // The menus hold the switches until shutdown collects them into the settings.
        CollectRhythmSwitches(window_, S());
        context.rhythmSettings.autoShowRhythm = S().Get(setting::kAutoShowRhythm);
        context.rhythmSettings.playRhythmWithMetronome = S().Get(setting::kPlayRhythmWithMetronome);
    }
    std::string error;
    if (!WriteSetupFile(name, setup_, older, context, &error)) {
        ShowErrorBox("Error saving Exercise setup", error);
        return false;
    }
    if (showSavedNote) window_.ShowTip(1);
    setupFileName_ = name;
    // The older format holds less (no exercises 11 and 12, no items above 60): when the file
    // read back is not the setup in memory, the setup stays marked changed, so that closing
    // still asks before what the file could not take is lost.
    bool kept = true;
    if (older) {
        const std::vector<uint8_t> bytes = SetupFileBytes(setup_, true, context.rhythmSettings);
        const SetupFileContents back = ParseSetupFile(bytes, bytes.size());
        kept = back.status == SetupReadStatus::Ok && !SetupsDiffer(back.setup, setup_);
    }
    setupModified_ = !kept;
    window_.SetActionEnabled(ActionId::Action_SaveExSetup, setupModified_ && mayEditSetups_);
    std::string caption = SetupDisplayName();
    if (setupModified_ && !IsAutosave())
        caption.append(" (").append(InterfaceText(kChangedText)).append(")");
    SetWindowCaption(caption);
    if (deps_.store && deps_.store->CurrentUser())
        deps_.store->CurrentUser()->Record().SetSetupOrigin(IsAutosave() ? 0 : 1);
    return true;
}

void tKelKernel::SetupChanged(const tExSetupV5& edited) {
    if (!SetupsDiffer(edited, setup_)) return;
    // The suffix is added on the first change; later ones find setupModified_ set and the caption
    // already right. The autosave gets no suffix.
    if (!setupModified_ && !IsAutosave()) {
        std::string caption = SetupDisplayName();
        caption.append(" (").append(InterfaceText(kChangedText)).append(")");
        SetWindowCaption(caption);
    }
    setup_ = edited;
    setupModified_ = true;
    window_.SetActionEnabled(ActionId::Action_SaveExSetup, mayEditSetups_);
    for (auto& e : exercises_)
        if (e) e->Reset(false);
    SetExerciseOption(0xFFF, 0);
    ApplyExerciseOptions();
}

// ---- results ----

bool tKelKernel::ExercisesWithAnswers(uint32_t mask, int minimum, uint32_t& out) const {
    // out gets bit n - 1 for an exercise n in the mask that has at least minimum questions:
    // exercises 1 and 3 give 1 + 4 = 5. An exercise that does not exist is passed over.
    out = 0;
    for (int n = 1; n <= kExerciseCount; ++n) {
        const TExerciseBaseClass* ex = Exercise(n);
        if (ex && (mask & (1u << (n - 1))) && ex->QuestionCount >= minimum) out |= 1u << (n - 1);
    }
    return out != 0;
}

bool tKelKernel::BuildResult(int n, bool tutor, TFileResultHeaderV5& h,
                             std::vector<TFileResultExtV5>& details, int* weight) const {
    const TExerciseBaseClass* ex = Exercise(n);
    if (!ex) return false;
    h = TFileResultHeaderV5{};
    details.clear();
    const TUserInfo* user = deps_.store ? deps_.store->CurrentUser() : nullptr;
    h.SetUserId(user ? user->Record().Id() : 0);
    h.SetExercise(static_cast<uint16_t>(n));
    h.SetStart(ex->StartTime);
    h.SetDuration(ex->TotalTime);
    h.SetAnswerTime(ex->AnswerTime);
    if (weight) *weight = 0;
    if (tutor && deps_.tutor && user) {
        const TFileUserV5& u = user->Record();
        h.SetCourseTitle(CutUtf8(deps_.tutor->Header().title, 51));
        const int course = std::clamp(u.CurrentCourse(), 0, TFileUserV5::kCourses - 1);
        const int lessonNo = u.LessonPointer(course, n);
        // Without the floor at 0 the cast would turn -1 into lesson 65535.
        h.SetLessonNumber(static_cast<uint16_t>(std::max(lessonNo, 0)));
        if (const TTutorObject* lesson = deps_.tutor->Lesson(n, lessonNo)) {
            h.SetLessonTitle(CutUtf8(lesson->title, 51));
            h.SetLessonQuestions(lesson->questions);
            if (weight) *weight = lesson->weight;
        }
    } else {
        h.SetLessonTitle(CutUtf8(SetupDisplayName(), 51));
    }
    h.SetQuestions(static_cast<uint16_t>(ex->QuestionCount));
    // Percentage families store Score as it stands, the others the whole-number mean per question:
    // 250 points over 3 questions give 83. A run without questions gives 0 there instead of a
    // division by zero.
    const int score = family::Percentage(n)   ? ex->Score
                      : ex->QuestionCount > 0 ? ex->Score / ex->QuestionCount
                                              : 0;
    h.SetScore(static_cast<uint16_t>(score));
    if (family::ItemStatistics(n)) {
        if (const auto* tones = dynamic_cast<const tExTonesID*>(ex)) {
            // Items 1 to fixed have their own slots in the header, at most kAnswerTypePairs of
            // them, and are written even when they were not asked. Items above that go into
            // details, with their names, if they were asked at all.
            const int fixed = std::min(tones->FixedStatCount, kAnswerTypePairs);
            for (int k = 1; k <= fixed; ++k) {
                const TSessionRec& r = tones->ItemRecs[static_cast<size_t>(k)];
                h.SetItem(k, r.Correct, r.Asked);
            }
            for (int k = fixed + 1; k <= kCatalogEntries; ++k) {
                const TSessionRec& r = tones->ItemRecs[static_cast<size_t>(k)];
                if (r.Asked == 0) continue;
                std::string name = r.Name;
                // Dropping the spaces first lets more of a long name survive the cut to 51.
                if (name.size() >= 52) name = StripSpaces(name);
                details.push_back(TFileResultExtV5::Make(r.Correct, r.Asked, CutUtf8(name, 51)));
            }
        }
    }
    return true;
}

tKelKernel::StoreChoice tKelKernel::OfferToStoreResults(uint32_t mask, bool allowCancel) {
    // In tutor mode nothing is asked and the runs are stored at once, so the result is then Stored
    // or Failed, whatever allowCancel says.
    if (!tutorMode_) {
        const MsgResult r = ShowMessageBox(
            InterfaceText(kResultsCaptionText), InterfaceText(kStoreResultsText), {},
            allowCancel ? MsgButtons::YesNoCancel : MsgButtons::YesNo, MsgIcon::Question);
        if (r == MsgResult::Cancel) return StoreChoice::Cancelled;
        if (r != MsgResult::Yes) return StoreChoice::Discarded;
    }
    return StoreResults(mask, tutorMode_, false) ? StoreChoice::Stored : StoreChoice::Failed;
}

// Runs are handled one by one: a failure is remembered and the loop goes on, so false means that
// at least one run was not stored while others may have been. Runs are not reset here; that is
// left to the caller. With preview the results go to pending_ and nothing is written to the store.
bool tKelKernel::StoreResults(uint32_t mask, bool tutor, bool preview) {
    bool stored = true;
    for (int n = 1; n <= kExerciseCount; ++n) {
        TExerciseBaseClass* ex = Exercise(n);
        if (!ex || !(mask & (1u << (n - 1))) || ex->StartTime < 1.0) continue;
        // Has to precede BuildResult, which copies TotalTime and AnswerTime into the header.
        if (ex->TimingRuns()) ex->StopTiming();
        TFileResultHeaderV5 header;
        std::vector<TFileResultExtV5> details;
        int weight = 0;
        BuildResult(n, tutor, header, details, &weight);
        if (preview) {
            // Only the time of day: a value below 1.0 marks a previewed run.
            header.SetStart(header.Start() - std::floor(header.Start()));
            TResultInfo& p = pending_[static_cast<size_t>(n - 1)];
            p.header = header;
            p.details = details;
            p.attempts = 0;
            p.origin = 1;
            continue;
        }
        if (!deps_.store) continue;  // a run without a store (the drill tool) keeps nothing
        if (!deps_.store->CurrentUser() || !deps_.store->AppendResultBlock(header, details)) {
            stored = false;
            continue;
        }
        if (tutor && deps_.tutor && deps_.tutor->Loaded()) {
            const TFileUserV5& u = deps_.store->CurrentUser()->Record();
            TutorCourse* course = deps_.tutor;
            UpdateHighScore(
                course->CourseFile(), [course] { return HighScoreCourseOf(course->CourseFile()); },
                HighScoreUser{u.Id(), DisplayName(u.FullName()),
                              deps_.store->ClassNameOf(u.ClassId())},
                n, HighScorePoints(n, header.Score(), header.Questions(), weight),
                header.LessonNumber());
        }
    }
    return stored;
}

// ---- settings and tempo ----

void tKelKernel::LoadProgramSettings(bool defaultsOnly) {
    // Without a store or a current user the settings block stays as it is and is just applied
    // again. A failed load shows an error and goes on with the defaults.
    if (defaultsOnly) {
        settings_.record = DefaultSettingsBlock();
    } else if (deps_.store && deps_.store->CurrentUser()) {
        // The current user's record (every user may change settings), else user 1's.
        const uint16_t id = deps_.store->CurrentUser()->Record().Id();
        if (!settings_.Load(deps_.store->DataFolder(), id, LanguageChoice{}, deps_.workArea)) {
            ShowErrorBox("Error loading settings");
            settings_.record = DefaultSettingsBlock();
        }
    }
    ApplyProgramSettings();
}

void tKelKernel::ApplyProgramSettings() {
    const SettingsRecord& s = settings_.record;
    MidiOutConfig& c = midiOut_->Config();
    MidiOutConfigFromSettings(s, c);
    player_->SetMetronomeSound(s.On(setting::kMetronomeSound));
    ApplyRhythmSwitches(s, window_);
    player_->SetSyncDelay(c.syncDelayMs);
    const uint8_t naming = s.Get(setting::kToneNaming);
    // Naming modes run from 0 to 2; any other stored value, such as 7, becomes 0.
    SetToneNamingMode(naming <= 2 ? naming : 0);
    window_.SetActionChecked(ActionId::Action_Note_MouseAccidentals,
                             s.On(setting::kMouseAccidentals));
    window_.SetActionChecked(ActionId::Action_MIDIremote, s.On(setting::kMidiRemoteOn));
    ApplyTempo();
}

void tKelKernel::ApplyTempo() {
    const int n = activeExercise_;
    int tempo = S().Tempo();
    // Exercises with their own tempo take it from their entry in the setup instead of the
    // settings. Zero or a negative value becomes kInitialTempo, which SetTempo's clamp alone would
    // turn into 1.
    if (family::OwnTempo(n)) tempo = setup_.RhythmEx(n).Speed();
    if (tempo <= 0) tempo = kInitialTempo;
    SetTempo(0, tempo);
}

void tKelKernel::SetTempo(int source, int tempo) {
    tempo = std::clamp(tempo, 1, 1000);
    // source names the box the value came from: 1 the menu, 2 the toolbar. That box is not written
    // back; with 0, as from ApplyTempo, both are set.
    if (source != 1) window_.SetSpinValue(SpinId::TempoMenu, tempo);
    if (source != 2) window_.SetSpinValue(SpinId::TempoToolbar, tempo);
    player_->SetTempo(tempo);
    const int n = activeExercise_;
    // The tempo is remembered in the settings for exercises without their own tempo. Rhythm
    // reading keeps it in the setup and also passes it to its clap rhythm; other exercises with
    // their own tempo change just the boxes and the player here. The clamp to 1000 above keeps the
    // cast to int16_t exact.
    if (!family::OwnTempo(n))
        S().Set(setting::kTempo, static_cast<int16_t>(tempo));
    else if (n == exercise::kRhythmReading) {
        setup_.RhythmEx(5).SetSpeed(tempo);
        if (auto* reading = dynamic_cast<TRhythmReading*>(Exercise(n)))
            reading->ClapRhythm().SetTempo(tempo);
    }
}

}  // namespace vl
