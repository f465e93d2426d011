// The version 4 catalogue (tChordDataV4) that version 4 course files carry, and its conversion
// into the current catalogue. Version 4 had 60 entries per section and names of 50 characters;
// entries 1..60 mean the same in both versions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "music/chord_data.h"

namespace vl {

class tChordDataV4 {
  public:
    static constexpr size_t kSize = 26940;
    static constexpr int kEntries = 60;
    static constexpr size_t kSectionSize = 6000;   // chords, inversions, intervals, scales
    static constexpr size_t kCountsOffset = 2880;  // inside a section
    static constexpr size_t kNamesOffset = 2940;   // inside a named section
    static constexpr size_t kNameLength = 50;      // String[50]
    static constexpr size_t kProgressionsOffset = 24000;

    // Byte offsets of entry 1..60's parts; throws std::out_of_range for other entries and for
    // the name of a progression.
    static size_t StructureOffset(CatalogSection section, int entry);
    static size_t ToneCountOffset(CatalogSection section, int entry);
    static size_t NameOffset(CatalogSection section, int entry);

    std::span<const uint8_t, kEntryBytes> Structure(CatalogSection section, int entry) const;
    uint8_t ToneCount(CatalogSection section, int entry) const;
    std::string Name(CatalogSection section, int entry) const;  // UTF-8
    void SetTones(CatalogSection section, int entry, std::span<const tToneDef> tones);
    void SetName(CatalogSection section, int entry, std::string_view utf8);

    std::span<uint8_t, kSize> Bytes() { return b_; }
    std::span<const uint8_t, kSize> Bytes() const { return b_; }
    // From exactly kSize bytes; throws FormatError otherwise.
    static tChordDataV4 FromBytes(std::span<const uint8_t> bytes);

  private:
    std::array<uint8_t, kSize> b_{};
};

// Copies entries 1..60 of every section (structure, tone count, name) into `target` and empties
// its entries 61..120 (count 0, empty name; their structures stay as they were).
void ConvertCatalogV4ToV5(const tChordDataV4& old, tChordData& target);

}  // namespace vl
