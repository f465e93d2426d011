// The exercise setup record (tExSetupV5): what each of the twelve exercises asks and how.
// The record is the setup file: 1579 bytes, little-endian, copied, compared and stored whole.
//
// Every record class holds exactly its stored bytes, so a tExSetupV5 is byte for byte the file.
// The raw bytes keep whatever a file held; the accessors read values clamped to their documented
// ranges (a number beyond a bound reads as that bound), so no stored value can make a reader
// index out of range or divide by zero. Bytes() gives the raw block for copying and conversion.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/short_string.h"
#include "setup/note_values.h"

namespace vl {

// The four option words every exercise record ends with (bit meanings: the kernel's options).
struct tExOptionWords {
    static constexpr size_t kSize = 16;
    uint32_t AllowedOptions = 0;
    uint32_t ForcedOptions = 0;
    uint32_t OptionValues1 =
        0;  // bytes: tone naming, note identification, play limit, auto-new delay
    uint32_t OptionValues2 = 0;  // bytes: auto-replay delay, time limit, auto-answer mode, unused

    static tExOptionWords Load(const uint8_t* p);
    void Store(uint8_t* p) const;

    // Byte i (0..3, lowest first) of an option-value word.
    static uint8_t ByteOf(uint32_t word, int i) { return static_cast<uint8_t>(word >> (8 * i)); }
    static uint32_t WithByte(uint32_t word, int i, uint8_t v) {
        return (word & ~(0xFFu << (8 * i))) | (uint32_t{v} << (8 * i));
    }
    friend bool operator==(const tExOptionWords&, const tExOptionWords&) = default;
};

enum class RootOrder : uint8_t { Random = 0, Next = 1, Previous = 2 };
enum class RootPosition : uint8_t {
    AnyTone = 0,
    ScaleTone = 1,
    Step145 = 2,
    DiatonicInterval = 3,
    RootOfKey = 4,
};

// The roots part (18 bytes): which keys or root tones a tone exercise uses, in which order,
// where the root may lie in the key, and the root range.
class tRootsSetup {
  public:
    static constexpr size_t kSize = 18;
    static constexpr int kLowestFifths = -6;  // flag byte i stands for the fifths i - 6
    static constexpr int kHighestFifths = 5;

    // Selection flag of the fifths -6..+5 (keys, or the major keys of root tones).
    bool KeyFlag(int fifths) const;
    void SetKeyFlag(int fifths, bool on);
    void ClearKeyFlags();
    int SelectedKeyCount() const;
    std::vector<int> SelectedFifths() const;

    uint8_t Reserved() const { return b_[12]; }
    void SetReserved(uint8_t v) { b_[12] = v; }
    RootOrder Order() const;  // 0..2
    void SetOrder(RootOrder o) { b_[13] = static_cast<uint8_t>(o); }
    bool ChoosesRootTones() const { return b_[14] != 0; }
    void SetChoosesRootTones(bool on) { b_[14] = on ? 1 : 0; }
    RootPosition Position() const;  // 0..4
    void SetPosition(RootPosition p) { b_[15] = static_cast<uint8_t>(p); }
    int UpperLimit() const;  // MIDI note 0..127
    int LowerLimit() const;
    void SetLimits(int upper, int lower);

    std::span<uint8_t, kSize> Bytes() { return b_; }
    std::span<const uint8_t, kSize> Bytes() const { return b_; }
    friend bool operator==(const tRootsSetup&, const tRootsSetup&) = default;

  private:
    std::array<uint8_t, kSize> b_{};
};

// The roots part used while the advanced-roots bit is clear: all twelve keys, random order,
// keys, position "diatonic interval", and the range of the tone range 0..2.
tRootsSetup RandomModeRoots(int toneRange);

// The setup of a tone exercise (166 bytes): chords 1, inversions 7, intervals 2, 3 and 12,
// scales 8, progressions 10.
class tToneExSetup {
  public:
    static constexpr size_t kSize = 166;
    static constexpr int kItemCount = 120;

    bool Item(int entry) const;  // catalogue entry 1..120 is asked
    void SetItem(int entry, bool on);
    std::vector<int> SelectedItems() const;

    bool PlayHarmonic() const { return play_[0] != 0; }
    bool PlayArpeggioUp() const { return play_[1] != 0; }
    bool PlayArpeggioDown() const { return play_[2] != 0; }
    void SetPlayStyles(bool harmonic, bool up, bool down);

