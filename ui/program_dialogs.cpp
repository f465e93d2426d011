// The program's dialogs on the settings and the microphone: the program settings dialog with
// its OK and Cancel rules, the microphone wizard, the guitar tuner, and the mixer's levels for
// the program's run (kept in this computer's values until they are given back).
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>

#include "base/messages.h"
#include "base/texts.h"
#include "core/kernel/device_settings.h"
#include "core/language/languages.h"
#include "display/guitar_geometry.h"
#include "settings/settings_views.h"
#include "ui/gm_names.h"
#include "ui/program_parts.h"
#include "ui/settings_apply.h"
#include "ui/settings_texts.h"
#include "ui/ui_texts.h"

namespace vl {

namespace {

// The levels found at start, kept in this computer's values until they are given back. The wave
// line is the program's own gain, which starts afresh each run: nothing of it is kept.
class RegistryLevelStore : public LevelStore {
  public:
    explicit RegistryLevelStore(Registry& reg) : reg_(reg) {}
    // A kept level comes back only when its text is a number from 0 to 65535. "70000" fails the
    // range test, while "abc" or a number too long for an int makes std::stoi throw; both read as
    // nothing kept, so a damaged value is never applied as a level.
    std::optional<uint16_t> Load(MixerLine line) const override {
        if (line == MixerLine::Wave) return std::nullopt;
        const auto v = reg_.UserValue(Key(line));
        if (!v || v->empty()) return std::nullopt;
        try {
            const int n = std::stoi(*v);
            if (n < 0 || n > 65535) return std::nullopt;
            return uint16_t(n);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    void Save(MixerLine line, uint16_t level) override {
        if (line != MixerLine::Wave) Write(line, std::to_string(level));
    }
    // An empty text stands for no kept level, because Load returns nothing for it.
    void Clear(MixerLine line) override {
        // Written only when something is kept, so that a run without changes writes nothing.
        if (line != MixerLine::Wave && Load(line)) Write(line, "");
    }

  private:
    static std::string Key(MixerLine line) {
        switch (line) {
            case MixerLine::Synth:
                return "5.0/Mixer/SynthLevelFound";
            case MixerLine::Wave:
                return "5.0/Mixer/WaveLevelFound";
            default:
                return "5.0/Mixer/CaptureLevelFound";
        }
    }
    void Write(MixerLine line, const std::string& value) {
        try {
            reg_.SetUserValue(Key(line), value);
        } catch (const std::exception&) {
            // Without a writable file the level is still given back at the end of this run.
        }
    }
    // Not owned: the registry has to outlive this store. Program declares registry_ before
    // levels_, so it is destroyed after it.
    Registry& reg_;
};

// With stripExt only the last extension goes, so "a.b.lan" gives "a.b". The second sort puts upper
// and lower case together, whatever order the folder listing used.
QStringList FileNames(const std::filesystem::path& folder, const QString& pattern, bool stripExt) {
    QDir dir(QString::fromStdString(folder.string()));
    QStringList out;
    for (const QFileInfo& f : dir.entryInfoList({pattern}, QDir::Files, QDir::Name))
        out << (stripExt ? f.completeBaseName() : f.fileName());
    out.sort(Qt::CaseInsensitive);
    return out;
}

// One template serves the MIDI inputs and outputs, which are different types. Devices count from
// 1, so device 1 is entry 0 of the list.
template <typename Midi>
QStringList DeviceNames(const Midi& m) {
    QStringList out;
    for (int i = 1; i <= m.Count(); ++i)
        out << QString::fromStdString(m.Device(i).Name);
    return out;
}

}  // namespace

// The order of the candidates is the preference: the first one for which find returns a path wins.
// An empty path means not installed, and with none found the caller gets nothing. The result
// carries the path found, not the bare name.
std::optional<SoundSettingsProgram> FindSoundSettingsProgram(
    const std::function<QString(const QString&)>& find) {
    // The mixers of the usual desktops, each started with its arguments (never through a shell).
    const SoundSettingsProgram candidates[] = {
        {"pavucontrol", {"--tab=4"}},        {"pavucontrol-qt", {}},
        {"gnome-control-center", {"sound"}}, {"kcmshell6", {"kcm_pulseaudio"}},
        {"kcmshell5", {"kcm_pulseaudio"}},
    };
    for (const SoundSettingsProgram& c : candidates) {
        const QString path = find(c.program);
        if (!path.isEmpty()) return SoundSettingsProgram{path, c.arguments};
    }
    return std::nullopt;
}

// Needs devices_ and kernel_ to exist. The service gets plain references to mixer_ and levels_, so
// both must stay alive as long as it does; their order in Program sees to that on destruction.
void Program::SetUpMixer() {
    levels_ = std::make_unique<RegistryLevelStore>(registry_);
    // A mixer that is already there is kept; only a missing one is made.
    if (!mixer_) {
        // VL_NO_MIXER=1 runs as on a machine without a mixer device.
        if (qEnvironmentVariable("VL_NO_MIXER") == "1") {
            mixer_ = std::make_unique<NullMixer>();
        } else {
            auto mixer = std::make_unique<ProgramMixer>(&wavePlayer_);
            // True only while the open output is the built-in synthesizer. The index is tested
            // before the name is read because devices count from 1 and index 0 names none.
            mixer->SetSynthLine(&devices_->Synth().Engine(), [this] {
                const TMidiOut& out = kernel_->MidiOut();
                return out.Opened() && out.SelectedIndex() > 0 &&
                       out.Device(out.SelectedIndex()).Name == kBuiltinSynthName;
            });
            mixer_ = std::move(mixer);
        }
    }
    mixerService_ = std::make_unique<MixerService>(
        *mixer_,
        // The note comes once the window is up and its event loop runs (start-up is not held).
        [this](int text) {
            // With the main window as the timer's context, a note still waiting when the window is
            // destroyed is dropped. The text number is copied, as the outer call has returned by
            // then.
            QTimer::singleShot(0, main_.get(), [text] {
                ShowMessageBox(kAppTitle, InterfaceText(text), "", MsgButtons::Ok);
            });
        },
        levels_.get());
    mixerService_->OpenMixer();
    // A run that ended without giving the levels back left them in the store.
    mixerService_->RecoverLevels();
    const SettingsRecord& r = settings_.record;
    // The record's two volumes start the run, and CollectMixerVolumes writes the same two back at
    // the end.
    mixerService_->BeginRun(r.Get(setting::kMidiOutVolume), r.Get(setting::kWaveVolume),
                            [this](uint16_t v) { kernel_->MidiOut().SetVolume(v); });
    // From now on the built-in synthesizer's volume is its gain; the output opened before the
    // mixer gets its volume again that way.
    TMidiOut& out = kernel_->MidiOut();
    // The test of mixerService_ lets the output call this without harm when there is no service;
    // it then reports false.
    out.volumeLine = [this](uint16_t v) {
        return mixerService_ && mixerService_->SetLineVolume(v, MixerLine::Synth);
    };
    // Setting the volume to its own value looks idle, but it sends the value through the
    // volumeLine just installed. A volume of 0 is not sent again.
    if (mixerService_->HasLine(MixerLine::Synth) && out.Volume() != 0) out.SetVolume(out.Volume());
}

// Without a mixer service the record keeps the volumes it had. The wave volume is likewise left
// alone when the run had no wave line, so a stored value is not replaced by a meaningless one.
void Program::CollectMixerVolumes() {
    if (!mixerService_) return;
    const MixerService::RunVolumes v = mixerService_->RunVolumesNow(kernel_->MidiOut().Volume());
    settings_.record.Set(setting::kMidiOutVolume, v.midi);
    if (v.waveLine) settings_.record.Set(setting::kWaveVolume, v.wave);
}

// The functions hold this Program, so the result must not outlive it. The capture level and the
// sound settings are set only when this computer has them; otherwise those members stay unset.
WizardMicrophone Program::WizardMic() {
    WizardMicrophone m;
    m.start = [this](int owner) { return micPort_->StartMicrophone(owner); };
    m.stop = [this] { micPort_->StopMicrophone(); };
    m.isOpen = [this] { return microphone_->IsOpen(); };
    m.setSensitivity = [this](int clap, int pitch, bool large) {
        microphone_->SetMicSensitivity(clap, pitch, large);
    };
    m.setHarmonics = [this](int c) { microphone_->SetHarmonicWeights(c); };
    m.setReferencePitch = [this](double hz) { microphone_->SetReferencePitch(hz); };
    if (mixerService_ && mixerService_->HasLine(MixerLine::Capture)) {
        m.getCaptureLevel = [this](uint16_t& l) { return mixerService_->GetCaptureLevel(l); };
        m.setCaptureLevel = [this](uint16_t l) { return mixerService_->SetCaptureLevel(l); };
    }
    // The search runs anew for each wizard, so a mixer program installed meanwhile is found next
    // time. The lambda copies the result because it is called long after this scope ends.
    if (auto program = FindSoundSettingsProgram(
            [](const QString& name) { return QStandardPaths::findExecutable(name); })) {
        m.openSoundSettings = [program] {
            QProcess::startDetached(program->program, program->arguments);
        };
    }
    return m;
}

// An active exercise is suspended for the wizard and resumed on the error path too. The flag is
// read once, so the suspend and the resume stay paired.
void Program::RunMicWizard() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SuspendRecord suspend;
    const bool active = kernel_->ActiveExercise() > 0;
    if (active) kernel_->SuspendExercise(suspend);
    try {
        const WizardMicrophone mic = WizardMic();
        TMicrophoneWizard wizard(settings_.record, mic, TranspositionEntries(), main_.get());
        // Points at a local object, so it is cleared on both ways out; otherwise it would dangle
        // once the wizard is gone.
        wizard_ = &wizard;
        QApplication::restoreOverrideCursor();
        RunMicrophoneWizard(wizard, settings_.record, mic);
        wizard_ = nullptr;
    } catch (const std::exception& e) {
        wizard_ = nullptr;
        QApplication::restoreOverrideCursor();
        ShowErrorBox("Error loading Microphone tuner", e.what());
    }
    // The wizard's values are the microphone's from now on.
    microphone_->ApplyConfig(MicConfigOf(ReadMicView(settings_.record)));
    if (active) kernel_->ResumeExercise(suspend);
}

// Suspends and resumes the exercise as RunMicWizard does, but the dialog is made once and reused,
// so its title, strings and reading are set afresh on each call.
void Program::RunTuner() {
    SuspendRecord suspend;
    const bool active = kernel_->ActiveExercise() > 0;
    if (active) kernel_->SuspendExercise(suspend);
    try {
        if (!tuner_) {
            tuner_ = new TGuitarTuner(main_.get());
            tuner_->setObjectName("TGuitarTuner");
        }
        // The menu text doubles as the title: one like "&Guitar tuner..." becomes "Guitar tuner".
        tuner_->setWindowTitle(
            Q(CaptionPart(InterfaceText(uitxt::kGuitarTuner))).remove('&').remove("..."));
        const FretboardTuning& t = CurrentTuning();
        const GuitarSettingsView g = ReadGuitarView(settings_.record);
        const tStringTuning entry = StringTuningEntry(t.index, CustomStringsOf(g));
        std::vector<int> strings;
        // Strings count from 1 in the tuning but from 0 in the list. For a tuning that sounds an
        // octave lower than its stored pitches, 12 semitones come off: a stored 52 is tuned as 40,
        // which is what the microphone hears.
        for (int i = 1; i <= t.StringCount; ++i)
            strings.push_back(t.OpenPitch[size_t(i)] - (entry.soundsOctaveLower ? 12 : 0));
        tuner_->SetStrings(Q(TuningCaption(t.index, CustomStringsOf(g))), strings);
        tuner_->ShowTunerPitch(0, 0, 0);
        const MicSettingsView m = ReadMicView(settings_.record);
        TunerMicrophone mic;
        mic.setSensitivity = [this](int clap, int pitch, bool large) {
            microphone_->SetMicSensitivity(clap, pitch, large);
        };
        mic.start = [this](int owner) { return micPort_->StartMicrophone(owner); };
        mic.stop = [this] { micPort_->StopMicrophone(); };
        // The dialog's exec is handed over as a function, so RunGuitarTuner decides when it runs
        // relative to the microphone calls.
        RunGuitarTuner(mic, {m.clapSensitivity, m.pitchSensitivity, m.largeWindow},
                       [this] { return tuner_->exec(); });
    } catch (const std::exception& e) {
        ShowErrorBox("error initializing Guitar tuner form", e.what());
    }
    if (active) kernel_->ResumeExercise(suspend);
}

// Works on a snapshot: the values before the dialog are compared with those after it, and OK
// applies the differences. Cancel leaves the record as the dialog found it, except for what the
// microphone wizard stored. Exercise and MIDI input are put back either way.
void Program::ShowProgramSettings(int page) {
    SuspendRecord suspend;
    const bool active = kernel_->ActiveExercise() > 0;
    if (active) kernel_->SuspendExercise(suspend);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The dialog and its callbacks are set up on the first opening only. If making it fails, the
    // pointer stays null and the next call tries again.
    if (!settingsDialog_) {
        try {
            settingsDialog_ = new TProgramSettings(main_.get());
        } catch (const std::exception& e) {
            QApplication::restoreOverrideCursor();
            ShowErrorBox("Error loading program settings", e.what());
            if (active) kernel_->ResumeExercise(suspend);
            return;
        }
        TProgramSettings* d = settingsDialog_;
        d->playWave = [this](const QString& file) {
            wavePlayer_.Play(folders_.media / file.toStdString());
        };
        d->playOutputTest = [this](int volume) {
            TMidiOut& out = kernel_->MidiOut();
            // The dialog's volume is the high byte of the 16-bit one: 200 becomes 51200. It must
            // stay below 256, since 256 would wrap to 0.
            out.SetVolume(uint16_t(volume * 256));
            out.PlayTestSound(kernel_->WorkingCatalog(), kernel_->Random());
        };
        // One pass of the delay test: the trial delay is set while the output is stopped, then a
        // click is queued between sync marks 1 and 2. The first pass uses the larger value for the
        // click.
        d->syncPass = [this](int delay, bool first) {
            TMidiOut& out = kernel_->MidiOut();
            out.Stop();
            out.Player().SetSyncDelay(uint16_t(delay));
            // The clamp keeps the index on the two rhythm sounds, so a setting of 5 plays sound 1.
            const tMidiSound& click =
                out.Config().rhythmSounds[size_t(std::clamp(out.Config().rhythmSound, 0, 1))];
            out.Player().PutEvent(2, 254, 1, pkSync);
            out.AddClick(first ? 750 : 500, 0, false, click, 0);
            out.Player().PutEvent(2, 254, 2, pkSync);
            out.Play();
        };
        // The passes ran with a trial delay, so the record's own is put back here.
        d->syncStop = [this] {
            kernel_->MidiOut().Stop();
            kernel_->MidiOut().Player().SetSyncDelay(settings_.record.SyncroDelay());
        };
        // Switching takes effect while the dialog is open, so the flag tells Cancel to reopen the
        // former devices. An empty name leaves that direction as it is. A changed input is started
        // again to reach the dialog.
        d->devicesSwitched = [this](const QString& in, const QString& out) {
            devicesSwitched_ = true;
            if (!out.isEmpty()) (void)kernel_->MidiOut().ChangeDevice(out.toStdString());
            if (!in.isEmpty()) {
                (void)kernel_->MidiIn().ChangeDevice(in.toStdString());
                kernel_->MidiIn().StartMidiIn(kMidiInTargetSettings);
            }
        };
        d->runWizard = [this] {
            RunMicWizard();
            // What the wizard stored is what the dialog shows and takes back.
            settingsDialog_->LoadMicrophoneValues(
                LoadDialogValues(settings_.record, 0, 0, 0, {}, {}));
        };
        // These two stay connected after the dialog closes, because the dialog object is kept.
        kernel_->settingsMidiIn = [this](uint32_t m) {
            if (settingsDialog_) settingsDialog_->RemoteMidiIn(m);
        };
        kernel_->settingsSyncMark = [this](int code) {
            if (settingsDialog_) settingsDialog_->SyncMark(code);
        };
    }
    TProgramSettings& dialog = *settingsDialog_;
    SettingsRecord& r = settings_.record;
    TMidiOut& out = kernel_->MidiOut();
    // Built on each opening, so files and devices added since the last one appear.
    SettingsDialogLists lists;
    lists.languages = FileNames(folders_.language, "*.lan", true);
    lists.waves = FileNames(folders_.media, "*.wav", false);
    lists.midiInputs = DeviceNames(kernel_->MidiIn());
    lists.midiOutputs = DeviceNames(out);
    lists.transpositions = TranspositionEntries();
    // Row and program number agree, both from 0 to 127.
    for (int p = 0; p < 128; ++p)
        lists.instruments << Q(std::string(GeneralMidiName(p)));
    lists.waveLine = mixerService_ && mixerService_->HasLine(MixerLine::Wave);
    dialog.SetLists(lists);
    // The output's volume and the record's wave volume are the starting values; where a mixer line
    // carries the level, its present one is asked for instead.
    uint16_t midiVolume = out.Volume(), waveLevel = r.Get(setting::kWaveVolume);
    if (mixerService_ && !mixerService_->MidiVolumeByController())
        mixerService_->GetLineVolume(MixerLine::Synth, midiVolume);
    if (mixerService_) mixerService_->GetLineVolume(MixerLine::Wave, waveLevel);
    const MidiDeviceNames devicesBefore = ChosenDeviceNames(*kernel_);
    const SettingsDialogValues before =
        LoadDialogValues(r, out.Config().rhythmSound, midiVolume, waveLevel, devicesBefore.input,
                         devicesBefore.output);
    dialog.Load(before);
    dialog.ShowPage(page);
    // A mark left by an earlier opening would make Cancel reopen devices that nobody switched.
    devicesSwitched_ = false;
    // Read now, because TakeDialogValues overwrites the record.
    const bool remoteWasOn = r.On(setting::kMidiRemoteOn);
    // The input is about to be redirected to the dialog; target and running state are kept to
    // restore it afterwards.
    const int midiTarget = kernel_->MidiIn().Target();
    const bool midiWasOn = kernel_->MidiIn().Started();
    kernel_->SetSettingsDialogOpen(true);
    out.SetSynthStatusBoxes(true);
    kernel_->MidiIn().StartMidiIn(kMidiInTargetSettings);
    QApplication::restoreOverrideCursor();
    const bool ok = dialog.exec() == QDialog::Accepted;
    out.SetSynthStatusBoxes(false);
    if (ok) {
        const SettingsDialogValues after = dialog.Values();
        const SettingsChanges changes = CompareDialogValues(before, after);
        // From here on the record holds the new values, and the steps below read them from it.
        TakeDialogValues(after, r);
        // A language counts as chosen only when its file is present.
        if (changes.language && LanguageFilePath(folders_.language, after.language).has_value()) {
            settings_.languageChosen = true;
            ShowMessageBox(kAppTitle, InterfaceText(5016), "", MsgButtons::Ok);
            r.Set(setting::kFontCharset, uint32_t(CharsetFor(after.language)));
        }
        if (changes.font || changes.language) ApplyFont(r);
        if (changes.microphone) microphone_->ApplyConfig(MicConfigOf(ReadMicView(r)));
        // The sounds, transposition, program changes and delay go to the output.
        kernel_->ApplyProgramSettings();
        // Only multiples of 256 can be set from the dialog, so writing an untouched volume back
        // would round one like 51300 to 51200.
        if (changes.outputVolume) {
            const uint16_t v = uint16_t(after.outputVolume * 256);
            out.SetVolume(v);
        }
        if (changes.waveVolume && mixerService_)
            mixerService_->SetLineVolume(uint16_t(after.waveVolume * 256), MixerLine::Wave);
        // Comes after ApplyProgramSettings, so the configuration read here already has the new
        // instruments.
        if (r.On(setting::kSendProgramChanges)) {
            const MidiOutConfig& c = out.Config();
            kernel_->Player().ProgramChangeNow(c.piano.Instrument, c.piano.Channel);
            kernel_->Player().ProgramChangeNow(c.guitar.Instrument, c.guitar.Channel);
        }
        if (changes.devices) {
            // Without a current user the access is 0 and no tip is shown.
            const TUserInfo* u = store_->CurrentUser();
            const int access = u ? u->Record().Access() : 0;
            if ((access == 2 || access == 3) && window_->showTip) window_->showTip(0);
        }
        ApplyDisplaySettings();
        window_->Relayout();
    } else if (devicesSwitched_) {
        // The devices in force before the dialog come back.
        OpenStoredDevices(*kernel_, devicesBefore);
    }
    kernel_->SetSettingsDialogOpen(false);
    // The input returns to its former target before the exercise resumes, or stops if it was not
    // running.
    if (midiWasOn)
        kernel_->MidiIn().StartMidiIn(midiTarget);
    else
        kernel_->MidiIn().StopMidiIn();
    if (active) kernel_->ResumeExercise(suspend);
    // Remote control switched in the dialog: MIDI input runs while it or MIDI answers are on.
    if (ok && active && remoteWasOn != r.On(setting::kMidiRemoteOn)) {
        // With remote control just switched off, input goes on if MIDI answers are on and stops if
        // they are not. This follows the restore above, which knew only the old state.
        if (r.On(setting::kMidiRemoteOn) || kernel_->MidiAnswerOn())
            StartMidiInput(kernel_->MidiIn(), kernel_->ActiveExercise(), false);
        else
            kernel_->MidiIn().StopMidiIn();
    }
    kernel_->ApplyTempo();
}

}  // namespace vl
