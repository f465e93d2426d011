/*
 * Gives typed access to setup records whose memory is the file image itself, so reading and
 * writing a setup is a plain byte copy. Exercise numbers are mapped to a place in the record by
 * one table, and the option words are reached through it as the last bytes of an exercise's part.
 * Many getters clamp what they read, so an odd stored byte yields a usable value while the byte
 * itself stays as it was. The default setup is built through the same setters, once, and then
 * shared as a constant.
 */
#include "setup/setup_record.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace vl {

namespace {

int Clamp(int v, int lo, int hi) {
    return std::clamp(v, lo, hi);
}

// Being noreturn, it lets the switches in ToneEx and RhythmEx end in their default case without
// returning a reference.
[[noreturn]] void NoSuchRecord(const char* kind, int exercise) {
    throw std::out_of_range(std::string("exercise ") + std::to_string(exercise) + " has no " +
                            kind + " record");
}

// Record layout of the twelve exercises in file order.
struct ExercisePlace {
    int exercise;
    size_t offset;
    ExerciseRecordKind kind;
};
// File order is not numeric order. Each offset is the previous one plus that part's size: 166
// bytes for tone, 83 for rhythm, 69 for melody. For example 846 + 83 = 929, and the last part ends
// at 1413 + 166 = 1579, the record size. The offsets must agree with the assertions in
// tExSetupV5::Bytes.
constexpr std::array<ExercisePlace, 12> kPlaces = {{
    {1, 16, ExerciseRecordKind::Tone},
    {7, 182, ExerciseRecordKind::Tone},
    {2, 348, ExerciseRecordKind::Tone},
    {3, 514, ExerciseRecordKind::Tone},
    {8, 680, ExerciseRecordKind::Tone},
    {4, 846, ExerciseRecordKind::Rhythm},
    {5, 929, ExerciseRecordKind::Rhythm},
    {6, 1012, ExerciseRecordKind::Rhythm},
    {9, 1095, ExerciseRecordKind::Melody},
    {10, 1164, ExerciseRecordKind::Tone},
    {11, 1330, ExerciseRecordKind::Rhythm},
    {12, 1413, ExerciseRecordKind::Tone},
}};

// Numbers outside 1..12 throw, so the functions that go through this lookup need no range check of
// their own.
const ExercisePlace& PlaceOf(int exercise) {
    for (const auto& p : kPlaces)
        if (p.exercise == exercise) return p;
    throw std::out_of_range("exercise " + std::to_string(exercise) + " does not exist");
}

size_t SizeOf(ExerciseRecordKind k) {
    switch (k) {
        case ExerciseRecordKind::Tone:
            return tToneExSetup::kSize;
        case ExerciseRecordKind::Rhythm:
            return tRhythmExSetup::kSize;
        case ExerciseRecordKind::Melody:
            return tMelodyExSetup::kSize;
    }
    return 0;
}

}  // namespace

// ---- option words ----

tExOptionWords tExOptionWords::Load(const uint8_t* p) {
    // The words are little-endian in the record whatever the host's byte order; Store must keep
    // the same order and offsets.
    return {LoadLE<uint32_t>(p), LoadLE<uint32_t>(p + 4), LoadLE<uint32_t>(p + 8),
            LoadLE<uint32_t>(p + 12)};
}

void tExOptionWords::Store(uint8_t* p) const {
    StoreLE(p, AllowedOptions);
    StoreLE(p + 4, ForcedOptions);
    StoreLE(p + 8, OptionValues1);
    StoreLE(p + 12, OptionValues2);
}

// ---- roots part ----

bool tRootsSetup::KeyFlag(int fifths) const {
    // Reading a flag that does not exist gives false, while setting one throws. Byte 0 belongs to
    // kLowestFifths, and the index rises with the fifths.
    if (fifths < kLowestFifths || fifths > kHighestFifths) return false;
    return b_[fifths - kLowestFifths] != 0;
}

