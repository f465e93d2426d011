/*
 * Finds the data folder of an older installation and carries its answer types and runs into the
 * current store. FindOldData turns the install folder into a data folder; ImportOldData works on
 * that folder in two steps, first the answer types, then the runs, which ConvertResultV4 turns one
 * by one into result blocks for a single merge. The order matters because the runs name their
 * answer types from the catalogue just filled. An absent or unreadable file does not keep the
 * other step from running.
 */
#include "exchange/old_data.h"

#include <algorithm>
#include <cctype>

#include "base/byte_io.h"
#include "base/files.h"
#include "base/messages.h"
#include "exchange/user_import.h"
#include "music/catalog.h"
#include "music/names.h"

namespace vl {
namespace {

// The cast is needed because std::tolower is undefined for a negative char, which bytes above 127
// are where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Exercises whose runs carry answer-type counts.
bool HasAnswerTypes(int exercise) {
    return exercise == 1 || exercise == 2 || exercise == 7 || exercise == 8 || exercise == 10;
}

// The name of answer type k of an exercise in the catalogue.
std::string AnswerTypeName(int exercise, int k, const tChordData& names) {
    switch (exercise) {
        case 1:
            return names.Name(CatalogSection::Chords, k);
        case 7:
            return names.Name(CatalogSection::Inversions, k);
        case 8:
            return names.Name(CatalogSection::Scales, k);
        case 10:
            return ProgressionLabel(names.Tones(CatalogSection::Progressions, k));
        default:
            return "?";
    }
}

// A detail's name: "?" for a nameless entry; a long name loses its blanks, then is cut.
std::string DetailName(const std::string& name) {
    if (name.empty()) return std::string(1, '?');
    // The limit is 51 bytes. A 55-byte name with 5 blanks shrinks to 50 and is kept whole; without
    // blanks it is cut to at most 51.
    return CutUtf8(name.size() >= 52 ? StripSpaces(name) : name, 51);
}

}  // namespace

// The exact spelling wins over other matches and spares the scan. A folder that cannot be read
// sets `ec`, which ends the loop and gives nullopt. A path found by the scan has the spelling on
// disk, not the one asked for.
std::optional<std::filesystem::path> FindNameNoCase(const std::filesystem::path& folder,
                                                    std::string_view name) {
    std::error_code ec;
    if (std::filesystem::exists(folder / name, ec)) return folder / name;
    const std::string want = Lower(name);
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        if (Lower(it->path().filename().string()) == want) return it->path();
    return std::nullopt;
}

std::optional<std::filesystem::path> FindOldData(std::string_view installDir) {
    if (installDir.empty()) return std::nullopt;
    std::string dir(installDir);
    // The value may come from a Windows installation: its separators are taken as folders.
    std::replace(dir.begin(), dir.end(), '\\', '/');
    if (dir.back() != '/') dir += '/';
    const std::filesystem::path base(dir);
    auto data = FindNameNoCase(base, "Data");
    std::error_code ec;
    if (!data || !std::filesystem::is_directory(*data, ec)) return std::nullopt;
    if (!FindNameNoCase(*data, "User.dat")) return std::nullopt;
    return data;
}

TResultInfo ConvertResultV4(std::span<const uint8_t, kResultRecordV4Size> rec, uint16_t userId,
                            const tChordData& names) {
    TResultInfo r;
    TFileResultHeaderV5& h = r.header;
    // Offsets used here: exercise at 2, times and titles from 4 to 131, lesson at 132, score at
    // 134, questions at 136, then up to 60 pairs of correct and asked counts from 138, 4 bytes
    // each. The last pair ends at 138 + 240 = 378, inside the 380 bytes. The first two bytes are
    // not read; the user id comes from the caller.
    const uint8_t* p = rec.data();
    const int exercise = LoadLE<uint16_t>(p + 2);
    h.SetUserId(userId);
    h.SetExercise(static_cast<uint16_t>(exercise));
    // Start, duration and answer time, then the course and lesson titles, as stored.
    std::copy_n(p + 4, 24 + 52 + 52, h.b.begin() + TFileResultHeaderV5::kStart);
    const uint16_t lesson = LoadLE<uint16_t>(p + 132);
    uint16_t score = LoadLE<uint16_t>(p + 134);
    const uint16_t questions = LoadLE<uint16_t>(p + 136);
    h.SetLessonNumber(lesson);
    h.SetLessonQuestions(lesson != 0 ? questions : 0);
    // For these two the score becomes a percentage, rounded down: 7 with 9 questions gives 700 / 9
    // = 77. Without questions it is 0, which avoids a division by zero.
    if (exercise == 9 || exercise == 10)
        score = questions == 0 ? 0 : static_cast<uint16_t>(score * 100 / questions);
    h.SetScore(score);
    h.SetQuestions(questions);
    if (HasAnswerTypes(exercise)) {
        // The built-in answer types keep their pairs; the user's own become details.
        const int n = exercise == 10 ? 1 : CustomNameSlots(exercise).first;
        // For exercise 10, n is 1, so this loop does nothing and each type that was asked becomes
        // a detail.
        for (int k = 1; k < n && k <= kAnswerTypePairs; ++k)
            h.SetItem(k, LoadLE<uint16_t>(p + 138 + 4 * (k - 1)),
                      LoadLE<uint16_t>(p + 138 + 4 * (k - 1) + 2));
        if (exercise != 2) {
            for (int k = n; k <= 60; ++k) {
                const uint16_t correct = LoadLE<uint16_t>(p + 138 + 4 * (k - 1));
                const uint16_t asked = LoadLE<uint16_t>(p + 138 + 4 * (k - 1) + 2);
                if (asked == 0) continue;
                const std::string name = AnswerTypeName(exercise, k, names);
                r.details.push_back(TFileResultExtV5::Make(correct, asked, DetailName(name)));
            }
        }
    }
    // Works on the finished header and details, so anything new in either must be set above this
    // call.
    SealResultBlock(h, r.details);
    r.origin = 1;
    return r;
}

OldDataTaken ImportOldData(UserStore& store, const std::filesystem::path& oldFolder,
                           uint16_t userId, tChordData& catalog) {
    OldDataTaken taken;
    // The answer-type names the runs are given; "?" unless the old answer types could be read.
    tChordData scratch = catalog;
    for (CatalogSection s : kAllCatalogSections)
        if (tChordData::HasNames(s))
            for (int e = 1; e <= kCatalogEntries; ++e)
                scratch.SetName(s, e, "?");

    if (auto chordFile = FindNameNoCase(oldFolder, "Chord.dat")) {
        try {
            const std::vector<uint8_t> bytes = ReadWholeFile(*chordFile);
            auto& raw = catalog.Raw();
            for (const auto& rec : LoadRecords<TFileCustomNameV5>(bytes)) {
                const int e = rec.Exercise(), entry = rec.Entry();
                // Intervals (exercise 2) and the unknown are left.
                auto section = e == 2 ? std::nullopt : CustomNameSection(e);
                if (!section) continue;
                const CustomSlotRange range = CustomNameSlots(e);
                // Progressions had every slot to themselves.
                const int first = e == 10 ? 1 : range.first;
                // The lower bound keeps built-in entries from being overwritten, the upper one
                // keeps the offsets below within the section.
                if (entry < first || entry > kCatalogEntries) continue;
                raw[tChordData::ToneCountOffset(*section, entry)] = rec.ToneCount();
                std::copy_n(
                    rec.b.begin() + TFileCustomNameV5::kStructure,
                    TFileCustomNameV5::kStructureSize,
                    raw.begin() + static_cast<long>(tChordData::StructureOffset(*section, entry)));
                // InversionEntryName is handed the catalogue, so the entry's tones are stored
                // before its name is made. Progressions get no name here, as AnswerTypeName builds
                // their label from the tones.
                if (e == 1 || e == 8) {
                    catalog.SetName(*section, entry, rec.Name());
                } else if (e == 7) {
                    catalog.SetName(*section, entry,
                                    CutUtf8(InversionEntryName(catalog, entry), 51));
                }
                ++taken.answerTypes;
            }
            taken.customNamesRead = true;
            // Done before the save, so the runs get the new names even if saving ends in a
            // FileError.
            scratch = catalog;
            store.SaveCustomNames(catalog);
        } catch (const FileError& e) {
            ShowErrorBox(e.what(), chordFile->string());
        }
    }

    auto resultFolder = FindNameNoCase(oldFolder, "Result");
    auto resultFile = resultFolder ? FindNameNoCase(*resultFolder, "User001.dat") : std::nullopt;
    if (!resultFile) return taken;
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadWholeFile(*resultFile);
    } catch (const FileError& e) {
        ShowErrorBox(e.what(), resultFile->string());
        return taken;
    }
    std::vector<TResultInfo> blocks;
    // A last piece shorter than 380 bytes is ignored: 1000 bytes give two blocks.
    for (size_t off = 0; off + kResultRecordV4Size <= bytes.size(); off += kResultRecordV4Size)
        blocks.push_back(ConvertResultV4(
            std::span<const uint8_t, kResultRecordV4Size>(bytes.data() + off, kResultRecordV4Size),
            userId, scratch));
    // All runs go in with one call; if it returns nothing, both counts stay 0.
    if (auto merged = MergeResultBlocks(store, userId, blocks)) {
        taken.runsAdded = merged->added;
        taken.runsKnown = merged->known;
    }
    return taken;
}

}  // namespace vl
