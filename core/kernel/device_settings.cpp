#include "core/kernel/device_settings.h"

#include "base/messages.h"
#include "base/texts.h"
#include "core/kernel/kernel.h"
#include "sound/midi_texts.h"
#include "store/user_store.h"

namespace vl {

namespace {

// The four words of a sound (channel, program, velocity, tone) from `first` on.
template <size_t N>
tMidiSound SoundAt(const SettingsRecord& s, FieldArray<Field<uint16_t>, N> words,
                   size_t first = 0) {
    return tMidiSound{s.Get(words[first]), s.Get(words[first + 1]), s.Get(words[first + 2]),
                      s.Get(words[first + 3])};
}

constexpr std::pair<ActionId, Field<uint8_t>> kRhythmSwitches[] = {
    {ActionId::Action_MetronomeVisible, setting::kMetronomeVisible},
    {ActionId::Action_MetronomeSound, setting::kMetronomeSound},
    {ActionId::Menub_PlayRhythmwithmetronome, setting::kPlayRhythmWithMetronome},
    {ActionId::Menub_ClapRhythmWithMetronome, setting::kClapRhythmWithMetronome},
    {ActionId::Menub_PlayLeadIn, setting::kPlayLeadIn},
    {ActionId::Menub_AutoShowRhythm, setting::kAutoShowRhythm},
};

// The first entry of a list that is a device (not the no-device entry); 0 when there is none.
template <typename Midi>
int FirstDevice(const Midi& m) {
    // Device numbers run from 1 to Count(), which leaves 0 free to mean that none was found.
    for (int i = 1; i <= m.Count(); ++i)
        if (!m.Device(i).Placeholder) return i;
    return 0;
}

template <typename Midi>
bool Listed(const Midi& m, const std::string& name) {
    for (int i = 1; i <= m.Count(); ++i)
        if (m.Device(i).Name == name) return true;
    return false;
}

// A stored device that is not in the list: the first device instead, and what to tell the user.
template <typename Midi>
void FallBack(Midi& m, const std::string& stored, const MidiText& replaced, const MidiText& none,
              std::vector<std::string>& status) {
    // The test for 0 comes first, so ChangeDevice is never asked for device 0. A first device that
    // fails to open ends in the same text as having none.
    const int first = FirstDevice(m);
    if (first > 0 && m.ChangeDevice(first))
        status.push_back(FormatText(Text(replaced), {stored, m.Device(first).Name}));
    else
        status.push_back(FormatText(Text(none), {stored}));
}

}  // namespace

void MidiOutConfigFromSettings(const SettingsRecord& s, MidiOutConfig& c) {
    c.piano = SoundAt(s, setting::kPianoSound);
    c.guitar = SoundAt(s, setting::kGuitarSound);
    c.metronome = SoundAt(s, setting::kMetronomeOtherBeats);
    c.metronomeAccent = SoundAt(s, setting::kMetronomeFirstBeat);
    c.rhythmSounds = {SoundAt(s, setting::kRhythmSounds), SoundAt(s, setting::kRhythmSounds, 4)};
    c.transposition = s.Get(setting::kTransposition);
    c.guitarOctaveDown = s.On(setting::kGuitarOctaveDown);
    c.sendProgramChange = s.On(setting::kSendProgramChanges);
    c.syncDelayMs = s.Get(setting::kSyncroDelay);
    c.volume = s.Get(setting::kMidiOutVolume);
}

void ApplyRhythmSwitches(const SettingsRecord& s, ExerciseWindow& w) {
    for (const auto& [action, field] : kRhythmSwitches)
        w.SetActionChecked(action, s.On(field));
}

void CollectRhythmSwitches(const ExerciseWindow& w, SettingsRecord& s) {
    for (const auto& [action, field] : kRhythmSwitches)
        s.SetOn(field, w.ActionChecked(action));
}

std::vector<std::string> OpenStoredDevices(tKelKernel& k, const MidiDeviceNames& names) {
    std::vector<std::string> status;
    TMidiOut& out = k.MidiOut();
    out.Config().deviceName = names.output;
    // Only a named device missing from the list is replaced. One that is listed but did not open
    // is kept, and an empty name adds no status text.
    if (!k.OpenMidiOutput(names.output) && !names.output.empty() && !Listed(out, names.output))
        FallBack(out, names.output, kTextMidiOutReplaced, kTextMidiOutMissing, status);
    // Without a mixer line of its own the volume is the device's channel volume; 0 leaves the
    // device as it is.
    if (out.Config().volume != 0) out.SetVolume(out.Config().volume);

    TMidiIn& in = k.MidiIn();
    in.Config().deviceName = names.input;
    if (!in.ChangeDevice(names.input) && !names.input.empty() && !Listed(in, names.input))
        FallBack(in, names.input, kTextMidiInReplaced, kTextMidiInMissing, status);
    return status;
}

bool StartMidiInput(TMidiIn& in, int target, bool fromUser) {
    // A call that did not come from the user ends here without a message, whether or not input
    // started.
    if (in.StartMidiIn(target) || !fromUser) return in.Started();
    const std::string& stored = in.Config().deviceName;
    const int first = FirstDevice(in);
    std::string text;
    // Device(1) is reached only when `first` is not 0, so the list then has at least one entry.
    if (first == 0 || stored == NoDeviceName() || (stored.empty() && in.Device(1).Placeholder)) {
        text = Text(kTextNoMidiInput);
    } else if (!stored.empty() && !Listed(in, stored) && in.ChangeDevice(first)) {
        // The stored keyboard went away since the start: the first device serves meanwhile.
        in.Start();
        text = FormatText(Text(kTextMidiInReplaced), {stored, in.Device(first).Name});
    }
    // Otherwise the device refused to open, and opening it has said so.
    if (!text.empty()) ShowMessageBox("", text, "", MsgButtons::Ok, MsgIcon::Information);
    // Asked again because the replacement device may have started input after the first attempt
    // failed.
    return in.Started();
}

MidiDeviceNames ChosenDeviceNames(tKelKernel& k) {
    return MidiDeviceNames{k.MidiIn().Config().deviceName, k.MidiOut().Config().deviceName};
}

void CollectDeviceSettings(tKelKernel& k) {
    SettingsRecord& s = k.Settings();
    s.Set(setting::kMidiOutVolume, k.MidiOut().Volume());
    CollectRhythmSwitches(k.Window(), s);
}

void LoadCustomCatalog(tKelKernel& k, UserStore& store) {
    store.LoadCustomNames(k.WorkingCatalog());
}

bool SaveCustomCatalog(tKelKernel& k, UserStore& store) {
    if (!k.SetupDataChanged() || !k.MaySaveSetupData()) return true;
    if (!store.SaveCustomNames(k.WorkingCatalog())) return false;
    k.SetSetupDataChanged(false);
    return true;
}

}  // namespace vl
