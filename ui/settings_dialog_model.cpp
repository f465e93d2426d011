/*
 * Translates between the settings record and the values the dialog shows. LoadDialogValues builds
 * a SettingsDialogValues from the record, bringing numbers with a fixed range into it and
 * converting stored units to shown ones. TakeDialogValues goes the other way: it loads the record
 * again as a baseline and writes back the fields that differ from it. CompareDialogValues works on
 * two sets of values without a record and reports which groups of settings differ. Because loading
 * also serves as the baseline for storing, a change to a conversion in one direction has to be
 * matched in the other.
 */
#include "ui/settings_dialog_model.h"

#include <algorithm>

namespace vl {

namespace {

// Reads one sound from four consecutive words starting at first: channel, instrument, velocity,
// tone. The stored channel counts from 0 and the shown one from 1, so a stored 9 becomes 10 and,
// where drums is set, selects the drum kit entry in place of the stored program.
template <size_t N>
DialogSound SoundOf(const SettingsRecord& r, FieldArray<Field<uint16_t>, N> words, bool drums,
                    size_t first = 0) {
    DialogSound s;
    s.channel = std::clamp<int>(r.Get(words[first]), 0, 15) + 1;
    s.instrument = std::clamp<int>(r.Get(words[first + 1]), 0, 127);
    // Channel 10 plays the drum kit: the instrument list shows its entry.
    if (drums && s.channel == kDrumChannel) s.instrument = kDrumKitEntry;
    s.velocity = std::clamp<int>(r.Get(words[first + 2]), 0, 127);
    s.tone = std::clamp<int>(r.Get(words[first + 3]), 0, 127);
    return s;
}

// Writes the four words in the order SoundOf reads them, all clamped again except an instrument
// outside 0..127, which is skipped. With the drum kit chosen, the old program number thus survives
// and shows again once the channel is moved off the drum channel.
template <size_t N>
void StoreSound(SettingsRecord& r, FieldArray<Field<uint16_t>, N> words, const DialogSound& s,
                size_t first = 0) {
    r.Set(words[first], uint16_t(StoredChannel(s.channel)));
    // The drum kit keeps the instrument stored before (it is not a program).
    if (s.instrument >= 0 && s.instrument <= 127) r.Set(words[first + 1], uint16_t(s.instrument));
    r.Set(words[first + 2], uint16_t(std::clamp(s.velocity, 0, 127)));
    r.Set(words[first + 3], uint16_t(std::clamp(s.tone, 0, 127)));
}

}  // namespace

// The two volumes and the device names come as arguments, not from the record, so the caller
// decides which levels are shown. rhythmSet picks which of the two rhythm sets fills rhythm and
// clapWave.
SettingsDialogValues LoadDialogValues(const SettingsRecord& r, int rhythmSet, uint16_t midiVolume,
                                      uint16_t waveLevel, const std::string& midiIn,
                                      const std::string& midiOut) {
    SettingsDialogValues v;
    v.language = r.Get(setting::kLanguage);
    v.fontName = r.Get(setting::kFontName);
    v.fontSize = r.Get(setting::kFontSize);
    v.fontStyle = r.Get(setting::kFontStyle);
    v.fontCharset = r.Get(setting::kFontCharset);
    v.rhythmSpacing = std::clamp<int>(r.Get(setting::kRhythmSpacing), 0, 3);
    v.passPercentage = std::clamp<int>(r.Get(setting::kPassPercentage), 1, 100);
    // The list runs from +12 down to -26, so the index is 12 minus the shift: +12 gives 0, no
    // shift gives 12, -26 gives 38.
    v.transpositionIndex = std::clamp(12 - int(r.Get(setting::kTransposition)), 0, 38);
    v.introMusic = r.On(setting::kIntroMusic);
    v.soundEffects = r.On(setting::kSoundEffects);
    v.correctSound = r.Get(setting::kCorrectSound);
    v.wrongSound = r.Get(setting::kWrongSound);
    // Keeps the high byte of the 16-bit level, giving 0..255; the low byte is lost, so 33000 shows
    // as 128.
    v.waveVolume = waveLevel / 256;
    v.autoInsertTime = std::clamp<int>(r.Get(setting::kAutoInsertTime), 600, 4000);
    v.clapSensitivity = std::clamp<int>(r.Get(setting::kClapSensitivity), 0, 9);
    v.pitchSensitivity = std::clamp<int>(r.Get(setting::kPitchSensitivity), 0, 6);
    v.largeWindow = r.On(setting::kLargeAnalysisWindow);
    v.micTransposition = std::clamp<int>(r.Get(setting::kMicTransposition), -36, 36);
    v.midiIn = midiIn;
    v.midiOut = midiOut;
    v.midiInTransposition = std::clamp<int>(r.Get(setting::kMidiInTransposition), -36, 36);
    v.oneByOne = r.On(setting::kMidiOneByOne);
    v.outputVolume = midiVolume / 256;
    // Integer division rounds down to a step of 5 ms: a stored 123 shows as 120.
    v.syncDelay = std::clamp<int>(r.Get(setting::kSyncroDelay), 0, 600) / 5 * 5;
    v.piano = SoundOf(r, setting::kPianoSound, false);
    v.guitar = SoundOf(r, setting::kGuitarSound, false);
    v.metronomeFirst = SoundOf(r, setting::kMetronomeFirstBeat, true);
    v.metronomeOther = SoundOf(r, setting::kMetronomeOtherBeats, true);
    v.rhythmSet = std::clamp(rhythmSet, 0, 1);
    // Both rhythm sets lie in one array, four words each: set 0 starts at word 0, set 1 at word 4.
    v.rhythm = SoundOf(r, setting::kRhythmSounds, true, size_t(v.rhythmSet) * 4);
    v.clapWave = r.Get(setting::kClapSounds[size_t(v.rhythmSet)]);
    v.sendProgramChanges = r.On(setting::kSendProgramChanges);
    v.remoteOn = r.On(setting::kMidiRemoteOn);
    for (int i = 0; i < kRemoteCommandCount; ++i)
        v.remote[size_t(i)] = r.MidiRemote(i + 1);
    return v;
}

// The baseline is loaded with the same rhythmSet as v, so rhythm and clapWave are compared with
// the set they belong to. A level of 33000 shown as 128 stays 33000 unless the slider moved, while
// writing it regardless would make it 32768. The device names are passed empty since they are
// neither compared nor written here, and the choice of rhythmSet is not stored either.
void TakeDialogValues(const SettingsDialogValues& v, SettingsRecord& r) {
    // Only what the dialog changed is written: a value shown and taken back unchanged leaves
    // its bytes as they were (a stored value beyond its range stays too).
    const SettingsDialogValues now = LoadDialogValues(
        r, v.rhythmSet, r.Get(setting::kMidiOutVolume), r.Get(setting::kWaveVolume), {}, {});
    if (v.language != now.language) r.Set(setting::kLanguage, v.language);
    if (v.fontName != now.fontName) r.Set(setting::kFontName, v.fontName);
    // Loading does not clamp the size, so the limit of 1 to 72 applies only when a changed size is
    // stored.
    if (v.fontSize != now.fontSize)
        r.Set(setting::kFontSize, int32_t(std::clamp(v.fontSize, 1, 72)));
    if (v.fontStyle != now.fontStyle) r.Set(setting::kFontStyle, uint8_t(v.fontStyle & 0x0F));
    if (v.fontCharset != now.fontCharset) r.Set(setting::kFontCharset, v.fontCharset);
    if (v.rhythmSpacing != now.rhythmSpacing)
        r.Set(setting::kRhythmSpacing, uint8_t(std::clamp(v.rhythmSpacing, 0, 3)));
    if (v.passPercentage != now.passPercentage)
        r.Set(setting::kPassPercentage, uint8_t(std::clamp(v.passPercentage, 1, 100)));
    if (v.transpositionIndex != now.transpositionIndex)
        r.Set(setting::kTransposition, int8_t(12 - std::clamp(v.transpositionIndex, 0, 38)));
    // A request rather than a stored value, so there is no baseline to compare it with.
    if (v.resetTips) r.Set(setting::kTipsMask, uint32_t{16777215});
    if (v.introMusic != now.introMusic) r.SetOn(setting::kIntroMusic, v.introMusic);
    if (v.soundEffects != now.soundEffects) r.SetOn(setting::kSoundEffects, v.soundEffects);
    if (v.correctSound != now.correctSound) r.Set(setting::kCorrectSound, v.correctSound);
    if (v.wrongSound != now.wrongSound) r.Set(setting::kWrongSound, v.wrongSound);
    if (v.waveVolume != now.waveVolume)
        r.Set(setting::kWaveVolume, uint16_t(std::clamp(v.waveVolume, 0, 255) * 256));
    // A changed time is rounded to the nearest 200 before clamping: 1250 becomes 1200 and 1300
    // becomes 1400. Both limits are multiples of 200, so the clamp keeps the step.
    if (v.autoInsertTime != now.autoInsertTime)
        r.Set(setting::kAutoInsertTime,
              uint16_t(std::clamp((v.autoInsertTime + 100) / 200 * 200, 600, 4000)));
    if (v.clapSensitivity != now.clapSensitivity)
        r.Set(setting::kClapSensitivity, uint8_t(std::clamp(v.clapSensitivity, 0, 9)));
    if (v.pitchSensitivity != now.pitchSensitivity)
        r.Set(setting::kPitchSensitivity, uint8_t(std::clamp(v.pitchSensitivity, 0, 6)));
    if (v.largeWindow != now.largeWindow) r.SetOn(setting::kLargeAnalysisWindow, v.largeWindow);
    if (v.micTransposition != now.micTransposition)
        r.Set(setting::kMicTransposition, int16_t(std::clamp(v.micTransposition, -36, 36)));
    if (v.midiInTransposition != now.midiInTransposition)
        r.Set(setting::kMidiInTransposition, int16_t(std::clamp(v.midiInTransposition, -36, 36)));
    if (v.oneByOne != now.oneByOne) r.SetOn(setting::kMidiOneByOne, v.oneByOne);
    if (v.outputVolume != now.outputVolume)
        r.Set(setting::kMidiOutVolume, uint16_t(std::clamp(v.outputVolume, 0, 255) * 256));
    if (v.syncDelay != now.syncDelay)
        r.SetSyncroDelay(uint16_t(std::clamp(v.syncDelay, 0, 600) / 5 * 5));
    // Same clamp as in LoadDialogValues, so the words written belong to the set that was compared.
    const size_t set = size_t(std::clamp(v.rhythmSet, 0, 1));
    // A sound is compared and stored as a whole: changing just its tone also rewrites its channel
    // and velocity, clamped.
    if (!(v.piano == now.piano)) StoreSound(r, setting::kPianoSound, v.piano);
    if (!(v.guitar == now.guitar)) StoreSound(r, setting::kGuitarSound, v.guitar);
    if (!(v.metronomeFirst == now.metronomeFirst))
        StoreSound(r, setting::kMetronomeFirstBeat, v.metronomeFirst);
    if (!(v.metronomeOther == now.metronomeOther))
        StoreSound(r, setting::kMetronomeOtherBeats, v.metronomeOther);
    if (!(v.rhythm == now.rhythm)) StoreSound(r, setting::kRhythmSounds, v.rhythm, set * 4);
    if (v.clapWave != now.clapWave) r.Set(setting::kClapSounds[set], v.clapWave);
    if (v.sendProgramChanges != now.sendProgramChanges)
        r.SetOn(setting::kSendProgramChanges, v.sendProgramChanges);
    if (v.remoteOn != now.remoteOn) r.SetOn(setting::kMidiRemoteOn, v.remoteOn);
    // The array counts commands from 0, the record from 1, hence i + 1 here and in
    // LoadDialogValues.
    for (int i = 0; i < kRemoteCommandCount; ++i) {
        const MidiRemoteEntry& e = v.remote[size_t(i)];
        const MidiRemoteEntry& was = now.remote[size_t(i)];
        if (e.channel == was.channel && e.type == was.type && e.value == was.value &&
            e.enabled == was.enabled)
            continue;
        // Values above their ranges are clamped as the entry is stored (channel 16, type 2,
        // value 127).
        MidiRemoteEntry c = e;
        // Only negative values are raised to 0 here; the upper limits are left to SetMidiRemote.
        c.channel = std::max(c.channel, 0);
        c.type = std::max(c.type, 0);
        c.value = std::max(c.value, 0);
        r.SetMidiRemote(i + 1, c);
    }
}

// Takes a as the values before and b as those after. The order matters only for tips, since the
// other flags are plain inequalities. Fields such as the sounds and the remote commands raise no
// flag.
SettingsChanges CompareDialogValues(const SettingsDialogValues& a, const SettingsDialogValues& b) {
    SettingsChanges c;
    c.language = a.language != b.language;
    c.font = a.fontName != b.fontName || a.fontSize != b.fontSize || a.fontStyle != b.fontStyle ||
             a.fontCharset != b.fontCharset;
    c.microphone = a.clapSensitivity != b.clapSensitivity ||
                   a.pitchSensitivity != b.pitchSensitivity || a.largeWindow != b.largeWindow;
    // Taken from b alone: a reset asked for counts even if a had it set too.
    c.tips = b.resetTips;
    c.devices = a.midiIn != b.midiIn || a.midiOut != b.midiOut;
    c.syncDelay = a.syncDelay != b.syncDelay;
    c.outputVolume = a.outputVolume != b.outputVolume;
    c.waveVolume = a.waveVolume != b.waveVolume;
    return c;
}

}  // namespace vl