    // Root byte: bit 4 = advanced roots (the stored roots part), bits 0..3 = tone range.
    uint8_t RootByte() const { return rootByte_; }
    void SetRootByte(uint8_t v) { rootByte_ = v; }
    bool AdvancedRoots() const { return (rootByte_ & 0x10) != 0; }
    int ToneRange() const;  // 0 one octave, 1 two, 2 three octaves
    const tRootsSetup& Roots() const { return roots_; }
    tRootsSetup& Roots() { return roots_; }
    // The roots part the exercise works with: the stored one with advanced roots, else the
    // random-mode part of the tone range.
    tRootsSetup EffectiveRoots() const;

    bool CommonRoot() const { return rest_[kCommonRoot] != 0; }  // exercise 3
    void SetCommonRoot(bool on) { rest_[kCommonRoot] = on ? 1 : 0; }
    // Tonic byte: bits 0..3 non-zero = play the tonic first; bits 4..7 = its kind.
    uint8_t TonicByte() const { return rest_[kTonic]; }
    void SetTonicByte(uint8_t v) { rest_[kTonic] = v; }
    bool PlayTonic() const { return (rest_[kTonic] & 0x0F) != 0; }
    int TonicKind() const;  // 0..3: none, base tones, cadence, root chord
    int Voicing() const;    // 0..2: root position, closed, open (exercise 1)
    void SetVoicing(int v) { rest_[kVoicing] = static_cast<uint8_t>(v); }
    int InversionsChoice() const;  // 0..2 (exercise 10)
    void SetInversionsChoice(int v) { rest_[kInversions] = static_cast<uint8_t>(v); }
    bool AddRootBass() const { return rest_[kRootBass] != 0; }  // exercise 10
    void SetAddRootBass(bool on) { rest_[kRootBass] = on ? 1 : 0; }
    bool RemoveFifth() const { return rest_[kRemoveFifth] != 0; }  // exercise 10
    void SetRemoveFifth(bool on) { rest_[kRemoveFifth] = on ? 1 : 0; }

    tExOptionWords Options() const { return tExOptionWords::Load(&rest_[kOptions]); }
    void SetOptions(const tExOptionWords& w) { w.Store(&rest_[kOptions]); }

    std::span<uint8_t, kSize> Bytes();
    std::span<const uint8_t, kSize> Bytes() const;

  private:
    // Positions inside rest_, which starts at record byte 142.
    static constexpr size_t kCommonRoot = 0, kTonic = 1, kVoicing = 2, kInversions = 3,
                            kRootBass = 4, kRemoveFifth = 5, kOptions = 8;
    std::array<uint8_t, kItemCount> items_{};
    std::array<uint8_t, 3> play_{};
    uint8_t rootByte_ = 0;
    tRootsSetup roots_;
    std::array<uint8_t, 24> rest_{};
};

// The setup of a rhythm exercise (83 bytes): 4, 5, 6 and 11.
class tRhythmExSetup {
  public:
    static constexpr size_t kSize = 83;
    static constexpr int kMinBars = 1, kMaxBars = 12;
    static constexpr int kMinSpeed = 30, kMaxSpeed = 300;
    static constexpr int kMinCorrections = 1, kMaxCorrections = 5;

    bool TimeSignature(int n) const;  // 1..14
    void SetTimeSignature(int n, bool on);
    TimeSignatureSet TimeSignatures() const;
    void SetTimeSignatures(const TimeSignatureSet& s);

    bool NoteEntry(int n) const;  // 1..23
    void SetNoteEntry(int n, bool on);
    NoteEntrySet NoteEntries() const;
    void SetNoteEntries(const NoteEntrySet& s);
    // Byte of note entry 1..23 within the record (entries 1-6 at 20, 7-10 at 27, 11-15 at 32,
    // 16-23 at 38).
    static size_t NoteEntryOffset(int n);

    int Bars() const;  // 1..12
    void SetBars(int n) { b_[54] = static_cast<uint8_t>(n); }
    bool Rests() const { return b_[55] != 0; }
    void SetRests(bool on) { b_[55] = on ? 1 : 0; }
    bool Ties() const { return b_[56] != 0; }
    void SetTies(bool on) { b_[56] = on ? 1 : 0; }
    int Corrections() const;  // 1..5 (exercise 6)
    void SetCorrections(int n) { b_[58] = static_cast<uint8_t>(n); }
    int Strictness() const;  // 0 lenient, 1 normal, 2 strict
    void SetStrictness(int n) { b_[59] = static_cast<uint8_t>(n); }
    uint8_t Swing() const { return b_[64] & 0x03; }  // bit 0 eighths, bit 1 sixteenths
    void SetSwing(uint8_t bits) { b_[64] = bits; }
    int Speed() const;  // tempo 30..300
    uint16_t StoredSpeed() const { return LoadLE<uint16_t>(&b_[65]); }
    void SetSpeed(int tempo) { StoreLE<uint16_t>(&b_[65], static_cast<uint16_t>(tempo)); }

