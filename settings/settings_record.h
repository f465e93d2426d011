// The program settings of one user: a 1782-byte record kept in Data/Setting.da5, one per user.
// The running program holds the current user's record; every part reads its own fields from it
// through the offsets below.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "settings/settings_fields.h"
#include "store/records.h"

namespace vl {

// Field offsets of the settings record.
namespace so {
enum : size_t {
    kUserId = 0,                 // uint16
    kPlacements = 2,             // 8 x 20 bytes, see WindowPlacement
    kToolWindows = 162,          // 16 x 22 bytes, see ToolWindowLayout
    kMainToolbarsLocked = 558,   // uint8
    kSetupToolbarsLocked = 559,  // uint8
    kUserListPanelHeight = 678,  // int32
    kSetupSplitter = 682,        // uint8, percent of the client height
    kLastExercise = 684,         // uint8 1..12
    kStatsBestOnly = 686,        // uint8
    kStatsTutorOnly = 687,       // uint8
    kStatsColumns = 688,         // 10 x (uint8 shown, 3 reserved, int32 width)
    kResultPeriod = 800,         // uint16 0..4 (1, 3, 7, 14, 30 days)
    kChooserColumns = 804,       // 3 x uint16
    kChooserCourseView = 810,    // uint16: 2 list, 3 details
    kFontName = 812,             // String[77]
    kFontCharset = 890,          // uint32
    kFontSize = 894,             // int32
    kFontStyle = 898,            // uint8
    kLanguage = 899,             // String[19]
    kAnswerInput = 919,  // 14 x uint8 (exercises 1..14): bit 0 buttons, 1 piano, 2 guitar, 3 staff
    kInputInstrument = 933,     // uint8: 1 piano, 2 strings, 3 other, 4 not chosen
    kNoteIdentification = 935,  // 12 x uint8: 0 absolute, 1 any octave, 2 relative
    kMouseAccidentals = 947,
    kShowKeySignature = 948,
    kShowKeyName = 949,
    kClefChoice = 951,  // 3 x uint8
    kToneNaming = 955,  // 0 standard, 1 fixed do, 2 movable do
    kPlayToneOnClick = 956,
    kAutoAnswerChoice = 957,
    kTransposition = 958,  // int8
    kGuitarTuning = 959,
    kCustomTuning = 960,  // 9 bytes: string count, 8 notes
    kCustomTuningOctaveDown = 969,
    kGuitarBits = 970,            // bit 0 left handed, bit 1 show dots
    kMidiRemote = 971,            // 10 x uint32, see MidiRemoteEntry
    kMidiInTransposition = 1011,  // int16
    kMidiOutVolume = 1013,        // uint16
    kPianoSound = 1015,           // 4 x uint16: channel, program, velocity, tone
    kGuitarSound = 1023,
    kMetronomeOtherBeats = 1031,
    kMetronomeFirstBeat = 1039,
    kRhythmSounds = 1047,    // 2 x 4 x uint16
    kGuitarPrograms = 1063,  // 6 x uint16
    kMidiAnswerInput = 1075,
    kSendProgramChanges = 1076,
    kMidiRemoteOn = 1077,
    kGuitarOctaveDown = 1078,
    kMidiOneByOne = 1079,
    kShowFirstTone = 1092,
    kRhythmSpacing = 1093,
    kMetronomeVisible = 1094,
    kMetronomeSound = 1095,
    kTempo = 1096,  // int16
    kPlayRhythmWithMetronome = 1098,
    kClapRhythmWithMetronome = 1099,
    kPlayLeadIn = 1100,
    kAutoShowRhythm = 1101,
    kEvaluateNoteLength = 1102,
    kSoundEffects = 1103,
    kWaveVolume = 1105,    // uint16
    kCorrectSound = 1107,  // String[31]
    kWrongSound = 1139,    // String[31]
    kClapSounds = 1171,    // 2 x String[31]
    kMicWizardDone = 1235,
    kMicTransposition = 1237,  // int16
    kClapSensitivity = 1239,
    kPitchSensitivity = 1240,
    kAutoInsertTime = 1241,  // uint16 ms
    kReferencePitch = 1243,  // int16, tenths of a hertz
    kHarmonics = 1245,       // int16
    kLargeAnalysisWindow = 1249,
    kSyncroDelay = 1250,  // uint16 ms
    kAutoReplay = 1252,
    kAutoReplayDelay = 1253,
    kAnswerTimeLimit = 1254,
    kPlayLimit = 1255,
    kAutoNewQuestion = 1256,
    kAutoNewQuestionDelay = 1257,
    kAutoNewOnlyIfCorrect = 1258,
    kPassPercentage = 1259,
    kTipsMask = 1260,  // uint32
    kIntroMusic = 1264,
    kShowToneDefinitions = 1265,
    kTutorWasOn = 1266,
    kSizeValue = 1268,
    kPersonalDefaultFolder = 1270,  // String[255]
    kCommonDefaultFolder = 1526,    // String[255]
};
}  // namespace so

// The fields of the record by name, with their widths.
namespace setting {
inline constexpr Field<uint16_t> kUserId{so::kUserId};
inline constexpr Field<uint8_t> kMainToolbarsLocked{so::kMainToolbarsLocked};
inline constexpr Field<uint8_t> kSetupToolbarsLocked{so::kSetupToolbarsLocked};
inline constexpr Field<int32_t> kUserListPanelHeight{so::kUserListPanelHeight};
inline constexpr Field<uint8_t> kSetupSplitter{so::kSetupSplitter};
inline constexpr Field<uint8_t> kLastExercise{so::kLastExercise};
inline constexpr Field<uint8_t> kStatsBestOnly{so::kStatsBestOnly};
inline constexpr Field<uint8_t> kStatsTutorOnly{so::kStatsTutorOnly};
inline constexpr Field<uint16_t> kResultPeriod{so::kResultPeriod};
// The result grid's columns 0..9: shown flag and width, 8 bytes apart.
inline constexpr FieldArray<Field<uint8_t>, 10, 8> kStatsColumnShown{so::kStatsColumns};
inline constexpr FieldArray<Field<int32_t>, 10, 8> kStatsColumnWidth{so::kStatsColumns + 4};
inline constexpr FieldArray<Field<uint16_t>, 3> kChooserColumns{so::kChooserColumns};
inline constexpr Field<uint16_t> kChooserCourseView{so::kChooserCourseView};
inline constexpr StrField<77> kFontName{so::kFontName};
inline constexpr Field<uint32_t> kFontCharset{so::kFontCharset};
inline constexpr Field<int32_t> kFontSize{so::kFontSize};
inline constexpr Field<uint8_t> kFontStyle{so::kFontStyle};
inline constexpr StrField<19> kLanguage{so::kLanguage};
inline constexpr FieldArray<Field<uint8_t>, 14> kAnswerInput{so::kAnswerInput};
inline constexpr Field<uint8_t> kInputInstrument{so::kInputInstrument};
inline constexpr FieldArray<Field<uint8_t>, 12> kNoteIdentification{so::kNoteIdentification};
inline constexpr Field<uint8_t> kMouseAccidentals{so::kMouseAccidentals};
inline constexpr Field<uint8_t> kShowKeySignature{so::kShowKeySignature};
inline constexpr Field<uint8_t> kShowKeyName{so::kShowKeyName};
inline constexpr FieldArray<Field<uint8_t>, 3> kClefChoice{so::kClefChoice};
inline constexpr Field<uint8_t> kToneNaming{so::kToneNaming};
inline constexpr Field<uint8_t> kPlayToneOnClick{so::kPlayToneOnClick};
inline constexpr Field<uint8_t> kAutoAnswerChoice{so::kAutoAnswerChoice};
inline constexpr Field<int8_t> kTransposition{so::kTransposition};
inline constexpr Field<uint8_t> kGuitarTuning{so::kGuitarTuning};
inline constexpr FieldArray<Field<uint8_t>, 9> kCustomTuning{so::kCustomTuning};
inline constexpr Field<uint8_t> kCustomTuningOctaveDown{so::kCustomTuningOctaveDown};
inline constexpr Field<uint8_t> kGuitarBits{so::kGuitarBits};
inline constexpr FieldArray<Field<uint32_t>, 10> kMidiRemote{so::kMidiRemote};
inline constexpr Field<int16_t> kMidiInTransposition{so::kMidiInTransposition};
inline constexpr Field<uint16_t> kMidiOutVolume{so::kMidiOutVolume};
inline constexpr FieldArray<Field<uint16_t>, 4> kPianoSound{so::kPianoSound};
inline constexpr FieldArray<Field<uint16_t>, 4> kGuitarSound{so::kGuitarSound};
inline constexpr FieldArray<Field<uint16_t>, 4> kMetronomeOtherBeats{so::kMetronomeOtherBeats};
inline constexpr FieldArray<Field<uint16_t>, 4> kMetronomeFirstBeat{so::kMetronomeFirstBeat};
inline constexpr FieldArray<Field<uint16_t>, 8> kRhythmSounds{so::kRhythmSounds};
inline constexpr FieldArray<Field<uint16_t>, 6> kGuitarPrograms{so::kGuitarPrograms};
inline constexpr Field<uint8_t> kMidiAnswerInput{so::kMidiAnswerInput};
inline constexpr Field<uint8_t> kSendProgramChanges{so::kSendProgramChanges};
inline constexpr Field<uint8_t> kMidiRemoteOn{so::kMidiRemoteOn};
inline constexpr Field<uint8_t> kGuitarOctaveDown{so::kGuitarOctaveDown};
inline constexpr Field<uint8_t> kMidiOneByOne{so::kMidiOneByOne};
inline constexpr Field<uint8_t> kShowFirstTone{so::kShowFirstTone};
inline constexpr Field<uint8_t> kRhythmSpacing{so::kRhythmSpacing};
inline constexpr Field<uint8_t> kMetronomeVisible{so::kMetronomeVisible};
inline constexpr Field<uint8_t> kMetronomeSound{so::kMetronomeSound};
inline constexpr Field<int16_t> kTempo{so::kTempo};
inline constexpr Field<uint8_t> kPlayRhythmWithMetronome{so::kPlayRhythmWithMetronome};
inline constexpr Field<uint8_t> kClapRhythmWithMetronome{so::kClapRhythmWithMetronome};
inline constexpr Field<uint8_t> kPlayLeadIn{so::kPlayLeadIn};
inline constexpr Field<uint8_t> kAutoShowRhythm{so::kAutoShowRhythm};
inline constexpr Field<uint8_t> kEvaluateNoteLength{so::kEvaluateNoteLength};
inline constexpr Field<uint8_t> kSoundEffects{so::kSoundEffects};
inline constexpr Field<uint16_t> kWaveVolume{so::kWaveVolume};
inline constexpr StrField<31> kCorrectSound{so::kCorrectSound};
inline constexpr StrField<31> kWrongSound{so::kWrongSound};
inline constexpr FieldArray<StrField<31>, 2, 32> kClapSounds{so::kClapSounds};
inline constexpr Field<uint8_t> kMicWizardDone{so::kMicWizardDone};
inline constexpr Field<int16_t> kMicTransposition{so::kMicTransposition};
inline constexpr Field<uint8_t> kClapSensitivity{so::kClapSensitivity};
inline constexpr Field<uint8_t> kPitchSensitivity{so::kPitchSensitivity};
inline constexpr Field<uint16_t> kAutoInsertTime{so::kAutoInsertTime};
inline constexpr Field<int16_t> kReferencePitch{so::kReferencePitch};
inline constexpr Field<int16_t> kHarmonics{so::kHarmonics};
inline constexpr Field<uint8_t> kLargeAnalysisWindow{so::kLargeAnalysisWindow};
inline constexpr Field<uint16_t> kSyncroDelay{so::kSyncroDelay};
inline constexpr Field<uint8_t> kAutoReplay{so::kAutoReplay};
inline constexpr Field<uint8_t> kAutoReplayDelay{so::kAutoReplayDelay};
inline constexpr Field<uint8_t> kAnswerTimeLimit{so::kAnswerTimeLimit};
inline constexpr Field<uint8_t> kPlayLimit{so::kPlayLimit};
inline constexpr Field<uint8_t> kAutoNewQuestion{so::kAutoNewQuestion};
inline constexpr Field<uint8_t> kAutoNewQuestionDelay{so::kAutoNewQuestionDelay};
inline constexpr Field<uint8_t> kAutoNewOnlyIfCorrect{so::kAutoNewOnlyIfCorrect};
inline constexpr Field<uint8_t> kPassPercentage{so::kPassPercentage};
inline constexpr Field<uint32_t> kTipsMask{so::kTipsMask};
inline constexpr Field<uint8_t> kIntroMusic{so::kIntroMusic};
inline constexpr Field<uint8_t> kShowToneDefinitions{so::kShowToneDefinitions};
inline constexpr Field<uint8_t> kTutorWasOn{so::kTutorWasOn};
inline constexpr Field<uint8_t> kSizeValue{so::kSizeValue};
inline constexpr StrField<255> kPersonalDefaultFolder{so::kPersonalDefaultFolder};
inline constexpr StrField<255> kCommonDefaultFolder{so::kCommonDefaultFolder};
}  // namespace setting

struct WindowPlacement {
    int32_t left = 0, top = 0, width = 0, height = 0;
    uint8_t state = 0;  // 0 normal, 2 maximized
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

struct ToolWindowLayout {
    int32_t position = 0, top = 0, clientWidth = 0, clientHeight = 0, dockRow = 0;
    uint8_t dock = 0, visible = 0;
    friend bool operator==(const ToolWindowLayout&, const ToolWindowLayout&) = default;
};

// A MIDI message that runs a command: bits 0..4 channel, bit 5 enabled, bits 12..15 message
// type, bits 16..23 value.
struct MidiRemoteEntry {
    int channel = 0, type = 0, value = 0;
    bool enabled = false;
    static MidiRemoteEntry Decode(uint32_t word);
    // Values above their ranges are clamped (channel 16, type 2, value 127).
    uint32_t Encode() const;
};

struct WorkArea {
    int left = 0, top = 0, width = 0, height = 0;
};

struct SettingsRecord : RawRecord<1782> {
    static constexpr int kPlacementCount = 8;
    static constexpr int kToolWindowCount = 16;

