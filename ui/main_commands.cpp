// The main window's commands: the guitar items, the MIDI resets, help and about, loading and
// saving setups, the setup window and the custom-strings dialog. The commands of later dialogs
// come here too.
#include <QDesktopServices>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/texts.h"
#include "display/custom_tuning.h"
#include "display/guitar_geometry.h"
#include "exchange/exchange_texts.h"
#include "exchange/old_data.h"
#include "settings/settings_views.h"
#include "setup/setup_file_choice.h"
#include "store/names.h"
#include "ui/export_dialog.h"
#include "ui/program_parts.h"
#include "ui/settings_apply.h"
#include "ui/tap_latency_dialog.h"
#include "ui/ui_texts.h"

namespace vl {

void Program::Command(MainCommand command, int tag) {
    SettingsRecord& r = settings_.record;
    switch (command) {
        case MainCommand::GuitarTuning: {
            // The custom tuning is chosen with its strings; cancelled, the tuning stays.
            if (tag == kCustomTuning && !EditCustomStrings()) {
                ApplyDisplaySettings();
                break;
            }
            GuitarSettingsView guitar = ReadGuitarView(r);
            GuitarSoundState state;
            state.tuningIndex = guitar.tuning;
            state.instrument = guitar.instrument;
            std::copy(guitar.kindPrograms.begin(), guitar.kindPrograms.end(),
                      state.kindPrograms.begin());
            state.octaveLower = guitar.octaveLower;
            const bool programChanged = SelectTuning(state, tag, CustomStringsOf(guitar));
            guitar.tuning = state.tuningIndex;
            guitar.instrument = state.instrument;
            std::copy(state.kindPrograms.begin(), state.kindPrograms.end(),
                      guitar.kindPrograms.begin());
            guitar.octaveLower = state.octaveLower;
            WriteGuitarView(r, guitar);
            kernel_->MidiOut().Config().guitar.Instrument = uint16_t(state.instrument);
            kernel_->MidiOut().Config().guitarOctaveDown = state.octaveLower;
            if (programChanged)
                kernel_->Player().ProgramChangeNow(state.instrument,
                                                   kernel_->MidiOut().Config().guitar.Channel);
            ApplyDisplaySettings();
            window_->Relayout();
            break;
        }
        case MainCommand::GuitarLeftHanded:
        case MainCommand::GuitarShowDots: {
            GuitarSettingsView guitar = ReadGuitarView(r);
            (command == MainCommand::GuitarLeftHanded ? guitar.leftHanded : guitar.showDots) =
                tag != 0;
            WriteGuitarView(r, guitar);
            ApplyDisplaySettings();
            break;
        }
        case MainCommand::TapLatency:
            QMetaObject::invokeMethod(
                main_.get(), [this] { MeasureTapLatency(); }, Qt::QueuedConnection);
            break;
        case MainCommand::AllNotesOff:
            kernel_->MidiOut().AllNotesOff();
            break;
        case MainCommand::ResetControllers:
            kernel_->MidiOut().ResetAllControllers();
            break;
        case MainCommand::ProgramSettings:
            // Queued: the menu item returns before the dialog's modal loop runs.
            QMetaObject::invokeMethod(
                main_.get(), [this] { ShowProgramSettings(-1); }, Qt::QueuedConnection);
            break;
        case MainCommand::MidiDevices:
            QMetaObject::invokeMethod(
                main_.get(), [this] { ShowProgramSettings(kPageDevices); }, Qt::QueuedConnection);
            break;
        case MainCommand::GuitarTuner:
            QMetaObject::invokeMethod(
                main_.get(), [this] { RunTuner(); }, Qt::QueuedConnection);
            break;
        case MainCommand::DeleteResults:
            Results().ShowDeleteResults();
            break;
        case MainCommand::ExportResults:
            Results().ShowExportResults();
            break;
        case MainCommand::HelpTopic:
            ShowHelpTopic(main_.get(), tag);
            break;
        case MainCommand::Export:
            // Queued like the other dialogs: the menu item returns before the modal loop runs.
            QMetaObject::invokeMethod(
                main_.get(), [this, tag] { ExportCommand(tag); }, Qt::QueuedConnection);
            break;
        case MainCommand::ImportUser:
            QMetaObject::invokeMethod(
                main_.get(), [this] { ImportCommand(); }, Qt::QueuedConnection);
            break;
        case MainCommand::ProductPage:
        case MainCommand::CheckUpdates:
        case MainCommand::Support:
        case MainCommand::Suggest:
            // The items are shown only when this computer names their page.
            if (auto url = WebPage(command)) {
                QDesktopServices::openUrl(*url);
                break;
            }
            [[fallthrough]];
        case MainCommand::About:
            ShowAboutBox(main_.get());
            break;
        default:
            break;
    }
}

void Program::LoadSetupFile() {
    const bool active = kernel_->ActiveExercise() > 0;
    SuspendRecord suspend;
    if (active) kernel_->SuspendExercise(suspend);
    // The chooser starts in the stored setup folder and remembers the one it showed.
    const auto answer = ChooseSetupFile(main_.get(), false, ChooserFoldersNow(), settings_.record);
    const QString file = answer ? Q(answer->path) : QString();
    if (!file.isEmpty()) {
        if (active) {
            // Loading applies the options to the active exercise itself.
            kernel_->LoadExerciseSetup(file.toStdString(), false);
        } else if (TUserInfo* u = store_->CurrentUser()) {
            settings_.record.SetOn(setting::kTutorWasOn, false);
            u->Record().SetLastSetupPath(file.toStdString());
            u->Record().SetSetupOrigin(file.contains(kAutosaveName) ? 0 : 1);
            menu_->RefreshMenu();
        }
    }
    if (active) kernel_->ResumeExercise(suspend);
}

std::optional<std::string> Program::ChooseCourseFile() {
    const bool active = kernel_->ActiveExercise() > 0;
    SuspendRecord suspend;
    if (active) kernel_->SuspendExercise(suspend);
    // The chooser of course files with their titles, starting at the current course.
    std::string current;
    if (TUserInfo* u = store_->CurrentUser()) {
        const TutorFolders tf = TutorFoldersNow();
        if (auto file = ResolveCoursePath(CoursePathOf(u->Record(), tf), tf))
            current = file->string();
    }
    std::optional<std::string> file =
        vl::ChooseCourseFile(main_.get(), ChooserFoldersNow(), settings_.record, current);
    if (active) kernel_->ResumeExercise(suspend);
    return file;
}

void Program::SaveSetupAs() {
    SuspendRecord suspend;
    const bool active = kernel_->ActiveExercise() > 0;
    if (active) kernel_->SuspendExercise(suspend);
    // A named setup is proposed under its own name; the customized one starts in the folder.
    const std::string current = kernel_->IsAutosave() ? std::string() : kernel_->SetupFileName();
    const auto answer =
        ChooseSetupFile(main_.get(), true, ChooserFoldersNow(), settings_.record, current);
    if (answer) SaveSetupNamed(Q(answer->path), answer->older);
    if (active) kernel_->ResumeExercise(suspend);
}

bool Program::SaveSetupNamed(const QString& file, bool older) {
    return kernel_->SaveExerciseSetup(WithSetupExtension(file.toStdString()), true, older);
}

bool Program::EditCustomStrings() {
    SuspendRecord suspend;
    const bool active = kernel_->ActiveExercise() > 0;
    if (active) kernel_->SuspendExercise(suspend);
    TMidiOut& out = kernel_->MidiOut();
    const bool accepted = vl::EditCustomStrings(
        main_.get(), settings_.record, [&out](const std::vector<int>& pitches, int ticks) {
            // One string after another on the guitar sound.
            const tMidiSound& g = out.Config().guitar;
            for (size_t i = 0; i < pitches.size(); ++i)
                out.PlayNote(g.Channel, pitches[i], g.Attack, -1, ticks, i == 0,
                             i + 1 == pitches.size());
        });
    if (active) kernel_->ResumeExercise(suspend);
    return accepted;
}

void Program::PreviewTones(const std::vector<tToneDef>& tones, int style, bool guitar) {
    if (tones.empty()) return;
    std::vector<PlayedTone> played;
    for (const tToneDef& t : tones)
        played.push_back({t.pitch, 3, kTicksPerQuarter});
    TMidiOut& out = kernel_->MidiOut();
    out.Stop();
    out.PlayTones(played, 0, static_cast<int>(played.size()) - 1, style, guitar);
    out.Play();
}

void Program::EditExerciseSetup() {
    if (!setupForm_) {
        setupForm_ = new TExSetupParentForm(main_.get(), settings_.record);
        setupForm_->playTones = [this](const std::vector<tToneDef>& t, int style, bool guitar) {
            PreviewTones(t, style, guitar);
        };
        setupForm_->showHelp = [this](int topic) { ShowHelpTopic(setupForm_, topic); };
        setupForm_->soundNote = [this](int note, bool on, bool guitar) {
            TMidiOut& out = kernel_->MidiOut();
            if (!on) {
                out.NoteOffNow(note);
                return;
            }
            tMidiSound sound = guitar ? out.Config().guitar : out.Config().piano;
            // The guitar sounds an octave below its notation when the settings say so.
            const int shift = guitar && out.Config().guitarOctaveDown ? -12 : 0;
            sound.Tone = static_cast<uint16_t>(note + shift);
            out.NoteOnNow(sound);
        };
        setupForm_->listenMidi = [this](bool listen) {
            if (listen)
                kernel_->MidiIn().StartMidiIn(tKelKernel::kChordEditorMidiTarget);
            else
                kernel_->MidiIn().StopMidiIn();
        };
        kernel_->chordEditorMidiIn = [this](uint32_t message) {
            TChordEdit* editor = setupForm_ ? setupForm_->ChordEditor() : nullptr;
            if (editor && editor->isVisible()) editor->MidiIn(message);
        };
    }
    // Setups are edited outside tutor lessons and only by users who may.
    if (!kernel_->MayEditSetups() || kernel_->TutorMode()) return;
    SuspendRecord suspend;
    const bool active = kernel_->ActiveExercise() > 0;
    if (active) kernel_->SuspendExercise(suspend);
    try {
        TakeEditedSetup(active);
    } catch (const std::exception& e) {
        // The command is abandoned; the setup stays as it was unless it was taken.
        ShowErrorBox("Error in the exercise setup", e.what());
    }
    if (active) kernel_->ResumeExercise(suspend);
}

void Program::TakeEditedSetup(bool active) {
    if (setupObject_.EditSetup(kernel_->ActiveExercise(), kernel_->WorkingCatalog(),
                               kernel_->SetupDisplayName(), kernel_->CurrentSetup(), *setupForm_)) {
        tChordData catalog = kernel_->WorkingCatalog();
        tExSetupV5 edited;
        const bool catalogChanged =
            setupObject_.TakeSetup(catalog, edited, setupForm_->ShownPage());
        if (catalogChanged) {
            // The user's own chords are saved with the catalogue at shutdown.
            kernel_->WorkingCatalog() = catalog;
            kernel_->SetSetupDataChanged(true);
        }
        if (tKelKernel::SetupsDiffer(edited, kernel_->CurrentSetup())) {
            // A changed setup is marked so: the autosave or the question before it is lost.
            kernel_->SetupChanged(edited);
        } else if (catalogChanged) {
            // The same setup with changed chords: the exercises take the chords' new tones and
            // names.
            kernel_->SetExerciseOption(0xFFF, 0);
            if (active) kernel_->ApplyExerciseOptions();
        }
    }
}

// ---- export and import of the user ----

ExchangeContext Program::Exchange() {
    ExchangeContext ctx;
    ctx.parent = main_.get();
    ctx.store = store_.get();
    ctx.commonFolder = folders_.common;
    ctx.registry = &registry_;
    ctx.imported = [this] {
        if (TUserInfo* u = store_->CurrentUser()) store_->CalculateUser(u->data, true);
        menu_->RefreshMenu();
    };
    return ctx;
}

void Program::StorePendingRuns() {
    // The runs so far go into the export too; the user may keep them out.
    uint32_t marked = 0;
    if (kernel_->ExercisesWithAnswers(0xFFF, kernel_->RecordingThreshold(), marked) &&
        kernel_->OfferToStoreResults(marked, false) == tKelKernel::StoreChoice::Stored)
        for (int n = 1; n <= kExerciseCount; ++n)
            if (TExerciseBaseClass* e = kernel_->Exercise(n)) e->Reset(true);
}

void Program::ExportCommand(int tag) {
    StorePendingRuns();
    SuspendRecord suspend;
    const bool active = kernel_->ActiveExercise() > 0;
    if (active) kernel_->SuspendExercise(suspend);
    ExchangeContext ctx = Exchange();
    if (tag & export_tag::kDialog) {
        TExportImport dialog(ctx, TExportImport::ExportPage, tag);
        dialog.exec();
    } else {
        ExportByTag(ctx, tag);
    }
    if (active) kernel_->ResumeExercise(suspend);
}

void Program::ImportCommand() {
    SuspendRecord suspend;
    const bool active = kernel_->ActiveExercise() > 0;
    if (active) kernel_->SuspendExercise(suspend);
    TExportImport dialog(Exchange(), TExportImport::ImportPage);
    dialog.exec();
    if (active) kernel_->ResumeExercise(suspend);
}

void Program::OfferOldData() {
    TUserInfo* u = store_->CurrentUser();
    if (!u) return;
    const auto old = FindOldData(OlderVersionInstallDir());
    if (!old) return;
    const std::string name = DisplayName(u->Record().FullName());
    if (ShowMessageBox(InterfaceText(5008), FormatText(ExchangeText(kTextTakeOverOldData), {name}),
                       {}, MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
        return;
    const OldDataTaken taken =
        ImportOldData(*store_, *old, u->Record().Id(), kernel_->WorkingCatalog());
    if (taken.customNamesRead) kernel_->SetExerciseOption(0xFFF, 0);
    ShowMessageBox(
        {},
        FormatText(ExchangeText(kTextOldDataTaken), {static_cast<long long>(taken.runsAdded),
                                                     static_cast<long long>(taken.answerTypes)}),
        old->string(), MsgButtons::Ok, MsgIcon::Information);
}

}  // namespace vl

namespace vl {

ResultsWindow& Program::Results() {
    if (!results_) {
        results_ = new ResultsWindow(*store_, settings_.record, main_.get());
        results_->activeExercise = [this] { return kernel_->ActiveExercise(); };
        results_->exportFolder = QString::fromStdString(folders_.personal.string());
        // The run of the active exercise not stored yet is shown (and never printed).
        results_->previewedRun = [this](int e) -> std::optional<TResultInfo> {
            uint32_t withAnswers = 0;
            if (e != kernel_->ActiveExercise() ||
                !kernel_->ExercisesWithAnswers(1u << (e - 1), 1, withAnswers) || !withAnswers)
                return std::nullopt;
            // Built without storing and without stopping the exercise's clocks; a start below
            // 1.0 (the time of day only) marks it as not stored.
            TResultInfo p;
            if (!kernel_->BuildResult(e, kernel_->TutorMode(), p.header, p.details))
                return std::nullopt;
            p.header.SetStart(p.header.Start() - std::floor(p.header.Start()));
            p.attempts = 0;
            p.origin = 1;
            return p;
        };
    }
    return *results_;
}

void Program::MeasureTapLatency() {
    // The exercise stops: its clicks and taps would mix with the measurement's.
    if (window_->ActionEnabled(ActionId::Action_ExCtrl_Stop))
        window_->Action(ActionId::Action_ExCtrl_Stop)->trigger();
    TapLatencyDialog dialog(kernel_->TapLatencyValues(), main_.get());
    dialog.startClicks = [this] { return kernel_->PlayClicks(TapLatencyDialog::kClicks); };
    dialog.stopClicks = [this] { kernel_->EndClicks(); };
    dialog.moment = [this](qint64 stampMs) { return TapMoment(stampMs); };
    // MIDI, the microphone and the Ctrl keys reach the dialog while it is open.
    kernel_->tapProbe = [&dialog](TapSource source, bool pressed, int64_t ns) {
        dialog.Tap(source, pressed, ns);
    };
    const bool ok = dialog.exec() == QDialog::Accepted;
    kernel_->tapProbe = nullptr;
    kernel_->EndClicks();
    if (!ok) return;
    kernel_->SetTapLatencies(dialog.Result());
    SaveTapLatencies(registry_, dialog.Result().ms);
}

}  // namespace vl
