// Course files: compile a readable source into a .tut file, and show what a .tut file holds.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "music/catalog.h"
#include "store/records.h"
#include "tool/command.h"
#include "tool/tool_json.h"
#include "tutor/course_compiler.h"
#include "tutor/course_file.h"
#include "tutor/course_translation.h"

namespace {

using vltool::Args;
using vltool::JsonString;

// Builds a JSON array. The separator goes in front of each value but the first, so 0, 4, 7 gives
// "[0, 4, 7]" and an empty vector gives "[]".
std::string IntList(const std::vector<int>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i)
        s += (i ? ", " : "") + std::to_string(v[i]);
    return s + "]";
}

// Works on its own copy of the text. The replacement holds no "\r\n" itself, so each pass removes
// one line break and the loop ends: "a\r\nb" becomes "a / b".
std::string OneLine(std::string s) {
    for (size_t at; (at = s.find("\r\n")) != std::string::npos;)
        s.replace(at, 2, " / ");
    return s;
}

// The section of the catalogue an exercise asks from; nullopt for exercises without items.
std::optional<vl::CatalogSection> SectionOf(int exercise) {
    // The cases are the exercises for which the course compiler accepts an "items" line.
    // LessonSettingsJson lists items only where a section comes back, so a tone exercise without a
    // case here would show an empty list.
    switch (exercise) {
        case 1:
            return vl::CatalogSection::Chords;
        case 7:
            return vl::CatalogSection::Inversions;
        case 2:
        case 3:
        case 12:
            return vl::CatalogSection::Intervals;
        case 8:
            return vl::CatalogSection::Scales;
        case 10:
            return vl::CatalogSection::Progressions;
        default:
            return std::nullopt;
    }
}

std::string JsonBool(bool b) {
    return b ? "true" : "false";
}

// Each word passes through JsonString, so quotes, backslashes and control characters in it are
// escaped before the commas are added.
std::string JsonWords(const std::vector<std::string>& words) {
    std::string s = "[";
    for (size_t i = 0; i < words.size(); ++i)
        s += (i ? ", " : "") + JsonString(words[i]);
    return s + "]";
}