void tRootsSetup::SetKeyFlag(int fifths, bool on) {
    if (fifths < kLowestFifths || fifths > kHighestFifths)
        throw std::out_of_range("roots flag " + std::to_string(fifths) + " does not exist");
    b_[fifths - kLowestFifths] = on ? 1 : 0;
}

// Clears the twelve flags only; order, position and limits lie behind them and keep their values.
void tRootsSetup::ClearKeyFlags() {
    std::fill(b_.begin(), b_.begin() + 12, uint8_t{0});
}

// Any nonzero byte counts as selected, as in KeyFlag, so a flag loaded from a file as 7 counts
// once.
int tRootsSetup::SelectedKeyCount() const {
    return static_cast<int>(
        std::count_if(b_.begin(), b_.begin() + 12, [](uint8_t v) { return v; }));
}

std::vector<int> tRootsSetup::SelectedFifths() const {
    std::vector<int> out;
    for (int f = kLowestFifths; f <= kHighestFifths; ++f)
        if (KeyFlag(f)) out.push_back(f);
    return out;
}

// A stored byte above the last order reads as that order: 200 gives 2. The same holds for position
// and limits below, each with its own top value.
RootOrder tRootsSetup::Order() const {
    return static_cast<RootOrder>(Clamp(b_[13], 0, 2));
}
RootPosition tRootsSetup::Position() const {
    return static_cast<RootPosition>(Clamp(b_[15], 0, 4));
}
int tRootsSetup::UpperLimit() const {
    return Clamp(b_[16], 0, 127);
}
int tRootsSetup::LowerLimit() const {
    return Clamp(b_[17], 0, 127);
}
// Clamping has to come before the narrowing: 300 becomes 127, whereas a bare cast would give 44.
void tRootsSetup::SetLimits(int upper, int lower) {
    b_[16] = static_cast<uint8_t>(Clamp(upper, 0, 127));
    b_[17] = static_cast<uint8_t>(Clamp(lower, 0, 127));
}

// Builds the roots part used when an exercise has no advanced roots: all keys, random order, and
// limits that widen with the tone range. Range 0 gives 55..66, range 1 gives 50..73 and range 2
// gives 48..83; other values are clamped to the nearest of these.
tRootsSetup RandomModeRoots(int toneRange) {
    static constexpr int kUpper[3] = {66, 73, 83};
    static constexpr int kLower[3] = {55, 50, 48};
    const int r = Clamp(toneRange, 0, 2);
    tRootsSetup p;
    for (int f = tRootsSetup::kLowestFifths; f <= tRootsSetup::kHighestFifths; ++f)
        p.SetKeyFlag(f, true);
    p.SetReserved(1);
    p.SetOrder(RootOrder::Random);
    p.SetChoosesRootTones(false);
    p.SetPosition(RootPosition::DiatonicInterval);
    p.SetLimits(kUpper[r], kLower[r]);
    return p;
}

// ---- tone exercise ----

bool tToneExSetup::Item(int entry) const {
    // Entries count from 1, the array from 0. An entry outside the catalogue part reads as not
    // selected, but SetItem throws for it.
    return entry >= 1 && entry <= kItemCount && items_[entry - 1] != 0;
}

void tToneExSetup::SetItem(int entry, bool on) {
    if (entry < 1 || entry > kItemCount)
        throw std::out_of_range("catalogue entry " + std::to_string(entry) + " does not exist");
    items_[entry - 1] = on ? 1 : 0;
}

std::vector<int> tToneExSetup::SelectedItems() const {
    std::vector<int> out;
    for (int i = 1; i <= kItemCount; ++i)
        if (Item(i)) out.push_back(i);
    return out;
}

void tToneExSetup::SetPlayStyles(bool harmonic, bool up, bool down) {
    play_ = {uint8_t(harmonic ? 1 : 0), uint8_t(up ? 1 : 0), uint8_t(down ? 1 : 0)};
}

