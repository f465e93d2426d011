// The main window's commands: the guitar items, the MIDI resets, help and about, loading and
// saving setups, the setup window and the custom-strings dialog. The commands of later dialogs
// come here too.
#include <QDesktopServices>
#include <algorithm>
#include <filesystem>

#include "base/texts.h"
#include "display/custom_tuning.h"
#include "display/guitar_geometry.h"
#include "settings/settings_views.h"
#include "setup/setup_file_choice.h"
#include "ui/program_parts.h"
#include "ui/settings_apply.h"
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
        case MainCommand::AllNotesOff:
            kernel_->MidiOut().AllNotesOff();
            break;
        case MainCommand::ResetControllers:
            kernel_->MidiOut().ResetAllControllers();
            break;
        case MainCommand::HelpTopic:
            ShowHelpTopic(main_.get(), tag);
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

}  // namespace vl
