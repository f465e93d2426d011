// The older setup records that setup and course files still come in: version 4 (670 bytes,
// "Virandole 4.0") and version 2 (386 bytes, "Virandole 2.0"; 388 bytes in some files).
// They are plain byte blocks; the conversions (setup_convert.h) give them meaning.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/short_string.h"

namespace vl {

inline constexpr std::string_view kSetupHeaderV4 = "Virandole 4.0";
inline constexpr std::string_view kSetupHeaderV2 = "Virandole 2.0";

// Byte positions inside a version 4 tone block (exercises 1, 7, 2, 3, 8, 10).
struct tToneExSetupV4 {
    static constexpr size_t kSize = 82;
    static constexpr size_t kItems = 0;  // 60 item flags
    static constexpr size_t kItemCount = 60;
    static constexpr size_t kPlay = 60;         // simultaneous, arpeggio up, arpeggio down
    static constexpr size_t kFlagA = 63;        // exercise 3: common root
    static constexpr size_t kRestriction = 66;  // bit 7 restricted; bits 0..3 options 0..3 forced
    static constexpr size_t kOption6 = 67;
    static constexpr size_t kOption7 = 68;
    static constexpr size_t kFlagB = 69;
    static constexpr size_t kTonic = 70;
    static constexpr size_t kRootCode = 71;
    static constexpr size_t kExtra = 72;  // exercise 10: inversions and root bass; 2: position 3
    static constexpr size_t kUpper = 80;
    static constexpr size_t kLower = 81;
};

// Byte positions inside a version 4 rhythm block (exercises 4, 5, 6).
struct tRhythmExSetupV4 {
    static constexpr size_t kSize = 44;
    static constexpr size_t kSignatures = 0;  // 14 flags
    static constexpr size_t kEntries = 20;    // note entries 1..6
    static constexpr size_t kSpeed = 26;      // 0..250
    static constexpr size_t kBars = 27;
    static constexpr size_t kRests = 28;
    static constexpr size_t kCorrections = 29;
    static constexpr size_t kStrictness = 30;
    static constexpr size_t kTies = 32;
    static constexpr size_t kDotted = 34;
    static constexpr size_t kAutoShowRhythm = 36;
    static constexpr size_t kPlayWithMetronome = 37;
    static constexpr size_t kTriplets = 38;  // bit i (1..4): note entry 6 + i
};

// Byte positions inside the version 4 melody block (exercise 9).
struct tMelodyExSetupV4 {
    static constexpr size_t kSize = 29;
    static constexpr size_t kScale = 3;
    static constexpr size_t kRoots = 4;  // 12 selection flags and the reserved byte
    static constexpr size_t kFlagA = 17;
    static constexpr size_t kTonic = 18;
    static constexpr size_t kOption6 = 19;
    static constexpr size_t kRestriction = 20;
    static constexpr size_t kFlagB = 21;
    static constexpr size_t kOption7 = 22;
    static constexpr size_t kRhythmsOn = 24;
    static constexpr size_t kUpper = 27;
    static constexpr size_t kLower = 28;
};

class tExSetupV4 {
  public:
    static constexpr size_t kSize = 670;
    using Header = ShortString<15>;

    Header HeaderText() const { return Header::Load(b_.data()); }
    void SetHeaderText(std::string_view cp1252) { Header::FromBytes(cp1252).Store(b_.data()); }

    // The block of exercise 1..10 (tone, rhythm or melody block by its number); throws
    // std::out_of_range for 11, 12 and other numbers, which version 4 does not have.
    std::span<uint8_t> Block(int exercise);
    std::span<const uint8_t> Block(int exercise) const;
    static bool HasExercise(int exercise) { return exercise >= 1 && exercise <= 10; }

    std::span<uint8_t, kSize> Bytes() { return b_; }
    std::span<const uint8_t, kSize> Bytes() const { return b_; }
    // From at least kSize bytes (the rest is ignored); throws FormatError when shorter.
    static tExSetupV4 FromBytes(std::span<const uint8_t> bytes);

    friend bool operator==(const tExSetupV4&, const tExSetupV4&) = default;

  private:
    std::array<uint8_t, kSize> b_{};
};

// The version 4 record that conversions start from.
const tExSetupV4& DefaultSetupV4();

class tExSetupV2 {
  public:
    static constexpr size_t kSize = 386;
    static constexpr size_t kLongFileSize = 388;  // one extra byte behind each rhythm block
    static constexpr size_t kToneSize = 50, kRhythmSize = 30, kMelodySize = 29;
    using Header = ShortString<15>;

    Header HeaderText() const { return Header::Load(b_.data()); }
    void SetHeaderText(std::string_view cp1252) { Header::FromBytes(cp1252).Store(b_.data()); }

    // Tone blocks of exercises 1, 7, 2, 3, 8; rhythm blocks of 4, 5, 6; the melody block of 9.
    std::span<uint8_t> Block(int exercise);
    std::span<const uint8_t> Block(int exercise) const;
    static bool HasExercise(int exercise);

    std::span<uint8_t, kSize> Bytes() { return b_; }
    std::span<const uint8_t, kSize> Bytes() const { return b_; }
    // From a whole file of 386 or 388 bytes; throws FormatError for other sizes.
    static tExSetupV2 FromFile(std::span<const uint8_t> file);
    // The 388-byte form (the extra bytes are zero).
    std::array<uint8_t, kLongFileSize> ToLongFile() const;

    friend bool operator==(const tExSetupV2&, const tExSetupV2&) = default;

  private:
    std::array<uint8_t, kSize> b_{};
};

}  // namespace vl