// What a lesson sets beyond its counts, as JSON members (each starting with ", "): for the
// tone exercises the asked items with their names and tones (semitones above the lowest),
// the play styles, voicing and common root; for the rhythm exercises the rhythm options.
std::string LessonSettingsJson(const vl::TTutorItemV5& lesson, const vl::tChordData& catalog) {
    // The exercise number picks both the kind of record to read and the catalogue section, so it
    // is checked before either is looked up. Outside 1 to 12 the result is empty and the lesson
    // object simply ends after its text.
    const int e = lesson.exercise;
    if (e < 1 || e > 12) return {};
    const vl::tExSetupV5 setup = vl::SetupOfLesson(lesson);
    std::string s;
    switch (vl::RecordKindOf(e)) {
        case vl::ExerciseRecordKind::Tone: {
            const auto& t = setup.ToneEx(e);
            const auto section = SectionOf(e);
            s += ", \"items\": [";
            bool first = true;
            for (int item : t.SelectedItems()) {
                // The test of section comes first because the rest of the loop dereferences it.
                // Selected numbers whose catalogue entry is empty are left out of the list.
                if (!section || catalog.IsEmpty(*section, item)) continue;
                // Sections without stored names get one made from the number, such as "progression
                // 36". Inversions are renamed just below through InversionEntryName.
                std::string name = vl::tChordData::HasNames(*section)
                                       ? catalog.Name(*section, item)
                                       : "progression " + std::to_string(item);
                if (*section == vl::CatalogSection::Inversions)
                    name = vl::InversionEntryName(catalog, item);
                std::vector<int> tones;
                // A progression's entries are chords, not tones that sound together, so its
                // "tones" member stays an empty array.
                if (*section != vl::CatalogSection::Progressions) {
                    const auto defs = catalog.Tones(*section, item);
                    // Pitches are given relative to the first stored tone: 60, 64, 67 becomes 0,
                    // 4, 7. Taking front() relies on the empty entries having been skipped above.
                    for (const auto& d : defs)
                        tones.push_back(d.pitch - defs.front().pitch);
                }
                // The comma depends on a flag and not on the item number, because the first
                // selected item may be any number or may have been skipped.
                s += std::string(first ? "" : ", ") + "{\"number\": " + std::to_string(item) +
                     ", \"name\": " + JsonString(name) + ", \"tones\": " + IntList(tones) + "}";
                first = false;
            }
            std::vector<std::string> play;
            if (t.PlayArpeggioUp()) play.push_back("ascending");
            if (t.PlayArpeggioDown()) play.push_back("descending");
            if (t.PlayHarmonic()) play.push_back("harmonic");
            // The order must match the numbers the compiler passes to SetVoicing: 0 for root
            // position, 1 for closed, 2 for open.
            static const char* const kVoicings[] = {"root position", "closed", "open"};
            s += "], \"play\": " + JsonWords(play);
            // Only chord identification reads the voicing, only the comparison the common root.
            if (e == 1) s += ", \"voicing\": " + JsonString(kVoicings[t.Voicing()]);
            if (e == 3) s += ", \"common_root\": " + JsonBool(t.CommonRoot());
            break;
        }
        case vl::ExerciseRecordKind::Rhythm: {
            const auto& r = setup.RhythmEx(e);
            std::vector<std::string> time, notes, swing;
            // Time signatures and note entries are numbered from 1. Their words come from the same
            // functions the compiler matches against, so the printed words can be used in a course
            // source.
            for (int n = 1; n <= vl::kTimeSignatureCount; ++n)
                if (r.TimeSignature(n)) time.push_back(vl::TimeSignatureWord(n));
            for (int n = 1; n <= vl::kNoteEntryCount; ++n)
                if (r.NoteEntry(n)) notes.emplace_back(vl::NoteEntryWord(n));
            // Swing is a set of bits, 1 for eighths and 2 for sixteenths. A value of 3 lists both,
            // and 0 gives an empty array.
            if (r.Swing() & 1) swing.push_back("eighths");
            if (r.Swing() & 2) swing.push_back("sixteenths");
            // Indexed by the numbers the compiler's "strictness" key stores, 0 to 2, so both
            // places must change together.
            static const char* const kStrictness[] = {"lenient", "normal", "strict"};
            s += ", \"rhythm\": {\"time\": " + JsonWords(time) +
                 ", \"notes\": " + JsonWords(notes) + ", \"bars\": " + std::to_string(r.Bars()) +
                 ", \"tempo\": " + std::to_string(r.Speed()) +
                 ", \"rests\": " + JsonBool(r.Rests()) + ", \"ties\": " + JsonBool(r.Ties()) +
                 ", \"swing\": " + JsonWords(swing) +
                 ", \"strictness\": " + JsonString(kStrictness[r.Strictness()]) + "}";
            break;
        }
        // Melody exercises add no members; their lessons show only the title, counts, weight and
        // text.
        case vl::ExerciseRecordKind::Melody:
            break;
    }
    return s;
}

// Stops at the first lesson that has answer types of its own. The lists are indexed from 0 while
// exercises count from 1, hence the e - 1.
bool OwnAnswerTypes(const vl::CourseFile& c) {
    for (int e = 1; e <= 12; ++e)
        for (const auto& l : c.lessons[static_cast<size_t>(e - 1)])
            if (vl::SectionUsesOwnAnswerTypes(e, l.section, c.version)) return true;
    return false;
}

// Constructing this static object is what registers the command. The lambda reports success with
// 0, while errors in the arguments or the source leave it as exceptions.
vltool::ToolCommand courseCompile(
    "course compile",
    "SOURCE OUT.tut [--texts FILE]  (the source format: docs/course-source.md; --texts: the "
    "course in another language, the titles and texts of FILE on the settings of SOURCE)",
    {}, [](const Args& a) {
        a.expectAtMost(2);
        std::filesystem::path source = a.at(0, "SOURCE");
        std::filesystem::path out = a.at(1, "OUT.tut");
        const std::optional<std::string> texts = a.get("--texts");
        vl::CompiledCourse c = !texts ? vl::CompileCourseFile(source, out)
                                      : vl::CompileTranslatedCourseFile(source, *texts, out);
        std::printf("compiled \"%s\": %d lessons into %s\n", c.header.title.c_str(),
                    c.header.TotalLessons(), out.string().c_str());
        return 0;
    });