// Only the low four bits hold the range: 0x12 gives 2, and 0x1F gives 15, which is clamped to 2.
int tToneExSetup::ToneRange() const {
    return Clamp(rootByte_ & 0x0F, 0, 2);
}

// Callers that want the roots actually in force should use this, because roots_ keeps its stored
// selection even while advanced roots are off and it has no effect.
tRootsSetup tToneExSetup::EffectiveRoots() const {
    return AdvancedRoots() ? roots_ : RandomModeRoots(ToneRange());
}

// The kind sits in the high four bits: the default byte 16 (0x10) gives 1, and 0x50 gives 5,
// clamped to 3.
int tToneExSetup::TonicKind() const {
    return Clamp(rest_[kTonic] >> 4, 0, 3);
}
int tToneExSetup::Voicing() const {
    return Clamp(rest_[kVoicing], 0, 2);
}
int tToneExSetup::InversionsChoice() const {
    return Clamp(rest_[kInversions], 0, 2);
}

std::span<uint8_t, tToneExSetup::kSize> tToneExSetup::Bytes() {
    // The cast below is a valid file image only while the class has no padding and its members
    // stay in this order. Adding or moving a member breaks the build here instead of silently
    // shifting file contents.
    static_assert(std::is_standard_layout_v<tToneExSetup> &&
                  std::is_trivially_copyable_v<tToneExSetup>);
    static_assert(sizeof(tToneExSetup) == kSize);
    static_assert(offsetof(tToneExSetup, play_) == 120 &&
                  offsetof(tToneExSetup, rootByte_) == 123 &&
                  offsetof(tToneExSetup, roots_) == 124 && offsetof(tToneExSetup, rest_) == 142);
    return std::span<uint8_t, kSize>(reinterpret_cast<uint8_t*>(this), kSize);
}
std::span<const uint8_t, tToneExSetup::kSize> tToneExSetup::Bytes() const {
    return std::span<const uint8_t, kSize>(reinterpret_cast<const uint8_t*>(this), kSize);
}

// ---- rhythm exercise ----

bool tRhythmExSetup::TimeSignature(int n) const {
    return n >= 1 && n <= kTimeSignatureCount && b_[n - 1] != 0;
}

void tRhythmExSetup::SetTimeSignature(int n, bool on) {
    if (n < 1 || n > kTimeSignatureCount)
        throw std::out_of_range("time signature " + std::to_string(n) + " does not exist");
    b_[n - 1] = on ? 1 : 0;
}

// Bit n stands for time signature n, so bit 0 stays unused; SetTimeSignatures reads the set the
// same way.
TimeSignatureSet tRhythmExSetup::TimeSignatures() const {
    TimeSignatureSet s;
    for (int n = 1; n <= kTimeSignatureCount; ++n)
        s.set(n, TimeSignature(n));
    return s;
}

void tRhythmExSetup::SetTimeSignatures(const TimeSignatureSet& s) {
    for (int n = 1; n <= kTimeSignatureCount; ++n)
        SetTimeSignature(n, s.test(n));
}

size_t tRhythmExSetup::NoteEntryOffset(int n) {
    if (n < 1 || n > kNoteEntryCount)
        throw std::out_of_range("note entry " + std::to_string(n) + " does not exist");
    if (n <= 6) return 20 + (n - 1);
    if (n <= 10) return 27 + (n - 7);
    if (n <= 15) return 32 + (n - 11);
    return 38 + (n - 16);
}

// The range is tested first because NoteEntryOffset throws; SetNoteEntry relies on that throw as
// its own check.
bool tRhythmExSetup::NoteEntry(int n) const {
    return n >= 1 && n <= kNoteEntryCount && b_[NoteEntryOffset(n)] != 0;
}

void tRhythmExSetup::SetNoteEntry(int n, bool on) {
    b_[NoteEntryOffset(n)] = on ? 1 : 0;
}

