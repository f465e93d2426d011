// Music vocabulary commands: naming tones, keys, chords and spellings, and the catalogue.
#include <cstdio>
#include <string>

#include "base/files.h"
#include "music/catalog.h"
#include "music/names.h"
#include "music/voicings.h"
#include "tool/command.h"

namespace {

using vl::CatalogSection;
using vltool::Args;
using vltool::UsageError;

// The comparison is exact, so "Major" is refused as well. The result is the mode number that
// KeyName and SpellInKey take.
int ParseMode(const std::string& word) {
    if (word == "major") return vl::kMajor;
    if (word == "minor") return vl::kMinor;
    throw UsageError("the mode must be major or minor, not \"" + word + "\"");
}

// The position of the word in kNames is used as the index into kAllCatalogSections, so both lists
// must keep the same order. "intervals" is at index 2 and gives kAllCatalogSections[2]. A section
// added to one list has to be added at the same place in the other.
CatalogSection ParseSection(const std::string& word) {
    static const char* const kNames[] = {"chords", "inversions", "intervals", "scales",
                                         "progressions"};
    for (size_t i = 0; i < std::size(kNames); ++i) {
        if (word == kNames[i]) return vl::kAllCatalogSections[i];
    }
    throw UsageError(
        "the section must be chords, inversions, intervals, scales or "
        "progressions, not \"" +
        word + "\"");
}

// The built-in catalogue with the names of the loaded language (if any).
vl::tChordData ToolCatalog() {
    // The names are filled into a local copy, so each call starts from the built-in block and
    // picks up the language loaded at that moment.
    vl::tChordData d = vl::BuiltInCatalog();
    vl::FillCatalogNames(d);
    return d;
}

// The text goes through %s and is not itself the format, so a percent sign in a name is printed as
// it stands.
void PrintLine(const std::string& s) {
    std::printf("%s\n", s.c_str());
}

vltool::ToolCommand nameTone(
    "name tone", "PITCH OFFSET [--naming letter|fixed|movable] [--key K]", {}, [](const Args& a) {
        a.expectAtMost(2);
        int pitch = a.intAt(0, "PITCH", 0, 127);
        int offset = a.intAt(1, "OFFSET", -128, 127);
        std::string naming = a.get("--naming", "letter");
        // An unknown word falls through to -1, which the check below turns into a usage error.
        // This relies on the naming constants not being negative.
        int mode = naming == "letter"    ? vl::kLetterNames
                   : naming == "fixed"   ? vl::kFixedDo
                   : naming == "movable" ? vl::kMovableDo
                                         : -1;
        if (mode < 0) throw UsageError("--naming must be letter, fixed or movable");
        // Key 0 is a valid key, so k alone cannot tell "--key 0" from no key at all. The last
        // argument of ToneNameInMode passes on whether a key was given.
        auto key = a.get("--key");
        int k = key ? static_cast<int>(vltool::ParseInt(*key, "--key", -12, 12)) : 0;
        PrintLine(vl::ToneNameInMode(mode, pitch, offset, k, key.has_value()));
        return 0;
    });

vltool::ToolCommand nameNote("name note", "PITCH [--sharps]", {"--sharps"}, [](const Args& a) {
    a.expectAtMost(1);
    PrintLine(vl::ToneNameWithOctave(a.intAt(0, "PITCH", 0, 127), a.flag("--sharps")));
    return 0;
});

vltool::ToolCommand nameKey("name key", "K major|minor", {}, [](const Args& a) {
    a.expectAtMost(2);
    int k = a.intAt(0, "K", -12, 12);
    PrintLine(vl::KeyName(k, ParseMode(a.at(1, "major or minor"))));
    return 0;
});

vltool::ToolCommand nameChord("name chord", "PITCH CODE", {}, [](const Args& a) {
    a.expectAtMost(2);
    // The ranges match the field types: -128 to 127 fits int8_t and 0 to 255 fits uint8_t, so the
    // casts lose nothing. Widening a range here would make values wrap silently.
    vl::tToneDef word{static_cast<int8_t>(a.intAt(0, "PITCH", -128, 127)), 0,
                      static_cast<uint8_t>(a.intAt(1, "CODE", 0, 255)), 0};
    PrintLine(vl::ChordLabel(word));
    return 0;
});

vltool::ToolCommand nameSpell("name spell", "PITCH DEGREE K major|minor [--simplify]",
                              {"--simplify"}, [](const Args& a) {
                                  a.expectAtMost(4);
                                  int pitch = a.intAt(0, "PITCH", 0, 127);
                                  int degree = a.intAt(1, "DEGREE", 0, 6);
                                  int k = a.intAt(2, "K", -12, 12);
                                  int mode = ParseMode(a.at(3, "major or minor"));
                                  // Only the offset is worked out; the degree is printed back as
                                  // it was given, so the two numbers together describe the spelled
                                  // tone.
                                  int s =
                                      vl::SpellInKey(pitch, degree, k, mode, a.flag("--simplify"));
                                  std::printf("%d %d\n", s, degree);
                                  return 0;
                              });

vltool::ToolCommand catalogWrite("catalog write", "FILE", {}, [](const Args& a) {
    a.expectAtMost(1);
    const std::string& file = a.at(0, "FILE");
    // The block exactly as built in: its names do not depend on the language loaded.
    vl::WriteFileAtomic(file, vl::BuiltInCatalog().Raw());
    // The size printed is the fixed size of the block, not a measurement of the file.
    std::printf("%zu bytes written to %s\n", vl::tChordData::kSize, file.c_str());
    return 0;
});

vltool::ToolCommand catalogList("catalog list", "chords|inversions|intervals|scales|progressions",
                                {}, [](const Args& a) {
                                    a.expectAtMost(1);
                                    CatalogSection section = ParseSection(a.at(0, "SECTION"));
                                    vl::tChordData d = ToolCatalog();
                                    // Entries count from 1. Empty ones are skipped without
                                    // renumbering, so the list can have gaps, and a number shown
                                    // here is the ENTRY that "catalog voicings" expects.
                                    for (int e = 1; e <= vl::kCatalogEntries; ++e) {
                                        if (d.IsEmpty(section, e)) continue;
                                        auto tones = d.Tones(section, e);
                                        // Progressions are labelled from their tones; the other
                                        // sections use the name stored in the catalogue.
                                        std::string name = section == CatalogSection::Progressions
                                                               ? vl::ProgressionLabel(tones)
                                                               : d.Name(section, e);
                                        std::string spelled;
                                        for (const auto& t : tones) {
                                            if (!spelled.empty()) spelled += ' ';
                                            spelled += vl::SpelledNameWithOctave(t);
                                        }
                                        // The three columns are separated by tabs, because names
                                        // may contain spaces and the spelled tones are separated
                                        // by spaces.
                                        std::printf("%d\t%s\t%s\n", e, name.c_str(),
                                                    spelled.c_str());
                                    }
                                    return 0;
                                });

vltool::ToolCommand catalogVoicings(
    "catalog voicings", "SECTION ENTRY closed|open", {}, [](const Args& a) {
        a.expectAtMost(3);
        CatalogSection section = ParseSection(a.at(0, "SECTION"));
        // Refused before ENTRY and the voicing word are read, so this message comes first even if
        // those are wrong or missing.
        if (section == CatalogSection::Progressions) {
            throw UsageError("progressions have no voicings");
        }
        int entry = a.intAt(1, "ENTRY", 1, vl::kCatalogEntries);
        const std::string& how = a.at(2, "closed or open");
        // A throw may stand as a branch of the conditional operator; the type of the result then
        // comes from the other branch, so method is set whenever this line completes.
        int method = how == "closed" ? vl::kClosedVoicing
                     : how == "open" ? vl::kOpenVoicing
                                     : throw UsageError("the voicing must be closed or open");
        vl::tChordData d = ToolCatalog();
        // An entry within the range can still be empty, so this is checked before a variant is
        // made from it.
        if (d.IsEmpty(section, entry)) {
            throw UsageError("entry " + std::to_string(entry) + " of " + a.at(0, "SECTION") +
                             " is empty");
        }
        // The list starts with the one variant taken from the entry. BuildVariants works on that
        // list with the chosen method, and the loop then prints what the list holds, one line of
        // pitches for each variant.
        vl::tChordVariants variants = {vl::VariantFromEntry(d, section, entry)};
        vl::BuildVariants(variants, method);
        for (const auto& v : variants) {
            std::string line;
            // The loop is bounded by toneCount, not by the size of tones, so places beyond the
            // tones in use are not printed.
            for (int i = 0; i < v.toneCount; ++i) {
                if (i > 0) line += ' ';
                line += std::to_string(v.tones[static_cast<size_t>(i)].pitch);
            }
            PrintLine(line);
        }
        return 0;
    });

}  // namespace