    template <typename T>
    T Get(Field<T> f) const {
        return get<T>(f.offset);
    }
    template <typename T, typename V>
    void Set(Field<T> f, V v) {
        static_assert(std::is_same_v<T, V>, "the value's type must be the field's own");
        set<T>(f.offset, v);
    }
    // A byte used as a switch: any value but 0 is on.
    bool On(Field<uint8_t> f) const { return get<uint8_t>(f.offset) != 0; }
    void SetOn(Field<uint8_t> f, bool on) { set<uint8_t>(f.offset, on ? 1 : 0); }
    template <size_t L>
    std::string Get(StrField<L> f) const {
        return str<L>(f.offset);
    }
    template <size_t L>
    void Set(StrField<L> f, std::string_view utf8) {
        setStr<L>(f.offset, utf8);
    }

    uint16_t UserId() const { return get<uint16_t>(so::kUserId); }
    void SetUserId(uint16_t id) { set(so::kUserId, id); }
    WindowPlacement Placement(int k) const;
    void SetPlacement(int k, const WindowPlacement& p);
    ToolWindowLayout ToolWindow(int i) const;
    void SetToolWindow(int i, const ToolWindowLayout& t);
    MidiRemoteEntry MidiRemote(int entry) const;  // 1..10
    void SetMidiRemote(int entry, const MidiRemoteEntry& e);
    std::string Language() const { return str<19>(so::kLanguage); }
    void SetLanguage(std::string_view utf8) { setStr<19>(so::kLanguage, utf8); }
    std::string FontName() const { return str<77>(so::kFontName); }
    uint16_t SyncroDelay() const { return get<uint16_t>(so::kSyncroDelay); }
    void SetSyncroDelay(uint16_t ms) { set(so::kSyncroDelay, ms); }
    int16_t Tempo() const { return get<int16_t>(so::kTempo); }
    std::string PersonalDefaultFolder() const { return str<255>(so::kPersonalDefaultFolder); }
    std::string CommonDefaultFolder() const { return str<255>(so::kCommonDefaultFolder); }
};

// The built-in default block (user id 1); the placements that depend on the screen are 0.
SettingsRecord DefaultSettingsBlock();

// Fills the placements 0..4 and 7 and the size value at 1268 from the screen's work area.
void ComputeDefaultPlacements(SettingsRecord& r, const WorkArea& area);

// Keeps the stored windows on the screen: width and height at most the work area's, top at
// least 22, left at least 0.
void ClampPlacements(SettingsRecord& r, const WorkArea& area);

// The fields for showing a record: name, offset, kind and count of values.
struct SettingsField {
    const char* name;
    size_t offset;
    enum Kind { U8, I8, U16, I16, I32, U32, Str } kind;
    int count;  // values of the kind one after another; for Str the capacity
};
const std::vector<SettingsField>& SettingsFields();
// The values of one of those fields in a record: its numbers (none for Str), or its text (empty
// unless Str).
std::vector<long long> FieldNumbers(const SettingsRecord& r, const SettingsField& f);
std::string FieldText(const SettingsRecord& r, const SettingsField& f);

}  // namespace vl