NoteEntrySet tRhythmExSetup::NoteEntries() const {
    NoteEntrySet s;
    for (int n = 1; n <= kNoteEntryCount; ++n)
        s.set(n, NoteEntry(n));
    return s;
}

// Overwrites every entry, so those missing from the set are switched off.
void tRhythmExSetup::SetNoteEntries(const NoteEntrySet& s) {
    for (int n = 1; n <= kNoteEntryCount; ++n)
        SetNoteEntry(n, s.test(n));
}

int tRhythmExSetup::Bars() const {
    return Clamp(b_[54], kMinBars, kMaxBars);
}
int tRhythmExSetup::Corrections() const {
    return Clamp(b_[58], kMinCorrections, kMaxCorrections);
}
int tRhythmExSetup::Strictness() const {
    return Clamp(b_[59], 0, 2);
}
// Clamped on reading, so StoredSpeed can differ from the speed returned here.
int tRhythmExSetup::Speed() const {
    return Clamp(StoredSpeed(), kMinSpeed, kMaxSpeed);
}

// ---- melody exercise ----

std::span<uint8_t, tMelodyExSetup::kSize> tMelodyExSetup::Bytes() {
    // As for the tone record, these checks keep the object identical to its bytes in the file;
    // MakeDefaultSetup also writes some fields by plain byte index and depends on this layout.
    static_assert(std::is_standard_layout_v<tMelodyExSetup> &&
                  std::is_trivially_copyable_v<tMelodyExSetup>);
    static_assert(sizeof(tMelodyExSetup) == kSize);
    static_assert(offsetof(tMelodyExSetup, roots_) == 5 &&
                  offsetof(tMelodyExSetup, tail_) == kTail);
    return std::span<uint8_t, kSize>(reinterpret_cast<uint8_t*>(this), kSize);
}
std::span<const uint8_t, tMelodyExSetup::kSize> tMelodyExSetup::Bytes() const {
    return std::span<const uint8_t, kSize>(reinterpret_cast<const uint8_t*>(this), kSize);
}

// ---- the whole record ----

ExerciseRecordKind RecordKindOf(int exercise) {
    return PlaceOf(exercise).kind;
}
size_t ExerciseOffset(int exercise) {
    return PlaceOf(exercise).offset;
}
size_t ExerciseRecordSize(int exercise) {
    return SizeOf(PlaceOf(exercise).kind);
}

// Forwards to the const overload so that the mapping exists once. Casting the const away is
// legitimate because this object is not const.
tToneExSetup& tExSetupV5::ToneEx(int exercise) {
    return const_cast<tToneExSetup&>(std::as_const(*this).ToneEx(exercise));
}

// Only exercises with a tone record are listed; asking for a rhythm or melody exercise, such as 4
// or 9, throws.
const tToneExSetup& tExSetupV5::ToneEx(int exercise) const {
    switch (exercise) {
        case 1:
            return ex1_;
        case 2:
            return ex2_;
        case 3:
            return ex3_;
        case 7:
            return ex7_;
        case 8:
            return ex8_;
        case 10:
            return ex10_;
        case 12:
            return ex12_;
        default:
            NoSuchRecord("tone", exercise);
    }
}

tRhythmExSetup& tExSetupV5::RhythmEx(int exercise) {
    return const_cast<tRhythmExSetup&>(std::as_const(*this).RhythmEx(exercise));
}

const tRhythmExSetup& tExSetupV5::RhythmEx(int exercise) const {
    switch (exercise) {
        case 4:
            return ex4_;
        case 5:
            return ex5_;
        case 6:
            return ex6_;
        case 11:
            return ex11_;
        default:
            NoSuchRecord("rhythm", exercise);
    }
}

// The span points into this record, so writing through it changes the setup, and it must not
// outlive the record.
std::span<uint8_t> tExSetupV5::ExercisePart(int exercise) {
    const auto& p = PlaceOf(exercise);
    return Bytes().subspan(p.offset, SizeOf(p.kind));
}

