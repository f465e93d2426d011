/*
 * Reads and writes catalogue entries directly in one fixed byte block. Every typed access goes
 * through an offset function that checks the entry number, and tone access checks the index too;
 * tToneDef and the short-string helpers then convert the bytes. Tone data and the count byte are
 * stored apart, and SetTones keeps them in step.
 */
#include "music/chord_data.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "base/byte_io.h"
#include "base/short_string.h"

namespace vl {
namespace {

void CheckEntry(int entry) {
    if (entry < 1 || entry > kCatalogEntries) {
        throw std::out_of_range("catalogue entry " + std::to_string(entry) + " is outside 1..120");
    }
}

void CheckIndex(int index) {
    // Index 12 would still lie inside the block but in the next entry's first tone, so it has to
    // be refused here.
    if (index < 0 || index >= kTonesPerEntry) {
        throw std::out_of_range("tone index " + std::to_string(index) + " is outside 0..11");
    }
}

}  // namespace

tChordData tChordData::FromBytes(std::span<const uint8_t> bytes) {
    // Only the size is checked; count bytes are taken as they come, which is why Tones limits
    // them.
    if (bytes.size() != kSize) {
        throw FormatError("a chord catalogue has " + std::to_string(kSize) + " bytes, not " +
                          std::to_string(bytes.size()));
    }
    tChordData d;
    std::memcpy(d.bytes_.data(), bytes.data(), kSize);
    return d;
}

size_t tChordData::SectionOffset(CatalogSection section) {
    // The enumerator values are part of the stored layout: Progressions = 4 gives 48,480.
    return static_cast<size_t>(section) * kNamedSectionSize;
}

size_t tChordData::StructureOffset(CatalogSection section, int entry) {
    CheckEntry(entry);
    return SectionOffset(section) + static_cast<size_t>(entry - 1) * kEntryBytes;
}

size_t tChordData::ToneCountOffset(CatalogSection section, int entry) {
    CheckEntry(entry);
    return SectionOffset(section) + kCountsOffset + static_cast<size_t>(entry - 1);
}

size_t tChordData::NameOffset(CatalogSection section, int entry) {
    CheckEntry(entry);
    if (!HasNames(section)) throw std::invalid_argument("progressions have no names");
    // The last scale name starts at 36,360 + 5,880 + 119 x 52 = 48,428 and ends exactly where the
    // progressions begin.
    return SectionOffset(section) + kNamesOffset + static_cast<size_t>(entry - 1) * kNameBytes;
}

tToneDef tChordData::Tone(CatalogSection section, int entry, int index) const {
    CheckIndex(index);
    return tToneDef::Load(
        &bytes_[StructureOffset(section, entry) + 4 * static_cast<size_t>(index)]);
}

// Leaves the count alone, so a tone stored at or beyond it does not show up in Tones.
void tChordData::SetTone(CatalogSection section, int entry, int index, const tToneDef& tone) {
    CheckIndex(index);
    tone.Store(&bytes_[StructureOffset(section, entry) + 4 * static_cast<size_t>(index)]);
}

uint8_t tChordData::ToneCount(CatalogSection section, int entry) const {
    return bytes_[ToneCountOffset(section, entry)];
}

void tChordData::SetToneCount(CatalogSection section, int entry, uint8_t count) {
    bytes_[ToneCountOffset(section, entry)] = count;
}

std::vector<tToneDef> tChordData::Tones(CatalogSection section, int entry) const {
    int n = std::min<int>(ToneCount(section, entry), kTonesPerEntry);
    std::vector<tToneDef> tones;
    tones.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        tones.push_back(Tone(section, entry, i));
    return tones;
}

void tChordData::SetTones(CatalogSection section, int entry, std::span<const tToneDef> tones) {
    size_t n = std::min<size_t>(tones.size(), kTonesPerEntry);
    uint8_t* p = &bytes_[StructureOffset(section, entry)];
    // Clearing the whole entry first removes leftovers of a longer one, which would otherwise be
    // saved and make equal entries compare as different.
    std::memset(p, 0, kEntryBytes);
    for (size_t i = 0; i < n; ++i)
        tones[i].Store(p + 4 * i);
    SetToneCount(section, entry, static_cast<uint8_t>(n));
}

std::string tChordData::Name(CatalogSection section, int entry) const {
    if (!HasNames(section)) {
        // Progressions never reach NameOffset, so the entry number is checked here to throw as in
        // other sections.
        CheckEntry(entry);
        return {};
    }
    return LoadShortStringUtf8<kNameLength>(&bytes_[NameOffset(section, entry)]);
}

void tChordData::SetName(CatalogSection section, int entry, std::string_view utf8) {
    StoreShortStringUtf8<kNameLength>(&bytes_[NameOffset(section, entry)], utf8);
}

void tChordData::ClearEntry(CatalogSection section, int entry) {
    SetTones(section, entry, {});
    // SetName would throw for progressions.
    if (HasNames(section)) SetName(section, entry, {});
}

}  // namespace vl