// Naming --json as a flag keeps it from taking the next word as its value, so "course show --json
// a.tut" still finds a.tut as FILE.
vltool::ToolCommand courseShow("course show", "FILE [--json]", {"--json"}, [](const Args& a) {
    a.expectAtMost(1);
    std::filesystem::path file = a.at(0, "FILE");
    vl::CourseFile c = vl::LoadCourseFile(vl::ReadWholeFile(file));
    const auto& h = c.header;
    if (a.flag("--json")) {
        // The course's catalogue with the names of the loaded language for the built-in entries.
        vl::tChordData catalog = c.catalog;
        // The names are filled into a copy, so the loaded course keeps its catalogue as it was
        // read.
        vl::FillCatalogNames(catalog);
        std::printf(
            "{\"version\": %d, \"title\": %s, \"author\": %s, \"description\": %s, \"table\": [",
            c.version, JsonString(h.title).c_str(), JsonString(h.author).c_str(),
            JsonString(h.description).c_str());
        for (size_t i = 0; i < 20; ++i)
            std::printf("%s%d", i ? ", " : "", h.table[i]);
        std::printf("], \"own_answer_types\": %s, \"exercises\": [",
                    OwnAnswerTypes(c) ? "true" : "false");
        // Exercises without lessons are skipped, so this flag, not the exercise number, decides
        // whether a comma is needed before an object.
        bool firstEx = true;
        for (int e = 1; e <= 12; ++e) {
            const auto& lessons = c.lessons[static_cast<size_t>(e - 1)];
            if (lessons.empty()) continue;
            std::printf("%s\n  {\"exercise\": %d, \"offered\": %s, \"lessons\": [",
                        firstEx ? "" : ",", e, vl::IsOfferedExercise(e) ? "true" : "false");
            firstEx = false;
            // Lessons are numbered from 1 within their exercise, not across the course.
            for (size_t n = 0; n < lessons.size(); ++n) {
                const auto& l = lessons[n];
                // The settings text is either empty or starts with ", ", which is why the format
                // places it directly after the lesson text with no separator.
                std::printf(
                    "%s\n    {\"number\": %zu, \"title\": %s, \"questions\": %u, \"pass\": %u, "
                    "\"fallback\": %u, "
                    "\"weight\": %u, \"text\": %s%s}",
                    n ? "," : "", n + 1, JsonString(l.title).c_str(), l.questions, l.passPercent,
                    l.fallbackPercent, l.weight, JsonString(l.text).c_str(),
                    LessonSettingsJson(l, catalog).c_str());
            }
            std::printf("]}");
        }
        std::printf("\n]}\n");
        return 0;
    }
    // The plain listing is a summary: it leaves out the header table, the lesson texts and the
    // settings that --json prints.
    std::printf("course: %s\n", h.title.c_str());
    std::printf("version: %d\n", c.version);
    std::printf("author: %s\n", h.author.c_str());
    // A description may hold several lines joined by "\r\n"; they are folded into one so that each
    // heading keeps to its own line.
    std::printf("description: %s\n", OneLine(h.description).c_str());
    std::printf("answer types of its own: %s\n", OwnAnswerTypes(c) ? "yes" : "no");
    for (int e = 1; e <= 12; ++e) {
        const auto& lessons = c.lessons[static_cast<size_t>(e - 1)];
        if (lessons.empty()) continue;
        std::printf(
            "exercise %d: %zu lessons%s\n", e, lessons.size(),
            vl::IsOfferedExercise(e) ? "" : " (exercise not offered: the program skips them)");
        for (size_t n = 0; n < lessons.size(); ++n) {
            const auto& l = lessons[n];
            std::printf("  %zu. %s: %u questions, pass %u%%, fall back below %u%%, weight %u\n",
                        n + 1, l.title.c_str(), l.questions, l.passPercent, l.fallbackPercent,
                        l.weight);
        }
    }
    return 0;
});

}  // namespace