std::span<const uint8_t> tExSetupV5::ExercisePart(int exercise) const {
    const auto& p = PlaceOf(exercise);
    return Bytes().subspan(p.offset, SizeOf(p.kind));
}

// The option words close the part whatever its kind, so no switch over kinds is needed. For
// exercise 4 the part starts at 846 and has 83 bytes, which puts the 16 bytes of words at
// 913..928.
tExOptionWords tExSetupV5::Options(int exercise) const {
    auto part = ExercisePart(exercise);
    return tExOptionWords::Load(part.data() + part.size() - tExOptionWords::kSize);
}

void tExSetupV5::SetOptions(int exercise, const tExOptionWords& w) {
    auto part = ExercisePart(exercise);
    w.Store(part.data() + part.size() - tExOptionWords::kSize);
}

std::span<uint8_t, tExSetupV5::kSize> tExSetupV5::Bytes() {
    static_assert(std::is_standard_layout_v<tExSetupV5> &&
                  std::is_trivially_copyable_v<tExSetupV5>);
    static_assert(sizeof(tExSetupV5) == kSize);
    // These offsets repeat the table kPlaces; a layout change has to be made in both, or
    // ExercisePart would address the wrong bytes.
    static_assert(offsetof(tExSetupV5, ex1_) == 16 && offsetof(tExSetupV5, ex7_) == 182 &&
                  offsetof(tExSetupV5, ex2_) == 348 && offsetof(tExSetupV5, ex3_) == 514 &&
                  offsetof(tExSetupV5, ex8_) == 680 && offsetof(tExSetupV5, ex4_) == 846 &&
                  offsetof(tExSetupV5, ex5_) == 929 && offsetof(tExSetupV5, ex6_) == 1012 &&
                  offsetof(tExSetupV5, ex9_) == 1095 && offsetof(tExSetupV5, ex10_) == 1164 &&
                  offsetof(tExSetupV5, ex11_) == 1330 && offsetof(tExSetupV5, ex12_) == 1413);
    return std::span<uint8_t, kSize>(reinterpret_cast<uint8_t*>(this), kSize);
}

std::span<const uint8_t, tExSetupV5::kSize> tExSetupV5::Bytes() const {
    return std::span<const uint8_t, kSize>(reinterpret_cast<const uint8_t*>(this), kSize);
}

// Checks the length only, not the header text, so the caller must already know that the bytes are
// a version 5 record.
tExSetupV5 tExSetupV5::FromBytes(std::span<const uint8_t> bytes) {
    if (bytes.size() != kSize)
        throw FormatError("a setup record has " + std::to_string(kSize) + " bytes, not " +
                          std::to_string(bytes.size()));
    tExSetupV5 r;
    std::memcpy(r.Bytes().data(), bytes.data(), kSize);
    return r;
}

// Compares raw bytes, header included. Two records can therefore differ although their getters
// agree, for example with strictness bytes 2 and 9, which both read as 2.
bool operator==(const tExSetupV5& a, const tExSetupV5& b) {
    return std::memcmp(a.Bytes().data(), b.Bytes().data(), tExSetupV5::kSize) == 0;
}

// ---- the built-in default ----