    tExOptionWords Options() const { return tExOptionWords::Load(&b_[67]); }
    void SetOptions(const tExOptionWords& w) { w.Store(&b_[67]); }

    std::span<uint8_t, kSize> Bytes() { return b_; }
    std::span<const uint8_t, kSize> Bytes() const { return b_; }

  private:
    std::array<uint8_t, kSize> b_{};
};

// The setup of the melodic dictation exercise 9 (69 bytes). The exercise is reserved: the record
// is carried unchanged; only what the format conversions need is named here.
class tMelodyExSetup {
  public:
    static constexpr size_t kSize = 69;

    uint8_t RootByte() const { return head_[4]; }  // as in tToneExSetup
    const tRootsSetup& Roots() const { return roots_; }
    tRootsSetup& Roots() { return roots_; }
    uint8_t TonicByte() const { return tail_[45 - kTail]; }
    tExOptionWords Options() const { return tExOptionWords::Load(&tail_[53 - kTail]); }
    void SetOptions(const tExOptionWords& w) { w.Store(&tail_[53 - kTail]); }

    std::span<uint8_t, kSize> Bytes();
    std::span<const uint8_t, kSize> Bytes() const;

  private:
    static constexpr size_t kTail = 23;
    std::array<uint8_t, 5> head_{};
    tRootsSetup roots_;
    std::array<uint8_t, kSize - kTail> tail_{};
};

enum class ExerciseRecordKind { Tone, Rhythm, Melody };

// The record kind of exercise 1..12; throws std::out_of_range for other numbers.
ExerciseRecordKind RecordKindOf(int exercise);
// Where exercise 1..12's record lies in tExSetupV5, and its size.
size_t ExerciseOffset(int exercise);
size_t ExerciseRecordSize(int exercise);

inline constexpr std::string_view kSetupHeaderV5 = "Virandole 5.0";

class tExSetupV5 {
  public:
    static constexpr size_t kSize = 1579;
    using Header = ShortString<15>;

    Header HeaderText() const { return Header::Load(header_.data()); }
    void SetHeaderText(std::string_view cp1252) { Header::FromBytes(cp1252).Store(header_.data()); }
    // The header of a current setup, "Virandole 5.0".
    bool HasCurrentHeader() const { return HeaderText().bytes() == kSetupHeaderV5; }

    // The record of exercise n. ToneEx: 1, 2, 3, 7, 8, 10, 12; RhythmEx: 4, 5, 6, 11;
    // MelodyEx: 9. Other numbers throw std::out_of_range.
    tToneExSetup& ToneEx(int exercise);
    const tToneExSetup& ToneEx(int exercise) const;
    tRhythmExSetup& RhythmEx(int exercise);
    const tRhythmExSetup& RhythmEx(int exercise) const;
    tMelodyExSetup& MelodyEx() { return ex9_; }
    const tMelodyExSetup& MelodyEx() const { return ex9_; }

    // Exercise n's record as bytes (tutor lessons carry one exercise's part).
    std::span<uint8_t> ExercisePart(int exercise);
    std::span<const uint8_t> ExercisePart(int exercise) const;

    // The option words of exercise 1..12, whatever its record kind.
    tExOptionWords Options(int exercise) const;
    void SetOptions(int exercise, const tExOptionWords& w);

    std::span<uint8_t, kSize> Bytes();
    std::span<const uint8_t, kSize> Bytes() const;
    // From exactly kSize bytes; throws FormatError for another size.
    static tExSetupV5 FromBytes(std::span<const uint8_t> bytes);

    friend bool operator==(const tExSetupV5& a, const tExSetupV5& b);

  private:
    std::array<uint8_t, 16> header_{};
    tToneExSetup ex1_, ex7_, ex2_, ex3_, ex8_;
    tRhythmExSetup ex4_, ex5_, ex6_;
    tMelodyExSetup ex9_;
    tToneExSetup ex10_;
    tRhythmExSetup ex11_;
    tToneExSetup ex12_;
};

// The built-in setup every fresh start and every failed silent load begins with.
const tExSetupV5& DefaultSetup();

}  // namespace vl
