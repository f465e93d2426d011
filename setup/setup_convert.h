// Conversions between the setup versions. All of them are pure functions on fixed-size records
// and never fail: whatever an older record holds becomes some valid newer record.
#pragma once

#include <cstdint>

#include "setup/setup_record.h"
#include "setup/setup_versions.h"

namespace vl {

// Version 2 → version 4: the five tone blocks (old item numbering renumbered), the three rhythm
// blocks and the melody block; exercise 10 keeps the default block.
tExSetupV4 ConvertSetupV2ToV4(const tExSetupV2& old);

// Version 4 → version 5: every exercise of version 4 converted onto DefaultSetup(); exercises
// 11 and 12 keep the default.
tExSetupV5 ConvertSetupV4ToV5(const tExSetupV4& old);

// Replaces exercise n's part of `target` by the conversion of that exercise of `old` (course
// files carry version 4 exercise parts). For 11 and 12, which version 4 lacks, the part becomes
// the default one. Throws std::out_of_range for numbers outside 1..12.
void ConvertExerciseV4ToV5(int exercise, const tExSetupV4& old, tExSetupV5& target);

// Two bytes of the version 4 rhythm blocks that came from the program settings.
struct V4RhythmSettings {
    uint8_t autoShowRhythm = 0;
    uint8_t playRhythmWithMetronome = 0;
};

// Version 5 → version 4, for the "older format" choice when saving: exercises 11 and 12 and
// catalogue entries above 60 are dropped.
tExSetupV4 ConvertSetupV5ToV4(const tExSetupV5& setup, const V4RhythmSettings& settings = {});

// The option bytes of a version 4 block.
struct V4OptionBytes {
    uint8_t restriction = 0;  // bit 7 = restricted; bits 0..3 = options 0..3 forced on
    uint8_t option6 = 0;      // option 6 forced on
    uint8_t option7 = 0;      // option 7 forced on
    uint8_t flagA = 0;        // option 8 forced on
    uint8_t flagB = 0;        // the auto-answer mode 2 is imposed
    friend bool operator==(const V4OptionBytes&, const V4OptionBytes&) = default;
};

// The version 5 option words a version 4 block stands for. Byte 3 of both option-value words
// keeps the value of `target`.
tExOptionWords OptionWordsFromV4(const V4OptionBytes& b, const tExOptionWords& target);
V4OptionBytes V4OptionBytesFrom(const tExOptionWords& w);

// The version 5 roots part a version 4 root code stands for, starting from `defaults` (codes
// without a meaning keep its selection and order). Sets flags, reserved byte, order and the
// root-tone byte; position and limits are the caller's.
tRootsSetup RootsFromV4Code(uint8_t code, const tRootsSetup& defaults);
// The version 4 root code of a roots part: 0 for two or more selected flags, else the single
// key (k + 31) or root tone (pitch class + 11).
uint8_t V4RootCode(const tRootsSetup& roots);

}  // namespace vl