namespace {

// Stored little-endian, the third word becomes the bytes 03 03 00 04, with the 4 s delay in byte
// 3, and the fourth 0A 00 00 00, with the 10 s delay in byte 0.
tExOptionWords DefaultOptionWords() {
    // All options allowed and forced; tone naming and note identification the user's choice,
    // no play limit, 4 s auto-new delay, 10 s auto-replay delay.
    return {0xFFFFFFFFu, 0xFFFFFFFFu, 0x04000303u, 0x0000000Au};
}

// Items and keys are only switched on here, never off, so the record passed in must start with
// none selected.
void FillTone(tToneExSetup& t, std::initializer_list<int> items, bool harmonic, bool up, bool down,
              RootPosition position, uint8_t tonic) {
    for (int i : items)
        t.SetItem(i, true);
    t.SetPlayStyles(harmonic, up, down);
    t.SetRootByte(0);
    auto& r = t.Roots();
    for (int f : {-1, 0, 1})
        r.SetKeyFlag(f, true);  // F, C, G
    r.SetOrder(RootOrder::Random);
    r.SetChoosesRootTones(false);
    r.SetPosition(position);
    r.SetLimits(72, 53);
    t.SetTonicByte(tonic);
    t.SetOptions(DefaultOptionWords());
}

// Like FillTone it only adds flags and expects an empty record. The number of corrections is a
// parameter because exercise 6 differs from the other rhythm exercises.
void FillRhythm(tRhythmExSetup& r, int corrections) {
    r.SetTimeSignature(kFourFour, true);
    r.SetNoteEntry(2, true);
    r.SetNoteEntry(3, true);
    r.SetBars(1);
    r.SetStrictness(1);
    r.SetSpeed(90);
    r.SetCorrections(corrections);
    r.SetOptions(DefaultOptionWords());
}

tExSetupV5 MakeDefaultSetup() {
    tExSetupV5 s;
    s.SetHeaderText(kSetupHeaderV5);
    FillTone(s.ToneEx(1), {1, 2}, false, true, true, RootPosition::ScaleTone, 16);
    s.ToneEx(1).SetCommonRoot(true);
    FillTone(s.ToneEx(7), {1, 2, 3, 4, 5, 6}, false, true, true, RootPosition::RootOfKey, 16);
    FillTone(s.ToneEx(2), {1, 5, 8, 13}, false, true, true, RootPosition::DiatonicInterval, 16);
    FillTone(s.ToneEx(3), {1, 5, 8, 13}, false, true, true, RootPosition::AnyTone, 16);
    // FillTone has selected just F, C and G; exercise 3 starts with all keys, so the rest are
    // added afterwards.
    for (int f = tRootsSetup::kLowestFifths; f <= tRootsSetup::kHighestFifths; ++f)
        s.ToneEx(3).Roots().SetKeyFlag(f, true);
    // Goes with the full key selection, as in RandomModeRoots.
    s.ToneEx(3).Roots().SetReserved(1);
    FillTone(s.ToneEx(8), {1, 6}, false, true, true, RootPosition::RootOfKey, 16);
    // The one tone exercise that defaults to harmonic playing; its tonic byte 0 gives tonic kind 0
    // where the others get 1.
    FillTone(s.ToneEx(10), {1, 2}, true, false, false, RootPosition::RootOfKey, 0);
    FillTone(s.ToneEx(12), {1, 5, 8, 13}, false, true, true, RootPosition::DiatonicInterval, 16);

    FillRhythm(s.RhythmEx(4), 0);
    FillRhythm(s.RhythmEx(5), 0);
    FillRhythm(s.RhythmEx(6), 2);
    FillRhythm(s.RhythmEx(11), 0);

    tMelodyExSetup& m = s.MelodyEx();
    // A view into the record itself, so the assignments below change s directly.
    auto b = m.Bytes();
    b[0] = 5;  // tones
    b[1] = 2;  // largest interval
    b[2] = 3;  // ambitus
    for (int f : {-1, 0, 1})
        m.Roots().SetKeyFlag(f, true);
    m.Roots().SetPosition(RootPosition::RootOfKey);
    m.Roots().SetLimits(72, 53);
    b[24] = b[25] = b[26] = 1;  // note value flags 23..27: 0, 1, 1, 1, 0
    b[45] = 17;                 // tonic byte
    b[47] = 2;                  // bars
    m.SetOptions(DefaultOptionWords());
    return s;
}

}  // namespace

// Built on the first call, which makes it usable from initialisers in other files, whatever their
// order. The reference stays valid until the program ends; code that wants to edit the default has
// to copy it.
const tExSetupV5& DefaultSetup() {
    static const tExSetupV5 kDefault = MakeDefaultSetup();
    return kDefault;
}

}  // namespace vl
