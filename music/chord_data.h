// tChordData: the catalogue of chords, chord inversions, intervals, scales and progressions
// as one fixed 54,360-byte little-endian block. Tutor course files store it raw and the setup
// and user store copy it whole, so its layout is a file format: the class holds exactly those
// bytes and offers typed access to its entries.
//
// Layout: four sections of 12,120 bytes (chords at 0, chord inversions at 12,120, intervals at
// 24,240, scales at 36,360), each
//     0     120 x 48  Structures[1..120]: 12 tone definitions per entry, lowest tone first
//     5760  120 x 1   ToneCounts[1..120]: number of tones, 0 = entry empty
//     5880  120 x 52  Names[1..120]: String[51]
// then the progressions: Structures[1..120] at 48,480 (12 chord words each) and
// ToneCounts[1..120] (number of chords) at 54,240. Progressions have no names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "music/tones.h"

namespace vl {

enum class CatalogSection : int {
    Chords = 0,
    Inversions = 1,
    Intervals = 2,
    Scales = 3,
    Progressions = 4,
};
inline constexpr std::array<CatalogSection, 5> kAllCatalogSections = {
    CatalogSection::Chords, CatalogSection::Inversions, CatalogSection::Intervals,
    CatalogSection::Scales, CatalogSection::Progressions};

inline constexpr int kCatalogEntries = 120;  // entries 1..120 per section
inline constexpr int kTonesPerEntry = 12;    // tones (or chords) per entry
inline constexpr size_t kNameLength = 51;    // String[51]
inline constexpr size_t kEntryBytes = 48;    // 12 tone definitions
inline constexpr size_t kNamedSectionSize = 12120;
inline constexpr size_t kCountsOffset = 5760;  // inside a section
inline constexpr size_t kNamesOffset = 5880;   // inside a named section
inline constexpr size_t kNameBytes = kNameLength + 1;

class tChordData {
  public:
    static constexpr size_t kSize = 54360;
    using Bytes = std::array<uint8_t, kSize>;

    // An all-zero catalogue (every entry empty).
    tChordData() = default;
    // A copy of a stored block; throws FormatError unless it is exactly kSize bytes.
    static tChordData FromBytes(std::span<const uint8_t> bytes);

    // The raw block, for storing and copying whole.
    Bytes& Raw() { return bytes_; }
    const Bytes& Raw() const { return bytes_; }

    // Byte offsets of an entry's parts (entry 1..120); the names of progressions do not exist.
    static size_t SectionOffset(CatalogSection section);
    static size_t StructureOffset(CatalogSection section, int entry);
    static size_t ToneCountOffset(CatalogSection section, int entry);
    static size_t NameOffset(CatalogSection section, int entry);
    static bool HasNames(CatalogSection section) { return section != CatalogSection::Progressions; }

    // Typed access. Entry numbers outside 1..120 and tone indices outside 0..11 throw
    // std::out_of_range.
    tToneDef Tone(CatalogSection section, int entry, int index) const;
    void SetTone(CatalogSection section, int entry, int index, const tToneDef& tone);
    // The stored count byte as it is (a damaged block may hold more than 12).
    uint8_t ToneCount(CatalogSection section, int entry) const;
    void SetToneCount(CatalogSection section, int entry, uint8_t count);
    // The tones of an entry; a count above 12 is taken as 12.
    std::vector<tToneDef> Tones(CatalogSection section, int entry) const;
    // Stores the tones (at most 12), zeroes the unused ones and sets the count.
    void SetTones(CatalogSection section, int entry, std::span<const tToneDef> tones);
    bool IsEmpty(CatalogSection section, int entry) const { return ToneCount(section, entry) == 0; }

    // The name in UTF-8 (stored as Windows-1252, at most 51 characters). Progressions have no
    // names: Name returns an empty text and SetName throws std::invalid_argument.
    std::string Name(CatalogSection section, int entry) const;
    void SetName(CatalogSection section, int entry, std::string_view utf8);

    // Empties an entry: zero tones, zero count, empty name.
    void ClearEntry(CatalogSection section, int entry);

    friend bool operator==(const tChordData&, const tChordData&) = default;

  private:
    Bytes bytes_{};
};

}  // namespace vl
