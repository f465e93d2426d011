/*
 * Finds the parts of a version 4 catalogue by arithmetic on a fixed-size byte image, reads and
 * edits them in place, and copies them into the current catalogue. The accessors go through the
 * offset functions, which check the entry number first, so a bad number throws before the image is
 * touched. The conversion uses the offset functions of both versions side by side, because the
 * same entry lies at different places in each.
 */
#include "setup/catalog_v4.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "base/short_string.h"

namespace vl {

namespace {

// The numeric value of the section is its index in the image, so the enumerators have to keep the
// stored order: value 2 starts at 12000. Progressions have their own constant.
size_t SectionStart(CatalogSection section) {
    return section == CatalogSection::Progressions
               ? tChordDataV4::kProgressionsOffset
               : static_cast<size_t>(section) * tChordDataV4::kSectionSize;
}

// Entries count from 1. Entry 0 must be refused here, since `entry - 1` would turn into a huge
// offset when cast to size_t.
void CheckEntry(int entry) {
    if (entry < 1 || entry > tChordDataV4::kEntries)
        throw std::out_of_range("a version 4 catalogue has no entry " + std::to_string(entry));
}

}  // namespace

size_t tChordDataV4::StructureOffset(CatalogSection section, int entry) {
    CheckEntry(entry);
    return SectionStart(section) + static_cast<size_t>(entry - 1) * kEntryBytes;
}

size_t tChordDataV4::ToneCountOffset(CatalogSection section, int entry) {
    CheckEntry(entry);
    // One byte per entry: in the section at 0, entry 60 has its count at 2880 + 59 = 2939, just
    // before the names.
    return SectionStart(section) + kCountsOffset + static_cast<size_t>(entry - 1);
}

size_t tChordDataV4::NameOffset(CatalogSection section, int entry) {
    CheckEntry(entry);
    // The progressions start at 24000 and end after their counts at 26940, the size of the image,
    // so a name offset would point past the buffer.
    if (section == CatalogSection::Progressions)
        throw std::out_of_range("progressions have no names");
    // A slot is a length byte plus 50 characters. In the section at 0, entry 2 has its name at
    // 2940 + 51 = 2991.
    return SectionStart(section) + kNamesOffset +
           static_cast<size_t>(entry - 1) * (kNameLength + 1);
}

std::span<const uint8_t, kEntryBytes> tChordDataV4::Structure(CatalogSection section,
                                                              int entry) const {
    return std::span<const uint8_t, kEntryBytes>(&b_[StructureOffset(section, entry)], kEntryBytes);
}

uint8_t tChordDataV4::ToneCount(CatalogSection section, int entry) const {
    return b_[ToneCountOffset(section, entry)];
}

std::string tChordDataV4::Name(CatalogSection section, int entry) const {
    return ShortString<kNameLength>::Load(&b_[NameOffset(section, entry)]).ToUtf8();
}

void tChordDataV4::SetTones(CatalogSection section, int entry, std::span<const tToneDef> tones) {
    const size_t at = StructureOffset(section, entry);
    const size_t n = std::min<size_t>(tones.size(), kTonesPerEntry);
    // Clears the whole slot first, so a shorter list leaves no tones of the former entry behind
    // it.
    std::memset(&b_[at], 0, kEntryBytes);
    for (size_t i = 0; i < n; ++i)
        tones[i].Store(&b_[at + 4 * i]);
    b_[ToneCountOffset(section, entry)] = static_cast<uint8_t>(n);
}

void tChordDataV4::SetName(CatalogSection section, int entry, std::string_view utf8) {
    ShortString<kNameLength>::FromUtf8(utf8).Store(&b_[NameOffset(section, entry)]);
}

tChordDataV4 tChordDataV4::FromBytes(std::span<const uint8_t> bytes) {
    // The copy below reads exactly kSize bytes, so the length must match. The contents are not
    // checked.
    if (bytes.size() != kSize)
        throw FormatError("a version 4 catalogue has " + std::to_string(kSize) + " bytes, not " +
                          std::to_string(bytes.size()));
    tChordDataV4 c;
    std::memcpy(c.b_.data(), bytes.data(), kSize);
    return c;
}

void ConvertCatalogV4ToV5(const tChordDataV4& old, tChordData& target) {
    auto& raw = target.Raw();
    const auto& from = old.Bytes();
    for (CatalogSection section : kAllCatalogSections) {
        const bool named = tChordData::HasNames(section);
        for (int entry = 1; entry <= tChordDataV4::kEntries; ++entry) {
            std::memcpy(&raw[tChordData::StructureOffset(section, entry)],
                        &from[tChordDataV4::StructureOffset(section, entry)], kEntryBytes);
            raw[tChordData::ToneCountOffset(section, entry)] =
                from[tChordDataV4::ToneCountOffset(section, entry)];
            if (named) {
                const auto name = ShortString<tChordDataV4::kNameLength>::Load(
                    &from[tChordDataV4::NameOffset(section, entry)]);
                // The name is loaded and stored again because a slot's size depends on its
                // declared length. Its bytes move over without a detour through UTF-8.
                ShortString<kNameLength>::FromBytes(name.bytes())
                    .Store(&raw[tChordData::NameOffset(section, entry)]);
            }
        }
        // The target may already hold a filled catalogue, so entries that version 4 did not have
        // must not keep their old count and name.
        for (int entry = tChordDataV4::kEntries + 1; entry <= kCatalogEntries; ++entry) {
            raw[tChordData::ToneCountOffset(section, entry)] = 0;
            if (named)
                ShortString<kNameLength>().Store(&raw[tChordData::NameOffset(section, entry)]);
        }
    }
}

}  // namespace vl
