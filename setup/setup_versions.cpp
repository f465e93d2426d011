/*
 * Cuts the two older setup records into per-exercise blocks, builds the version 4 defaults and
 * copies whole records from and to file bytes. One table per version gives each exercise's
 * position; both Block overloads look the number up there and return a view of the record's own
 * bytes, so writing through it changes the record, and the view must not outlive it. Loading goes
 * by length alone: the header text is not compared here.
 */
#include "setup/setup_versions.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace vl {

namespace {

// Offsets count from the start of the record, so they include the 16 header bytes.
struct Place {
    int exercise;
    size_t offset;
    size_t size;
};

// Blocks are listed in stored order, not by exercise number, and adjoin: 16 + 5 * 82 = 426 starts
// exercise 4. Exercise 10 ends at 587 + 82 = 669, so the last of the 670 bytes lies in no block.
constexpr std::array<Place, 10> kV4Places = {{
    {1, 16, tToneExSetupV4::kSize},
    {7, 98, tToneExSetupV4::kSize},
    {2, 180, tToneExSetupV4::kSize},
    {3, 262, tToneExSetupV4::kSize},
    {8, 344, tToneExSetupV4::kSize},
    {4, 426, tRhythmExSetupV4::kSize},
    {5, 470, tRhythmExSetupV4::kSize},
    {6, 514, tRhythmExSetupV4::kSize},
    {9, 558, tMelodyExSetupV4::kSize},
    {10, 587, tToneExSetupV4::kSize},
}};

constexpr std::array<Place, 9> kV2Places = {{
    {1, 16, tExSetupV2::kToneSize},
    {7, 66, tExSetupV2::kToneSize},
    {2, 116, tExSetupV2::kToneSize},
    {3, 166, tExSetupV2::kToneSize},
    {8, 216, tExSetupV2::kToneSize},
    {4, 266, tExSetupV2::kRhythmSize},
    {5, 296, tExSetupV2::kRhythmSize},
    {6, 326, tExSetupV2::kRhythmSize},
    {9, 356, tExSetupV2::kMelodySize},
}};

template <size_t N>
const Place& Find(const std::array<Place, N>& places, int exercise, const char* version) {
    for (const auto& p : places)
        if (p.exercise == exercise) return p;
    // Throwing here keeps Block from forming a span for an exercise the version does not have.
    throw std::out_of_range(std::string("a ") + version + " setup has no exercise " +
                            std::to_string(exercise));
}

tExSetupV4 MakeDefaultSetupV4() {
    tExSetupV4 s;
    s.SetHeaderText(kSetupHeaderV4);
    auto tone = [&](int ex, std::initializer_list<int> items, bool flagA, bool option6,
                    uint8_t tonic) {
        auto b = s.Block(ex);
        // Items count from 1 and must stay within 1..60: item 61 would land on the first play
        // byte.
        for (int i : items)
            b[i - 1] = 1;
        // The play bytes start at 60, so these are arpeggio up and down; simultaneous stays 0.
        b[61] = b[62] = 1;
        if (flagA) b[tToneExSetupV4::kFlagA] = 1;
        // The value 2 is bit 1 alone: option 1 is forced while bit 7, restricted, stays clear.
        b[tToneExSetupV4::kRestriction] = 2;
        if (option6) b[tToneExSetupV4::kOption6] = 1;
        b[tToneExSetupV4::kTonic] = tonic;
        b[tToneExSetupV4::kUpper] = 72;
        b[tToneExSetupV4::kLower] = 53;
    };
    tone(1, {1, 2}, true, true, 16);
    tone(7, {1, 2, 3, 4, 5, 6}, true, true, 16);
    tone(2, {1, 5, 8, 13}, true, true, 16);
    tone(3, {1, 5, 8, 13}, true, true, 16);
    tone(8, {1, 6}, false, true, 16);
    tone(10, {1, 2}, false, false, 0);

    auto rhythm = [&](int ex, uint8_t corrections, uint8_t byte35, uint8_t byte36) {
        auto b = s.Block(ex);
        b[3] = 1;           // 4/4
        b[21] = b[22] = 1;  // half and quarter
        b[tRhythmExSetupV4::kSpeed] = 90;
        b[tRhythmExSetupV4::kBars] = 1;
        b[tRhythmExSetupV4::kCorrections] = corrections;
        b[tRhythmExSetupV4::kStrictness] = 1;
        b[35] = byte35;
        b[tRhythmExSetupV4::kAutoShowRhythm] = byte36;
    };
    rhythm(4, 1, 208, 1);
    rhythm(5, 2, 208, 0);
    rhythm(6, 2, 0, 0);

    auto m = s.Block(9);
    m[0] = 5;
    m[1] = 2;
    m[2] = 3;
    // Root flags start at 4 and flag i stands for fifths i - 6, so C, at 0 fifths, is byte 4 + 6 =
    // 10.
    m[10] = 1;  // roots flag of C
    m[tMelodyExSetupV4::kFlagA] = 1;
    m[tMelodyExSetupV4::kTonic] = 17;
    // 130 is 128 + 2, so bit 7 is set here besides the bit 1 that the tone blocks set.
    m[tMelodyExSetupV4::kRestriction] = 130;
    m[tMelodyExSetupV4::kUpper] = 72;
    m[tMelodyExSetupV4::kLower] = 60;
    return s;
}

}  // namespace

