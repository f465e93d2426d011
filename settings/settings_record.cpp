/*
 * Turns the raw bytes of a settings record into structures and back, builds the record a new
 * installation starts from, and describes the fields for display. The accessors compute a slot's
 * offset from its index and read or write each member at a fixed distance from there, so the
 * offsets in so:: and the slot sizes below must agree. For new defaults DefaultSettingsBlock comes
 * first and ComputeDefaultPlacements then fills in the windows that depend on the screen;
 * ClampPlacements works on whatever placements a record holds. SettingsFields is the table that
 * FieldNumbers and FieldText take their rows from.
 */
#include "settings/settings_record.h"

#include <algorithm>

namespace vl {
namespace {

// Four int32 values and the state byte take 17 bytes; the last three of a slot are neither read
// nor written here. Eight slots from offset 2 end at 162, where the tool windows begin.
constexpr size_t kPlacementSize = 20;
// Five int32 values and two bytes, with no gap.
constexpr size_t kToolWindowSize = 22;

// The index is not checked here, so callers keep k in 0..7. Slot 7 starts at 2 + 20 * 7 = 142.
size_t PlacementOffset(int k) {
    return so::kPlacements + kPlacementSize * static_cast<size_t>(k);
}
size_t ToolWindowOffset(int i) {
    return so::kToolWindows + kToolWindowSize * static_cast<size_t>(i);
}

// Writes the four numbers as consecutive uint16 values, 8 bytes in all, in the order the sound
// fields are stored.
void SetSound(SettingsRecord& r, size_t off, uint16_t channel, uint16_t program, uint16_t velocity,
              uint16_t tone) {
    const uint16_t v[] = {channel, program, velocity, tone};
    for (size_t i = 0; i < 4; ++i)
        r.set<uint16_t>(off + 2 * i, v[i]);
}

}  // namespace

// Bits 6..11 and 24..31 are dropped. Nothing is clamped here, so a stored word can give a channel
// up to 31, a type up to 15 and a value up to 255. For example 0x00240030 gives channel 16,
// enabled, type 0, value 36.
MidiRemoteEntry MidiRemoteEntry::Decode(uint32_t w) {
    MidiRemoteEntry e;
    e.channel = static_cast<int>(w & 0x1F);
    e.enabled = (w & 0x20) != 0;
    e.type = static_cast<int>((w >> 12) & 0xF);
    e.value = static_cast<int>((w >> 16) & 0xFF);
    return e;
}

// Negative numbers become 0 before the cast; otherwise their sign bits would spill into the
// neighbouring fields. Channel 16, type 1, value 64, enabled gives 0x10 | 0x20 | 0x1000 | 0x400000
// = 0x00401030.
uint32_t MidiRemoteEntry::Encode() const {
    auto c = static_cast<uint32_t>(std::clamp(channel, 0, 16));
    auto t = static_cast<uint32_t>(std::clamp(type, 0, 2));
    auto v = static_cast<uint32_t>(std::clamp(value, 0, 127));
    return c | (enabled ? 0x20u : 0u) | (t << 12) | (v << 16);
}

WindowPlacement SettingsRecord::Placement(int k) const {
    size_t o = PlacementOffset(k);
    return {get<int32_t>(o), get<int32_t>(o + 4), get<int32_t>(o + 8), get<int32_t>(o + 12),
            b[o + 16]};
}

// The number of bytes written follows from the type of each member, so changing a member's type in
// WindowPlacement would change the stored layout.
void SettingsRecord::SetPlacement(int k, const WindowPlacement& p) {
    size_t o = PlacementOffset(k);
    set(o, p.left);
    set(o + 4, p.top);
    set(o + 8, p.width);
    set(o + 12, p.height);
    b[o + 16] = p.state;
}

// The values are matched to the members by position, so the order here must stay that of the
// declaration in ToolWindowLayout.
ToolWindowLayout SettingsRecord::ToolWindow(int i) const {
    size_t o = ToolWindowOffset(i);
    return {get<int32_t>(o),
            get<int32_t>(o + 4),
            get<int32_t>(o + 8),
            get<int32_t>(o + 12),
            get<int32_t>(o + 16),
            b[o + 20],
            b[o + 21]};
}

void SettingsRecord::SetToolWindow(int i, const ToolWindowLayout& t) {
    size_t o = ToolWindowOffset(i);
    set(o, t.position);
    set(o + 4, t.top);
    set(o + 8, t.clientWidth);
    set(o + 12, t.clientHeight);
    set(o + 16, t.dockRow);
    b[o + 20] = t.dock;
    b[o + 21] = t.visible;
}

// Entries count from 1: entry 1 is at 971 and entry 10 at 1007. Entry 0 would land on 967, inside
// the custom tuning.
MidiRemoteEntry SettingsRecord::MidiRemote(int entry) const {
    return MidiRemoteEntry::Decode(
        get<uint32_t>(so::kMidiRemote + 4 * static_cast<size_t>(entry - 1)));
}

// Replaces the whole word, so bits that Decode ignores become 0 and out-of-range numbers are
// stored clamped.
void SettingsRecord::SetMidiRemote(int entry, const MidiRemoteEntry& e) {
    set(so::kMidiRemote + 4 * static_cast<size_t>(entry - 1), e.Encode());
}

// Fields not mentioned here keep what a newly constructed record holds. Id 1 matters: it is the
// record Pick falls back to for a user without one. Load replaces the language and the character
// set with the system's before storing the block.
SettingsRecord DefaultSettingsBlock() {
    SettingsRecord r;
    r.SetUserId(1);
    // Windows 5 and 6 get their sizes here because ComputeDefaultPlacements leaves them alone.
    r.SetPlacement(5, {0, 0, 514, 348, 0});
    r.SetPlacement(6, {0, 0, 640, 480, 0});
    // Each row is position, top, client width, client height, dock row, dock, visible. The row's
    // index is the tool window's number, so rows cannot be reordered.
    const ToolWindowLayout tools[16] = {
        {0, 0, 604, 50, 1, 1, 1},    {1, 0, 74, 50, 1, 1, 1},  {2, 0, 72, 50, 1, 1, 1},
        {0, 60, 673, 24, 2, 1, 1},   {0, 0, 421, 34, 0, 3, 1}, {999, 0, 174, 32, 0, 3, 1},
        {1000, 0, 212, 32, 0, 3, 1}, {0, 0, 29, 405, 0, 2, 1}, {0, 0, -1, 23, 0, 5, 1},
        {0, 23, -1, 32, 1, 5, 1},    {1, 23, -1, 32, 1, 5, 1}, {2, 23, 164, 32, 1, 5, 1},
        {0, 55, -1, 23, 2, 5, 1},    {0, 55, -1, 23, 2, 5, 1}, {3, 23, -1, 32, 1, 5, 1},
        {0, 23, -1, 32, 1, 5, 1},
    };
    for (int i = 0; i < 16; ++i)
        r.SetToolWindow(i, tools[i]);
    const int32_t reserved560[29] = {1, 12,  1, 140, 1, 80,  1, 120, 1, 120, 1, 80,  1, 80, 1, 120,
                                     0, 120, 0, 120, 0, 120, 0, 120, 0, 120, 0, 120, 0};
    // The 29 values fill 562..677, up to the user list panel height at 678.
    for (size_t i = 0; i < 29; ++i)
        r.set<int32_t>(562 + 4 * i, reserved560[i]);
    r.set<int32_t>(so::kUserListPanelHeight, 150);
    r.b[so::kSetupSplitter] = 60;
    r.b[so::kStatsBestOnly] = 1;
    const struct {
        uint8_t shown;
        int32_t width;
    } columns[10] = {{1, 80}, {1, 80}, {0, 100}, {1, 180}, {1, 70},
                     {0, 70}, {0, 70}, {1, 120}, {0, 0},   {1, 80}};
    // The flag and the width are written separately, so the padding of the local struct has no
    // effect on the record. Column 2 puts its flag at 704 and its width at 708, and the three
    // bytes between are left alone.
    for (size_t c = 0; c < 10; ++c) {
        r.b[so::kStatsColumns + 8 * c] = columns[c].shown;
        r.set<int32_t>(so::kStatsColumns + 8 * c + 4, columns[c].width);
    }
    // Four more pairs, 8 bytes apart like the columns, fill 768..799 up to the result period.
    for (size_t i = 0; i < 4; ++i) {
        r.set<int32_t>(768 + 8 * i, 1);
        r.set<int32_t>(772 + 8 * i, 100);
    }
    // An index into the list of periods, so 2 means 7 days.
    r.set<uint16_t>(so::kResultPeriod, 2);
    r.set<uint16_t>(802, 10000);
    r.set<uint16_t>(so::kChooserColumns, 180);
    r.set<uint16_t>(so::kChooserColumns + 2, 120);
    r.set<uint16_t>(so::kChooserColumns + 4, 175);
    r.set<uint16_t>(so::kChooserCourseView, 2);
    r.set<uint32_t>(so::kFontCharset, 1);
    r.set<int32_t>(so::kFontSize, 9);
    // 8 is bit 3 alone: all 14 exercises start with the staff as their only answer input.
    std::fill_n(r.b.begin() + so::kAnswerInput, 14, uint8_t{8});
    r.b[so::kInputInstrument] = 4;
    // Entries 0, 6 and 11 start as any octave, the others as absolute.
    const uint8_t noteId[12] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy_n(noteId, 12, r.b.begin() + so::kNoteIdentification);
    r.b[so::kShowKeySignature] = 1;
    r.b[so::kShowKeyName] = 1;
    const uint8_t clefs[3] = {1, 2, 1};
    std::copy_n(clefs, 3, r.b.begin() + so::kClefChoice);
    r.b[so::kPlayToneOnClick] = 1;
    // The first byte says six strings, so the notes 76 to 52 are in use and 47 and 42 only fill
    // the two spare places.
    const uint8_t tuning[9] = {6, 76, 71, 67, 62, 57, 52, 47, 42};
    std::copy_n(tuning, 9, r.b.begin() + so::kCustomTuning);
    r.b[so::kCustomTuningOctaveDown] = 1;
    // Bit 1 alone: dots shown, not left handed.
    r.b[so::kGuitarBits] = 2;
    // Entries 1 to 7 are enabled on channel 16. Entry 7 alone has type 1, with value 64. Entries 8
    // to 10 are not set, nor is the switch kMidiRemoteOn.
    const int remoteValues[7] = {36, 38, 40, 41, 43, 45, 64};
    for (int e = 1; e <= 7; ++e)
        r.SetMidiRemote(e, {16, e == 7 ? 1 : 0, remoteValues[e - 1], true});
    r.set<uint16_t>(so::kMidiOutVolume, 61440);
    SetSound(r, so::kPianoSound, 0, 0, 95, 60);
    SetSound(r, so::kGuitarSound, 1, 24, 95, 60);
    // Channels count from 0, so 9 is the percussion channel of General MIDI, where the tone
    // selects the instrument and not a pitch.
    SetSound(r, so::kMetronomeOtherBeats, 9, 0, 110, 37);
    SetSound(r, so::kMetronomeFirstBeat, 9, 0, 125, 56);
    SetSound(r, so::kRhythmSounds, 9, 0, 110, 39);
    // The second rhythm sound starts 8 bytes on, after the four uint16 values of the first.
    SetSound(r, so::kRhythmSounds + 8, 8, 0, 110, 60);
    const uint16_t programs[6] = {24, 24, 33, 40, 42, 105};
    for (size_t i = 0; i < 6; ++i)
        r.set<uint16_t>(so::kGuitarPrograms + 2 * i, programs[i]);
    r.b[so::kSendProgramChanges] = 1;
    r.b[so::kGuitarOctaveDown] = 1;
    r.set<uint32_t>(1088, 10539240);
    r.b[so::kShowFirstTone] = 1;
    r.b[so::kMetronomeVisible] = 1;
    r.b[so::kMetronomeSound] = 1;
    r.set<int16_t>(so::kTempo, 120);
    r.b[so::kClapRhythmWithMetronome] = 1;
    r.b[so::kPlayLeadIn] = 1;
    r.b[so::kAutoShowRhythm] = 1;
    r.b[so::kSoundEffects] = 1;
    r.setStr<31>(so::kCorrectSound, "Correct.wav");
    r.setStr<31>(so::kWrongSound, "Wrong.wav");
    r.setStr<31>(so::kClapSounds, "TapClap.wav");
    // A String[31] takes 32 bytes with its length byte, hence the step to the second name.
    r.setStr<31>(so::kClapSounds + 32, "TapPiano.wav");
    r.b[so::kClapSensitivity] = 2;
    r.b[so::kPitchSensitivity] = 3;
    r.set<uint16_t>(so::kAutoInsertTime, 1600);
    // Tenths of a hertz: 440.0 Hz.
    r.set<int16_t>(so::kReferencePitch, 4400);
    r.b[so::kAutoReplayDelay] = 12;
    r.b[so::kAutoNewQuestion] = 1;
    r.b[so::kAutoNewQuestionDelay] = 4;
    r.b[so::kAutoNewOnlyIfCorrect] = 1;
    r.b[so::kPassPercentage] = 90;
    // The low 24 bits set, the top 8 clear.
    r.set<uint32_t>(so::kTipsMask, 16777215);
    r.b[so::kIntroMusic] = 1;
    r.b[so::kTutorWasOn] = 1;
    return r;
}

// Load runs this before it stores new defaults, so the file receives sizes made for the current
// screen. Windows 5 and 6 are not touched.
void ComputeDefaultPlacements(SettingsRecord& r, const WorkArea& a) {
    const int W = a.width, H = a.height;
    // Starts from the stored placement so that its state byte survives. A window larger than the
    // area gets a negative offset, half of the excess on each side.
    auto centred = [&](int k, int width, int height) {
        WindowPlacement p = r.Placement(k);
        p.width = width;
        p.height = height;
        p.left = a.left + (W - width) / 2;
        p.top = a.top + (H - height) / 2;
        r.SetPlacement(k, p);
    };
    // Small screens are filled; larger ones get nine tenths, up to a cap. The product comes before
    // the division because 9 / 10 alone would be 0 in integers. W = 1920 and H = 1040 give 1050 by
    // 850, centred at offsets 435 and 95; W = 1000 gives 900.
    const int mainW = W >= 900 ? std::min(W * 9 / 10, 1050) : W;
    const int mainH = H >= 700 ? std::min(H * 9 / 10, 850) : H;
    centred(0, mainW, mainH);
    // The height has just two values: H = 768 gives 574, with an offset of 97.
    centred(1, std::min(W, 770), H >= 820 ? 820 : 574);
    // Sharing the main window's centre and being 40 smaller, these two lie 20 inside each of its
    // edges.
    centred(2, mainW - 40, mainH - 40);
    centred(3, mainW - 40, mainH - 40);
    // The same threshold selects this width and the size value below, so the two must change
    // together.
    centred(4, W >= 960 ? 960 : 800, mainH - 40);
    r.b[so::kSizeValue] = W >= 960 ? 26 : 13;
    WindowPlacement preview = r.Placement(7);
    // W = 1920 gives a width of 1426 and left 494; at W = 1024 the minimum of 600 applies and left
    // is 424.
    preview.width = std::max(W - 494, 600);
    preview.height = H;
    preview.left = W - preview.width;
    preview.top = 0;
    r.SetPlacement(7, preview);
}

// Sizes have only an upper limit and positions only a lower one; the state is kept. On an area of
// 1280 by 720, a window of 1920 by 1040 at (-8, -8) becomes 1280 by 720 at (0, 22).
void ClampPlacements(SettingsRecord& r, const WorkArea& a) {
    for (int k = 0; k < SettingsRecord::kPlacementCount; ++k) {
        WindowPlacement p = r.Placement(k);
        p.width = std::min(p.width, a.width);
        p.height = std::min(p.height, a.height);
        p.top = std::max(p.top, 22);
        p.left = std::max(p.left, 0);
        r.SetPlacement(k, p);
    }
}

// The table is built at the first call and lives until the program ends, so callers may keep the
// reference. Placements, tool windows and statistics columns have no row, since a row describes a
// run of a single kind.
const std::vector<SettingsField>& SettingsFields() {
    using F = SettingsField;
    // Kind and count must match the layout in so::, as nothing here checks them. A Str row holds
    // one string, which is why the two clap sounds have a row each. The midi_remote row yields raw
    // words, not decoded entries.
    static const std::vector<SettingsField> fields = {
        {"user_id", so::kUserId, F::U16, 1},
        {"main_toolbars_locked", so::kMainToolbarsLocked, F::U8, 1},
        {"setup_toolbars_locked", so::kSetupToolbarsLocked, F::U8, 1},
        {"user_list_panel_height", so::kUserListPanelHeight, F::I32, 1},
        {"setup_splitter_percent", so::kSetupSplitter, F::U8, 1},
        {"last_exercise", so::kLastExercise, F::U8, 1},
        {"statistics_best_only", so::kStatsBestOnly, F::U8, 1},
        {"statistics_tutor_only", so::kStatsTutorOnly, F::U8, 1},
        {"result_period", so::kResultPeriod, F::U16, 1},
        {"chooser_columns", so::kChooserColumns, F::U16, 3},
        {"chooser_course_view", so::kChooserCourseView, F::U16, 1},
        {"font_name", so::kFontName, F::Str, 77},
        {"font_charset", so::kFontCharset, F::U32, 1},
        {"font_size", so::kFontSize, F::I32, 1},
        {"font_style", so::kFontStyle, F::U8, 1},
        {"language", so::kLanguage, F::Str, 19},
        {"answer_input", so::kAnswerInput, F::U8, 14},
        {"input_instrument", so::kInputInstrument, F::U8, 1},
        {"note_identification", so::kNoteIdentification, F::U8, 12},
        {"mouse_accidentals", so::kMouseAccidentals, F::U8, 1},
        {"show_key_signature", so::kShowKeySignature, F::U8, 1},
        {"show_key_name", so::kShowKeyName, F::U8, 1},
        {"clef_choice", so::kClefChoice, F::U8, 3},
        {"tone_naming", so::kToneNaming, F::U8, 1},
        {"play_tone_on_click", so::kPlayToneOnClick, F::U8, 1},
        {"auto_answer_choice", so::kAutoAnswerChoice, F::U8, 1},
        {"transposition", so::kTransposition, F::I8, 1},
        {"guitar_tuning", so::kGuitarTuning, F::U8, 1},
        {"custom_tuning", so::kCustomTuning, F::U8, 9},
        {"custom_tuning_octave_down", so::kCustomTuningOctaveDown, F::U8, 1},
        {"guitar_bits", so::kGuitarBits, F::U8, 1},
        {"midi_remote", so::kMidiRemote, F::U32, 10},
        {"midi_in_transposition", so::kMidiInTransposition, F::I16, 1},
        {"midi_out_volume", so::kMidiOutVolume, F::U16, 1},
        {"piano_sound", so::kPianoSound, F::U16, 4},
        {"guitar_sound", so::kGuitarSound, F::U16, 4},
        {"metronome_other_beats", so::kMetronomeOtherBeats, F::U16, 4},
        {"metronome_first_beat", so::kMetronomeFirstBeat, F::U16, 4},
        {"rhythm_sounds", so::kRhythmSounds, F::U16, 8},
        {"guitar_programs", so::kGuitarPrograms, F::U16, 6},
        {"midi_answer_input", so::kMidiAnswerInput, F::U8, 1},
        {"send_program_changes", so::kSendProgramChanges, F::U8, 1},
        {"midi_remote_on", so::kMidiRemoteOn, F::U8, 1},
        {"guitar_octave_down", so::kGuitarOctaveDown, F::U8, 1},
        {"midi_one_by_one", so::kMidiOneByOne, F::U8, 1},
        {"show_first_tone", so::kShowFirstTone, F::U8, 1},
        {"rhythm_spacing", so::kRhythmSpacing, F::U8, 1},
        {"metronome_visible", so::kMetronomeVisible, F::U8, 1},
        {"metronome_sound", so::kMetronomeSound, F::U8, 1},
        {"tempo", so::kTempo, F::I16, 1},
        {"play_rhythm_with_metronome", so::kPlayRhythmWithMetronome, F::U8, 1},
        {"clap_rhythm_with_metronome", so::kClapRhythmWithMetronome, F::U8, 1},
        {"play_lead_in", so::kPlayLeadIn, F::U8, 1},
        {"auto_show_rhythm", so::kAutoShowRhythm, F::U8, 1},
        {"evaluate_note_length", so::kEvaluateNoteLength, F::U8, 1},
        {"sound_effects", so::kSoundEffects, F::U8, 1},
        {"wave_volume", so::kWaveVolume, F::U16, 1},
        {"correct_sound", so::kCorrectSound, F::Str, 31},
        {"wrong_sound", so::kWrongSound, F::Str, 31},
        {"clap_sound_0", so::kClapSounds, F::Str, 31},
        {"clap_sound_1", so::kClapSounds + 32, F::Str, 31},
        {"mic_wizard_done", so::kMicWizardDone, F::U8, 1},
        {"mic_transposition", so::kMicTransposition, F::I16, 1},
        {"clap_sensitivity", so::kClapSensitivity, F::U8, 1},
        {"pitch_sensitivity", so::kPitchSensitivity, F::U8, 1},
        {"auto_insert_time_ms", so::kAutoInsertTime, F::U16, 1},
        {"reference_pitch_tenth_hz", so::kReferencePitch, F::I16, 1},
        {"harmonics", so::kHarmonics, F::I16, 1},
        {"large_analysis_window", so::kLargeAnalysisWindow, F::U8, 1},
        {"syncro_delay_ms", so::kSyncroDelay, F::U16, 1},
        {"auto_replay", so::kAutoReplay, F::U8, 1},
        {"auto_replay_delay_s", so::kAutoReplayDelay, F::U8, 1},
        {"answer_time_limit_s", so::kAnswerTimeLimit, F::U8, 1},
        {"play_limit", so::kPlayLimit, F::U8, 1},
        {"auto_new_question", so::kAutoNewQuestion, F::U8, 1},
        {"auto_new_question_delay_s", so::kAutoNewQuestionDelay, F::U8, 1},
        {"auto_new_only_if_correct", so::kAutoNewOnlyIfCorrect, F::U8, 1},
        {"pass_percentage", so::kPassPercentage, F::U8, 1},
        {"tips_mask", so::kTipsMask, F::U32, 1},
        {"intro_music", so::kIntroMusic, F::U8, 1},
        {"show_tone_definitions", so::kShowToneDefinitions, F::U8, 1},
        {"tutor_was_on", so::kTutorWasOn, F::U8, 1},
        {"size_value", so::kSizeValue, F::U8, 1},
        {"personal_default_folder", so::kPersonalDefaultFolder, F::Str, 255},
        {"common_default_folder", so::kCommonDefaultFolder, F::Str, 255},
    };
    return fields;
}

std::vector<long long> FieldNumbers(const SettingsRecord& r, const SettingsField& f) {
    using F = SettingsField;
    // Indexed by Kind, so the order must be that of the enum. Str has no width here and has to
    // return before the lookup.
    static constexpr size_t kWidths[] = {1, 1, 2, 2, 4, 4};
    std::vector<long long> out;
    if (f.kind == F::Str) return out;
    const size_t w = kWidths[f.kind];
    for (int i = 0; i < f.count; ++i) {
        // Values lie side by side: the third guitar program is at 1063 + 2 * 2 = 1067, which is 33
        // in the defaults.
        const size_t o = f.offset + w * size_t(i);
        switch (f.kind) {
            case F::U8:
                out.push_back(r.get<uint8_t>(o));
                break;
            case F::I8:
                out.push_back(r.get<int8_t>(o));
                break;
            case F::U16:
                out.push_back(r.get<uint16_t>(o));
                break;
            case F::I16:
                out.push_back(r.get<int16_t>(o));
                break;
            case F::I32:
                out.push_back(r.get<int32_t>(o));
                break;
            case F::U32:
                out.push_back(r.get<uint32_t>(o));
                break;
            case F::Str:
                break;
        }
    }
    return out;
}

std::string FieldText(const SettingsRecord& r, const SettingsField& f) {
    if (f.kind != SettingsField::Str) return {};
    // The capacity is a template argument and must be known at compile time, so each capacity in
    // the table needs its own call. A row with a new capacity needs a new case, or it would be
    // read as a String[255].
    switch (f.count) {
        case 19:
            return r.str<19>(f.offset);
        case 31:
            return r.str<31>(f.offset);
        case 77:
            return r.str<77>(f.offset);
        default:
            return r.str<255>(f.offset);
    }
}

}  // namespace vl
