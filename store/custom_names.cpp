// Chord.da5: the user's own chords, inversions, scales and progressions (and intervals, read
// only), written into and taken from the user entries of a catalogue.
#include <algorithm>

#include "base/files.h"
#include "base/messages.h"
#include "store/data_file.h"
#include "store/store_texts.h"
#include "store/user_store.h"

namespace vl {
namespace {

constexpr size_t kRecord = TFileCustomNameV5::kSize;

// An exercise without user slots has the range 0..0, so the test of first keeps entry 0 from
// passing as a slot.
bool InRange(int exercise, int entry) {
    CustomSlotRange r = CustomNameSlots(exercise);
    return r.first > 0 && entry >= r.first && entry <= r.last;
}

}  // namespace

// Copies each stored record straight into the catalogue's raw bytes. Records are applied in file
// order, so of two for the same slot the later one stands. If the file can't be read, catalogue
// and snapshot stay as they were.
void UserStore::LoadCustomNames(tChordData& catalog) {
    const auto read = ReadWholeDataFile(ChordFile());
    if (!read) return;
    auto& raw = catalog.Raw();
    for (const auto& rec : LoadRecords<TFileCustomNameV5>(*read)) {
        int e = rec.Exercise(), entry = rec.Entry();
        auto section = CustomNameSection(e);
        // The entry number comes from the file and is used to compute write offsets, so a record
        // outside the user slots must be dropped before it overwrites other catalogue data.
        if (!section || !InRange(e, entry)) continue;
        raw[tChordData::ToneCountOffset(*section, entry)] = rec.ToneCount();
        std::copy_n(rec.b.begin() + TFileCustomNameV5::kStructure,
                    TFileCustomNameV5::kStructureSize,
                    raw.begin() + static_cast<long>(tChordData::StructureOffset(*section, entry)));
        if (e == 1 || e == 2 || e == 8)
            std::copy_n(rec.b.begin() + TFileCustomNameV5::kName, kNameBytes,
                        raw.begin() + static_cast<long>(tChordData::NameOffset(*section, entry)));
    }
    // Remembers the tone counts as loaded; SaveCustomNames compares against them to notice slots
    // emptied since.
    for (CatalogSection s : kAllCatalogSections)
        for (int entry = 1; entry <= kCatalogEntries; ++entry)
            customSnapshot_[static_cast<size_t>(s)][static_cast<size_t>(entry - 1)] =
                catalog.ToneCount(s, entry);
}

// Merges the user slots into the existing records under one write lock, held from the read to the
// replace. Records the loop doesn't match, such as those of exercise 2, are kept.
bool UserStore::SaveCustomNames(const tChordData& catalog) {
    std::string message = StoreText(kTextCannotWriteIds);
    auto file = OpenDataFileForWrite(ChordFile(), message);
    if (!file) return false;
    try {
        std::vector<uint8_t> bytes = file->ReadAll();
        // Drops a fragment behind the last whole record, so that an appended one starts on a
        // record boundary: 250 bytes become 212, two records of 106.
        bytes.resize(bytes.size() / kRecord * kRecord);
        size_t pos = 0;  // records are looked for from where the last one was written
        const auto& raw = catalog.Raw();
        for (int e : {1, 7, 8, 10}) {
            CatalogSection section = *CustomNameSection(e);
            CustomSlotRange range = CustomNameSlots(e);
            for (int entry = range.first; entry <= range.last; ++entry) {
                uint8_t now = catalog.ToneCount(section, entry);
                uint8_t before =
                    customSnapshot_[static_cast<size_t>(section)][static_cast<size_t>(entry - 1)];
                // A slot emptied since the snapshot (before 4, now 0) is still written, with tone
                // count 0; skipping it would leave the old record to bring the entry back at the
                // next load.
                if (now == 0 && before == 0) continue;
                TFileCustomNameV5 rec;
                rec.b[TFileCustomNameV5::kExercise] = static_cast<uint8_t>(e);
                rec.b[TFileCustomNameV5::kToneCount] = now;
                rec.set<uint16_t>(TFileCustomNameV5::kEntry, static_cast<uint16_t>(entry));
                std::copy_n(
                    raw.begin() + static_cast<long>(tChordData::StructureOffset(section, entry)),
                    TFileCustomNameV5::kStructureSize,
                    rec.b.begin() + TFileCustomNameV5::kStructure);
                // For exercise 10 the name bytes stay zero, as the record was initialised.
                if (e != 10) {
                    std::copy_n(
                        raw.begin() + static_cast<long>(tChordData::NameOffset(section, entry)),
                        kNameBytes, rec.b.begin() + TFileCustomNameV5::kName);
                }
                size_t at = pos;
                for (; at * kRecord < bytes.size(); ++at) {
                    auto old = LoadRecord<TFileCustomNameV5>(bytes.data() + at * kRecord);
                    if (old.Exercise() == e && old.Entry() == entry) break;
                }
                // The search ran off the end without a match, so the record is appended.
                if (at * kRecord >= bytes.size())
                    bytes.insert(bytes.end(), rec.b.begin(), rec.b.end());
                else
                    std::copy(rec.b.begin(), rec.b.end(),
                              bytes.begin() + static_cast<long>(at * kRecord));
                pos = at + 1;
            }
        }
        // Replace throws on failure, so the snapshot below moves on only once the file holds the
        // new content.
        file->Replace(bytes);
        for (CatalogSection s : kAllCatalogSections)
            for (int entry = 1; entry <= kCatalogEntries; ++entry)
                customSnapshot_[static_cast<size_t>(s)][static_cast<size_t>(entry - 1)] =
                    catalog.ToneCount(s, entry);
        return true;
    } catch (const FileError& e) {
        ShowErrorBox(message, e.what());
        return false;
    }
}

// SaveCustomNames dereferences the result unchecked, so each exercise in its list needs a case
// here.
std::optional<CatalogSection> CustomNameSection(int exercise) {
    switch (exercise) {
        case 1:
            return CatalogSection::Chords;
        case 2:
            return CatalogSection::Intervals;
        case 7:
            return CatalogSection::Inversions;
        case 8:
            return CatalogSection::Scales;
        case 10:
            return CatalogSection::Progressions;
        default:
            return std::nullopt;
    }
}

}  // namespace vl