std::span<uint8_t> tExSetupV4::Block(int exercise) {
    const auto& p = Find(kV4Places, exercise, "version 4");
    return std::span<uint8_t>(b_).subspan(p.offset, p.size);
}

std::span<const uint8_t> tExSetupV4::Block(int exercise) const {
    const auto& p = Find(kV4Places, exercise, "version 4");
    return std::span<const uint8_t>(b_).subspan(p.offset, p.size);
}

tExSetupV4 tExSetupV4::FromBytes(std::span<const uint8_t> bytes) {
    // Must come before the copy, which reads kSize bytes whatever the span's length.
    if (bytes.size() < kSize)
        throw FormatError("a version 4 setup has " + std::to_string(kSize) + " bytes, not " +
                          std::to_string(bytes.size()));
    tExSetupV4 r;
    std::memcpy(r.b_.data(), bytes.data(), kSize);
    return r;
}

const tExSetupV4& DefaultSetupV4() {
    // Built on the first call and shared afterwards, so a caller that wants to alter it needs its
    // own copy.
    static const tExSetupV4 kDefault = MakeDefaultSetupV4();
    return kDefault;
}

bool tExSetupV2::HasExercise(int exercise) {
    // Searches the table Block uses, so the two agree on which numbers exist.
    return std::any_of(kV2Places.begin(), kV2Places.end(),
                       [&](const Place& p) { return p.exercise == exercise; });
}

std::span<uint8_t> tExSetupV2::Block(int exercise) {
    const auto& p = Find(kV2Places, exercise, "version 2");
    return std::span<uint8_t>(b_).subspan(p.offset, p.size);
}

std::span<const uint8_t> tExSetupV2::Block(int exercise) const {
    const auto& p = Find(kV2Places, exercise, "version 2");
    return std::span<const uint8_t>(b_).subspan(p.offset, p.size);
}

tExSetupV2 tExSetupV2::FromFile(std::span<const uint8_t> file) {
    tExSetupV2 r;
    if (file.size() == kSize) {
        std::memcpy(r.b_.data(), file.data(), kSize);
    } else if (file.size() == kLongFileSize) {
        // Header and tone blocks, then each rhythm block with a byte behind it that is skipped,
        // then the melody block; the record's last byte stays zero.
        size_t in = 0, out = 0;
        auto copy = [&](size_t n) {
            std::memcpy(r.b_.data() + out, file.data() + in, n);
            in += n;
            out += n;
        };
        copy(16 + 5 * kToneSize);
        for (int i = 0; i < 3; ++i) {
            copy(kRhythmSize);
            // Only the file position moves: after three rounds in is 359 and out is 356.
            ++in;
        }
        copy(kMelodySize);
    } else {
        throw FormatError("a version 2 setup file has 386 or 388 bytes, not " +
                          std::to_string(file.size()));
    }
    return r;
}

// Mirrors the long branch of FromFile. The copies end at record byte 384, so byte 385 is not
// carried and reads back as 0.
std::array<uint8_t, tExSetupV2::kLongFileSize> tExSetupV2::ToLongFile() const {
    std::array<uint8_t, kLongFileSize> f{};
    size_t in = 0, out = 0;
    auto copy = [&](size_t n) {
        std::memcpy(f.data() + out, b_.data() + in, n);
        in += n;
        out += n;
    };
    copy(16 + 5 * kToneSize);
    for (int i = 0; i < 3; ++i) {
        copy(kRhythmSize);
        // Leaves the zero from f{} in place, at file offsets 296, 327 and 358.
        ++out;
    }
    copy(kMelodySize);
    return f;
}

}  // namespace vl
