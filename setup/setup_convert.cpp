/*
 * Converts exercise setups from version 2 to 4 and between versions 4 and 5, one exercise block at
 * a time. Each whole-setup conversion starts from the defaults of the target version and hands the
 * blocks to a tone, rhythm or melody converter, so bytes without a counterpart keep their default.
 * The option bytes of version 4 and the option words of version 5 are translated by one pair of
 * functions that tone and melody exercises share. Most positions are plain byte numbers, so a
 * change on the way up usually needs its mirror on the way down.
 */
#include "setup/setup_convert.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "setup/note_values.h"

namespace vl {

namespace {

using ToneV4 = tToneExSetupV4;
using RhythmV4 = tRhythmExSetupV4;
using MelodyV4 = tMelodyExSetupV4;

// Offsets are not checked against the spans, and the two ranges must not overlap because memcpy is
// used.
void Copy(std::span<uint8_t> to, size_t at, std::span<const uint8_t> from, size_t from_at,
          size_t n) {
    std::memcpy(to.data() + at, from.data() + from_at, n);
}
void Zero(std::span<uint8_t> to, size_t at, size_t n) {
    std::memset(to.data() + at, 0, n);
}

uint8_t Saturate(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// ---- version 2 → version 4 ----

// Built-in version 2 chords 1..14 and chord inversions 1..14 in version 4 numbers.
constexpr std::array<int, 14> kV2Chords = {1, 2, 3, 4, 6, 7, 16, 9, 15, 8, 13, 11, 17, 10};
constexpr std::array<int, 14> kV2Inversions = {1, 2, 3, 4, 5, 6, 14, 15, 16, 17, 18, 19, 20, 21};

// The version 4 number of item i (1..28) of a version 2 tone block.
int V4ItemOfV2(int exercise, int i) {
    // The results stay within 1..48, so they fit the 60 items of version 4. Numbers that no old
    // item maps to are left unselected by the caller's clearing.
    switch (exercise) {
        case 1:
            return i <= 14 ? kV2Chords[i - 1] : i + 13;  // 15..28 → 28..41
        case 7:
            return i <= 14 ? kV2Inversions[i - 1] : i + 12;  // 15..28 → 27..40
        case 8:
            return i <= 11 ? i : i + 20;  // 12..28 → 32..48
        default:
            return i;  // intervals keep their numbers
    }
}

// Version 2 kept other codes in the low seven bits of the restriction byte; 1..3 meant none.
uint8_t V2Restriction(uint8_t v) {
    // The low bits never reach the result: 0x85 becomes 0x80, while 0x83 and 0x05 become 0.
    const int low = v & 0x7F;
    return low >= 1 && low <= 3 ? 0 : static_cast<uint8_t>(v & 0x80);
}

void ToneV2ToV4(int exercise, std::span<const uint8_t> v2, std::span<uint8_t> b) {
    // The mapping leaves gaps, so the default selection has to be cleared first or it would mix
    // with the user's items.
    Zero(b, 0, ToneV4::kItemCount);
    for (int i = 1; i <= 28; ++i)
        b[V4ItemOfV2(exercise, i) - 1] = v2[i - 1];
    Copy(b, 60, v2, 28, 20);
    b[ToneV4::kRestriction] = V2Restriction(v2[34]);
    b[ToneV4::kTonic] = 16;  // base tones, tonic not played
    b[ToneV4::kUpper] = v2[48];
    b[ToneV4::kLower] = v2[49];
}

void RhythmV2ToV4(std::span<const uint8_t> v2, std::span<uint8_t> b) {
    Copy(b, 0, v2, 0, 6);  // time signatures 1..6
    Zero(b, 6, 14);
    Copy(b, 20, v2, 6, 6);   // note entries 1..6
    Copy(b, 26, v2, 12, 4);  // speed, bars, rests, corrections
    Copy(b, 30, v2, 16, 2);  // strictness, byte 31
    b[RhythmV4::kTies] = v2[18];
    b[RhythmV4::kDotted] = v2[20];
    Copy(b, 35, v2, 21, 9);
    // RhythmV4ToV5 reads one bit per note value from this byte, so 255 switches on all of them.
    if (v2[19] != 0) b[RhythmV4::kTriplets] = 255;  // version 2 had all triplets or none
}

void MelodyV2ToV4(std::span<const uint8_t> v2, std::span<uint8_t> b) {
    Copy(b, 0, v2, 0, MelodyV4::kSize);
    // Adding 16 puts kind 1 into the high four bits and keeps the old value below it: 2 becomes
    // 0x12.
    b[MelodyV4::kTonic] = Saturate(v2[18] + 16);  // version 2 had base tones only
    b[MelodyV4::kRestriction] = V2Restriction(v2[20]);
}

// ---- version 4 → version 5 ----

void ToneV4ToV5(int exercise, std::span<const uint8_t> b, tToneExSetup& r) {
    // Expects r to hold the defaults already, because its options and roots are the base that the
    // version 4 values are laid over.
    auto rb = r.Bytes();
    Copy(rb, 0, b, 0, ToneV4::kItemCount);
    Zero(rb, 60, 60);
    Copy(rb, 120, b, ToneV4::kPlay, 3);
    uint8_t flagA = 0;
    // Exercise 3 uses this byte for another purpose, so it must not reach the option words; there
    // flagA stays 0.
    if (exercise == 3) {
        rb[142] = b[ToneV4::kFlagA];  // common root
    } else {
        rb[142] = 0;
        flagA = b[ToneV4::kFlagA];
    }
    r.SetOptions(OptionWordsFromV4({b[ToneV4::kRestriction], b[ToneV4::kOption6],
                                    b[ToneV4::kOption7], flagA, b[ToneV4::kFlagB]},
                                   r.Options()));
    rb[143] = b[ToneV4::kTonic];

    // The roots are built in a local copy and stored back once the position and both limits are
    // set.
    tRootsSetup roots = RootsFromV4Code(b[ToneV4::kRootCode], r.Roots());
    roots.SetPosition(exercise == 2 && b[ToneV4::kExtra] != 0 ? RootPosition::DiatonicInterval
                                                              : RootPosition::RootOfKey);
    roots.Bytes()[16] = b[ToneV4::kUpper];
    roots.Bytes()[17] = b[ToneV4::kLower];
    r.Roots() = roots;
    rb[123] = 16;  // advanced roots: version 4 always had its own roots part

    // One version 4 byte holds two fields: 0x12 gives 2 in byte 145 and 1 in byte 146. ToneV5ToV4
    // packs them again for exercise 10.
    rb[145] = b[ToneV4::kExtra] & 0x0F;
    rb[146] = (b[ToneV4::kExtra] >> 4) != 0 ? 1 : 0;
    rb[147] = 0;
}

void RhythmV4ToV5(std::span<const uint8_t> b, tRhythmExSetup& r) {
    auto rb = r.Bytes();
    Copy(rb, 0, b, 0, 26);
    rb[54] = b[RhythmV4::kBars];
    rb[55] = b[RhythmV4::kRests];
    rb[58] = b[RhythmV4::kCorrections];
    rb[59] = b[RhythmV4::kStrictness];
    rb[56] = b[RhythmV4::kTies];
    if (b[RhythmV4::kDotted] != 0) {
        // Reads the plain flags copied into bytes 20..24 above, so it must follow that copy.
        Copy(rb, 32, rb, 20, 5);  // the dotted forms of the allowed plain values
        rb[37] = 0;
    } else {
        Zero(rb, 32, 5);
    }
    Zero(rb, 38, 8);
    rb[64] = 0;
    for (int i = 0; i <= 5; ++i)
        rb[26 + i] = (b[RhythmV4::kTriplets] >> i) & 1;
    r.SetSpeed(b[RhythmV4::kSpeed]);

    // Runs last because it needs the final time signatures and note flags. The dotted forms were
    // derived from one switch, so some may not fit the bars: with quarters in 4/4 the dotted
    // quarter is dropped again.
    NoteEntrySet entries = r.NoteEntries();
    FitNoteValues(entries, r.TimeSignatures(), FitMode::DropDotted);
    r.SetNoteEntries(entries);
}

void MelodyV4ToV5(std::span<const uint8_t> b, tMelodyExSetup& r) {
    auto rb = r.Bytes();
    Copy(rb, 0, b, 0, 3);
    const uint8_t scale = b[MelodyV4::kScale];
    // 11 becomes 50 and 12 becomes 51, while values up to 10 keep their number; MelodyV5ToV4
    // subtracts the same 39.
    rb[3] = scale <= 10 ? scale : Saturate(scale + 39);  // progression choices moved to 50..
    rb[4] = 16;
    Copy(rb, 5, b, MelodyV4::kRoots, 13);
    Zero(rb, 18, 3);  // random order, keys, any tone
    rb[21] = b[MelodyV4::kUpper];
    rb[22] = b[MelodyV4::kLower];
    rb[45] = b[MelodyV4::kTonic];
    rb[46] = b[MelodyV4::kRhythmsOn];
    rb[23] = rb[24] = rb[25] = 1;
    rb[26] = rb[27] = rb[28] = 0;
    rb[48] = 0;
    rb[47] = static_cast<uint8_t>(b[0] / 4 + 1);
    r.SetOptions(
        OptionWordsFromV4({b[MelodyV4::kRestriction], b[MelodyV4::kOption6], b[MelodyV4::kOption7],
                           b[MelodyV4::kFlagA], b[MelodyV4::kFlagB]},
                          r.Options()));
}

// ---- version 5 → version 4 ----

// Version 4 knew the tonic kinds 1 and 2 only; later kinds become base tones.
uint8_t TonicToV4(uint8_t v) {
    // The kind sits in the high four bits and the low four are kept, so 0x35 becomes 0x15 while
    // 0x25 passes unchanged.
    return (v >> 4) >= 3 ? static_cast<uint8_t>((v & 0x0F) | 0x10) : v;
}

void ToneV5ToV4(int exercise, const tToneExSetup& r, std::span<uint8_t> b) {
    auto rb = r.Bytes();
    const V4OptionBytes ob = V4OptionBytesFrom(r.Options());
    b[ToneV4::kFlagA] = exercise == 3 ? rb[142] : ob.flagA;
    b[ToneV4::kRestriction] = ob.restriction;
    b[ToneV4::kOption6] = ob.option6;
    b[ToneV4::kOption7] = ob.option7;
    b[ToneV4::kFlagB] = ob.flagB;
    Copy(b, 0, rb, 0, ToneV4::kItemCount);  // entries above 60 do not exist in version 4
    Copy(b, ToneV4::kPlay, rb, 120, 3);
    b[ToneV4::kTonic] = TonicToV4(rb[143]);
    b[ToneV4::kExtra] = 0;
    // The inverse of the split in ToneV4ToV5: 2 and a set flag give 2 + 16 = 18. Values above 2
    // are written as 0.
    if (exercise == 10)
        b[ToneV4::kExtra] = static_cast<uint8_t>((rb[145] > 2 ? 0 : rb[145]) + (rb[146] ? 16 : 0));

    // A single root keeps a code of its own. Two or more give code 0, which RootsFromV4Code reads
    // as all keys in random order.
    b[ToneV4::kRootCode] = V4RootCode(r.Roots());
    if (r.AdvancedRoots()) {
        b[ToneV4::kUpper] = r.Roots().Bytes()[16];
        b[ToneV4::kLower] = r.Roots().Bytes()[17];
        if (exercise == 2) b[ToneV4::kExtra] = r.Roots().Bytes()[15] == 3 ? 1 : 0;
    } else {
        // Without advanced roots the limits follow from the tone range, so they are worked out
        // here and written as plain numbers.
        const tRootsSetup builtIn = RandomModeRoots(r.ToneRange());
        b[ToneV4::kUpper] = static_cast<uint8_t>(builtIn.UpperLimit());
        b[ToneV4::kLower] = static_cast<uint8_t>(builtIn.LowerLimit());
    }
}

void RhythmV5ToV4(const tRhythmExSetup& r, const V4RhythmSettings& settings, std::span<uint8_t> b) {
    auto rb = r.Bytes();
    Copy(b, 0, rb, 0, 26);
    b[RhythmV4::kSpeed] = static_cast<uint8_t>(std::min<int>(r.StoredSpeed(), 250));
    b[RhythmV4::kBars] = rb[54];
    b[RhythmV4::kRests] = rb[55];
    b[RhythmV4::kCorrections] = rb[58];
    b[RhythmV4::kStrictness] = rb[59];
    b[RhythmV4::kTies] = rb[56];
    // Five flags shrink to one switch, set when at least one dotted value is on.
    b[RhythmV4::kDotted] =
        std::any_of(rb.begin() + 32, rb.begin() + 37, [](uint8_t v) { return v; });
    // These two values come from the caller's settings, not from the exercise setup.
    b[RhythmV4::kAutoShowRhythm] = settings.autoShowRhythm;
    b[RhythmV4::kPlayWithMetronome] = settings.playRhythmWithMetronome;
    uint8_t triplets = 0;
    // Bits 1..4 are the half to the sixteenth, the values that have a triplet among the note
    // entries. Flags in bytes 27 and 29 give 2 + 8 = 10.
    for (int i = 1; i <= 4; ++i)
        if (rb[26 + i]) triplets |= static_cast<uint8_t>(1u << i);
    b[RhythmV4::kTriplets] = triplets;
}

void MelodyV5ToV4(const tMelodyExSetup& r, std::span<uint8_t> b) {
    auto rb = r.Bytes();
    Copy(b, 0, rb, 0, 3);
    const uint8_t scale = rb[3];
    // Undoes the shift of MelodyV4ToV5, so 50 becomes 11 again. Choices 11..49 have no version 4
    // number and become 0.
    b[MelodyV4::kScale] = scale >= 50 ? static_cast<uint8_t>(scale - 39) : scale >= 11 ? 0 : scale;
    // Bit 0x10 marks a setup with its own roots, as MelodyV4ToV5 sets it. Otherwise the low four
    // bits select a built-in set, whose roots and limits are written out.
    if (rb[4] & 0x10) {
        Copy(b, MelodyV4::kRoots, rb, 5, 13);
        b[MelodyV4::kUpper] = rb[21];
        b[MelodyV4::kLower] = rb[22];
    } else {
        const tRootsSetup builtIn = RandomModeRoots(rb[4] & 0x0F);
        Copy(b, MelodyV4::kRoots, builtIn.Bytes(), 0, 13);
        b[MelodyV4::kUpper] = static_cast<uint8_t>(builtIn.UpperLimit());
        b[MelodyV4::kLower] = static_cast<uint8_t>(builtIn.LowerLimit());
    }
    b[MelodyV4::kTonic] = TonicToV4(rb[45]);
    b[MelodyV4::kRhythmsOn] = rb[46];
    const V4OptionBytes ob = V4OptionBytesFrom(r.Options());
    b[MelodyV4::kFlagA] = ob.flagA;
    b[MelodyV4::kOption6] = ob.option6;
    b[MelodyV4::kRestriction] = ob.restriction;
    b[MelodyV4::kFlagB] = ob.flagB;
    b[MelodyV4::kOption7] = ob.option7;
}

}  // namespace

// Where an allowed bit is clear, the forced bit fixes the option. A restriction of 0x85 gives
// allowed 0x30 and forced 0x35, from which V4OptionBytesFrom gets 0x85 back; without bit 7 the low
// six options are all allowed.
tExOptionWords OptionWordsFromV4(const V4OptionBytes& b, const tExOptionWords& target) {
    uint32_t allowed, forced;
    if (b.restriction & 0x80) {
        allowed = 0x30;
        forced = 0x30 | (b.restriction & 0x0Fu);
    } else {
        allowed = forced = 0x3F;
    }
    // Bits 6, 7 and 8 are left out, so option6, option7 and flagA are settled by their forced bits
    // below. Bit 23 is included, which is why flagB must clear it after this line.
    allowed |= 0x07E03E00u;
    if (b.option6) forced |= 0x40;
    if (b.option7) forced |= 0x80;
    uint32_t v2 = target.OptionValues2;
    if (b.flagB) {
        v2 = tExOptionWords::WithByte(v2, 2, 2);
        allowed &= ~0x00800000u;
    } else {
        v2 = tExOptionWords::WithByte(v2, 2, 0);
    }
    if (b.flagA) forced |= 0x100;
    uint32_t v1 = target.OptionValues1;
    v1 = tExOptionWords::WithByte(v1, 0, 3);
    v1 = tExOptionWords::WithByte(v1, 1, 3);
    v1 = tExOptionWords::WithByte(v1, 2, 0);
    v2 = tExOptionWords::WithByte(v2, 0, 10);
    v2 = tExOptionWords::WithByte(v2, 1, 0);
    return {allowed, forced, v1, v2};
}

V4OptionBytes V4OptionBytesFrom(const tExOptionWords& w) {
    const uint32_t a = w.AllowedOptions, f = w.ForcedOptions;
    V4OptionBytes b;
    // An option counts if it is allowed or forced. Allowed 0x31 with forced 0x34 gives 0x80 | 0x05
    // = 0x85; with all four low bits allowed there is no restriction.
    if ((a & 0x0F) != 0x0F) b.restriction = static_cast<uint8_t>(0x80 | ((a | f) & 0x0F));
    b.option6 = (a & 0x40) ? 1 : (f >> 6) & 1;
    b.option7 = (a & 0x80) ? 1 : (f >> 7) & 1;
    // Counts as set when bit 23 is not allowed and byte 2 holds 2, the pair that OptionWordsFromV4
    // writes.
    b.flagB = (a & 0x00800000u) ? 0 : tExOptionWords::ByteOf(w.OptionValues2, 2) == 2;
    b.flagA = (a & 0x100) ? 1 : (f >> 8) & 1;
    return b;
}

tExSetupV4 ConvertSetupV2ToV4(const tExSetupV2& old) {
    // Exercise 10 appears in none of the loops below and so keeps its version 4 default.
    tExSetupV4 r = DefaultSetupV4();
    for (int ex : {1, 7, 2, 3, 8})
        ToneV2ToV4(ex, old.Block(ex), r.Block(ex));
    for (int ex : {4, 5, 6})
        RhythmV2ToV4(old.Block(ex), r.Block(ex));
    MelodyV2ToV4(old.Block(9), r.Block(9));
    return r;
}

// Replaces one exercise of the target and leaves the others alone. The defaults go in first, since
// the converters build on them; an exercise that version 4 lacks ends there.
void ConvertExerciseV4ToV5(int exercise, const tExSetupV4& old, tExSetupV5& target) {
    auto part = target.ExercisePart(exercise);  // throws for numbers outside 1..12
    auto def = DefaultSetup().ExercisePart(exercise);
    std::copy(def.begin(), def.end(), part.begin());
    if (!tExSetupV4::HasExercise(exercise)) return;
    switch (RecordKindOf(exercise)) {
        case ExerciseRecordKind::Tone:
            ToneV4ToV5(exercise, old.Block(exercise), target.ToneEx(exercise));
            break;
        case ExerciseRecordKind::Rhythm:
            RhythmV4ToV5(old.Block(exercise), target.RhythmEx(exercise));
            break;
        case ExerciseRecordKind::Melody:
            MelodyV4ToV5(old.Block(exercise), target.MelodyEx());
            break;
    }
}

tExSetupV5 ConvertSetupV4ToV5(const tExSetupV4& old) {
    // Exercises 11 and 12 lie outside the loop and keep these defaults.
    tExSetupV5 r = DefaultSetup();
    for (int ex = 1; ex <= 10; ++ex)
        ConvertExerciseV4ToV5(ex, old, r);
    return r;
}

tExSetupV4 ConvertSetupV5ToV4(const tExSetupV5& setup, const V4RhythmSettings& settings) {
    tExSetupV4 r = DefaultSetupV4();
    for (int ex : {1, 7, 2, 3, 8, 10})
        ToneV5ToV4(ex, setup.ToneEx(ex), r.Block(ex));
    for (int ex : {4, 5, 6})
        RhythmV5ToV4(setup.RhythmEx(ex), settings, r.Block(ex));
    MelodyV5ToV4(setup.MelodyEx(), r.Block(9));
    return r;
}

}  // namespace vl
