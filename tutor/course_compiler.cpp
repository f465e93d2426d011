/*
 * Turns the lines of a readable course source into a compiled course and writes it to a file.
 * Lines before the first [lesson] fill the header and the catalogue; later ones collect in one
 * pending lesson, which is checked and stored when the next [lesson] or the end of the source is
 * reached. Settings wait until then because their meaning depends on the exercise. All steps share
 * a line counter, which is moved for a while so that an error names the line it belongs to. The
 * first error ends the run with an exception.
 */
#include "tutor/course_compiler.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <tuple>

#include "base/codepage.h"
#include "base/files.h"
#include "music/catalog.h"
#include "setup/setup_file.h"
#include "setup/setup_record.h"

namespace vl {
namespace {

// Strips blanks and tabs only. Text of nothing but these gives an empty string, which callers
// treat as missing.
std::string Trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(" \t");
    return std::string(s.substr(a, b - a + 1));
}

// The lesson being read. It stands outside the compiler so that it is complete (and default
// constructible) where the compiler's members use it.
struct LessonSource {
    TTutorItemV5 item;
    // The line of the [lesson] heading, used for errors that concern the lesson as a whole.
    int line = 0;
    // Counts the "|" lines so far. The text alone cannot show that a first, blank line was read,
    // and the line break after it would be lost.
    int textLines = 0;
    // Set only by their keys, so FinishLesson can tell a missing key from a value.
    bool haveExercise = false, haveQuestions = false;
    // Left empty when there is no "setup" key; FinishLesson then starts from the default setup.
    std::optional<tExSetupV5> setup;
    std::optional<std::vector<int>> items;
    // Raw offsets and values for the lesson's section, written last and in source order, so they
    // override the settings and a later line wins over an earlier one.
    std::vector<std::pair<size_t, uint8_t>> bytes;
    // Settings written as words ("play: ascending", "time: 3/4"): line, key and value,
    // applied once the exercise is known.
    std::vector<std::tuple<int, std::string, std::string>> options;
};

// Compiles one course. Run moves the result out of the object, so each course needs a new
// Compiler, as CompileCourse makes.
class Compiler {
  public:
    explicit Compiler(std::filesystem::path folder) : folder_(std::move(folder)) {
        // The course starts with the built-in catalogue, and entries in the source are added on
        // top of it.
        course_.catalog = BuiltInCatalog();
        course_.header.table.fill(0);
    }

    CompiledCourse Run(std::string_view source) {
        std::istringstream in{std::string(source)};
        std::string line;
        while (std::getline(in, line)) {
            ++lineNo_;
            // getline leaves the '\r' of a Windows line ending in place; it is removed so that
            // both kinds of line ending read alike.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            Line(line);
        }
        // The last lesson has no following [lesson] line to close it, so it is stored here, before
        // the lessons are counted.
        FinishLesson();
        if (course_.header.title.empty()) Fail("the course has no title");
        size_t total = 0;
        for (const auto& l : course_.lessons)
            total += l.size();
        if (total == 0) Fail("the course has no lessons");
        // The limit also keeps the running total below within the range of int16_t.
        if (total > 2000) Fail("more than 2000 lessons");
        // The table holds running totals. With 3 lessons in exercise 1 and 2 in exercise 3,
        // entries 1 and 2 are 3 and entry 3 is 5. Entries 13 to 19 repeat the final total, and
        // entry 0 stays 0 from the constructor.
        int16_t at = 0;
        for (size_t e = 1; e <= 19; ++e) {
            if (e <= 12)
                at = static_cast<int16_t>(at + static_cast<int16_t>(course_.lessons[e - 1].size()));
            course_.header.table[e] = at;
        }
        return std::move(course_);
    }

  private:
    // Being noreturn, it lets callers go on without a return value or a set variable after a
    // failed check. An empty source has read no line yet, so the number is raised to 1.
    [[noreturn]] void Fail(const std::string& what) const {
        throw CourseSourceError("line " + std::to_string(std::max(lineNo_, 1)) + ": " + what);
    }

    long Number(std::string_view text, long lo, long hi, const char* what) const {
        std::string t = Trim(text);
        long v = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // The whole trimmed text must be consumed, so "12x" is refused just like an empty text or
        // a number too large for long.
        if (t.empty() || ec != std::errc() || p != t.data() + t.size())
            Fail(std::string(what) + " must be a number");
        if (v < lo || v > hi)
            Fail(std::string(what) + " must lie between " + std::to_string(lo) + " and " +
                 std::to_string(hi));
        return v;
    }

    // Text that must fit a String[n] of the file.
    std::string Fitting(std::string_view utf8, size_t n, const char* what) const {
        std::string text = Trim(utf8);
        // The length is measured in Windows-1252, where a character takes one byte, while the text
        // returned stays UTF-8. "é" therefore counts once although it has two bytes here.
        if (Utf8ToCp1252(text).size() > n)
            Fail(std::string(what) + " is longer than " + std::to_string(n) + " characters");
        return text;
    }

    void Line(const std::string& raw) {
        std::string t = Trim(raw);
        // Text lines are tested before comments and keys, so a text may contain '#' or ':' freely.
        // Outside a lesson a leading '|' has no special meaning.
        if (lesson_ && !t.empty() && t[0] == '|') {
            // One blank after the bar belongs to the notation and is dropped. Further blanks stay,
            // so a text can be indented.
            std::string text = t.size() > 1 && t[1] == ' ' ? t.substr(2) : t.substr(1);
            // The line count matters when the text starts with a bare "|": the text is still
            // empty, but the next line must add its break.
            if (!lesson_->item.text.empty() || lesson_->textLines > 0) lesson_->item.text += "\r\n";
            lesson_->item.text += text;
            ++lesson_->textLines;
            if (Utf8ToCp1252(lesson_->item.text).size() > kLessonTextMax)
                Fail("the lesson text is longer than 2048 characters");
            return;
        }
        // Only a '#' at the start of a line makes a comment, so the sharp in "F#" is left alone.
        if (t.empty() || t[0] == '#') return;
        if (t == "[lesson]") {
            // The previous lesson is checked and stored before its place is reused.
            FinishLesson();
            lesson_.emplace();
            lesson_->line = lineNo_;
            return;
        }
        // The split is at the first colon, so a value such as a title may contain more of them.
        size_t colon = t.find(':');
        if (colon == std::string::npos) Fail("expected \"key: value\", not \"" + t + "\"");
        std::string key = Trim(std::string_view(t).substr(0, colon));
        std::string value = Trim(std::string_view(t).substr(colon + 1));
        // No key closes a lesson, so header and catalogue lines must come before the first
        // [lesson].
        if (lesson_)
            LessonKey(key, value);
        else
            CourseKey(key, value);
    }

    void CourseKey(const std::string& key, const std::string& value) {
        auto& h = course_.header;
        if (key == "title") {
            h.title = Fitting(value, 51, "the title");
        } else if (key == "author") {
            h.author = Fitting(value, 39, "the author");
        } else if (key == "description") {
            // Repeated description lines are joined with "\r\n". The limit of 255 applies to the
            // whole joined text, line breaks included.
            std::string joined = h.description.empty() ? value : h.description + "\r\n" + value;
            h.description = Fitting(joined, 255, "the description");
        } else {
            CatalogEntry(key, value);
        }
    }

    // "chord 28 My chord", "scale 32 Whole tone" or "progression 36" with the tones (or
    // "root/code" chords) after the colon.
    void CatalogEntry(const std::string& key, const std::string& value) {
        // For "chord 28 My chord", the two extractions take "chord" and "28", and getline takes
        // the rest, so a name may contain blanks.
        std::istringstream words(key);
        std::string kind, entryText;
        words >> kind >> entryText;
        std::string name;
        std::getline(words, name);
        name = Trim(name);
        CatalogSection section;
        if (kind == "chord")
            section = CatalogSection::Chords;
        else if (kind == "scale")
            section = CatalogSection::Scales;
        else if (kind == "progression")
            section = CatalogSection::Progressions;
        else
            Fail("unknown key \"" + key + "\"");
        int entry = static_cast<int>(Number(entryText, 1, kCatalogEntries, "the entry number"));
        // Built-in chords and scales cannot be replaced. Progressions are exempt from this check,
        // so a course may give any progression number its own chords.
        if (entry <= BuiltInEntries(section) && section != CatalogSection::Progressions)
            Fail("entry " + std::to_string(entry) + " is a built-in one; user entries start at " +
                 std::to_string(BuiltInEntries(section) + 1));
        std::vector<tToneDef> tones;
        std::istringstream list(value);
        for (std::string w; list >> w;)
            tones.push_back(section == CatalogSection::Progressions ? Chord(w) : Tone(w));
        if (tones.empty() || tones.size() > kTonesPerEntry) Fail("an entry has 1 to 12 tones");
        // The tones are stored before the name is checked. A failure there throws and ends the
        // whole compilation, so no half-made entry gets into a file.
        course_.catalog.SetTones(section, entry, tones);
        if (section == CatalogSection::Progressions) {
            if (!name.empty()) Fail("progressions have no names");
        } else {
            if (name.empty()) Fail("the entry needs a name");
            course_.catalog.SetName(section, entry, Fitting(name, kNameLength, "the name"));
        }
    }

    // A tone around C = 60: a letter, "b" or "#" for each flat or sharp, "'" for each octave
    // up or "," for each octave down.
    tToneDef Tone(const std::string& w) const {
        static const std::string kLetters = "CDEFGAB";
        size_t letter = w.empty() ? std::string::npos : kLetters.find(w[0]);
        if (letter == std::string::npos) Fail("\"" + w + "\" is not a tone such as C, Eb or F#'");
        int spelling = 0, octave = 0;
        // Marks may come in any order after the letter, and each one counts, so "C''" lies two
        // octaves above C.
        for (char c : w.substr(1)) {
            if (c == 'b')
                ++spelling;
            else if (c == '#')
                --spelling;
            else if (c == '\'')
                ++octave;
            else if (c == ',')
                --octave;
            else
                Fail("\"" + w + "\" is not a tone such as C, Eb or F#'");
        }
        if (spelling < -2 || spelling > 2) Fail("at most two flats or sharps in \"" + w + "\"");
        // A flat counts as positive spelling, so it is subtracted: Eb is 60 + 4 - 1 = 63, and F#'
        // is 60 + 5 + 12 + 1 = 78.
        int pitch = kCatalogReferencePitch + NaturalPc[letter] + 12 * octave - spelling;
        if (pitch < 0 || pitch > 127) Fail("\"" + w + "\" is outside the MIDI range");
        return {static_cast<int8_t>(pitch), static_cast<int8_t>(spelling), 255, 0};
    }

    // A chord of a progression: "root/code", the root as a tone and the chord type code.
    tToneDef Chord(const std::string& w) const {
        size_t slash = w.find('/');
        if (slash == std::string::npos) Fail("a progression chord is written root/code, as G/0");
        // The root follows the rules of Tone, flats and octave marks included. The code after the
        // slash then goes into the tone's info field, so "G/0" is the tone G with info 0.
        tToneDef t = Tone(w.substr(0, slash));
        t.info = static_cast<uint8_t>(
            Number(w.substr(slash + 1), 0, kCatalogEntries - 1, "the chord code"));
        return t;
    }

    void LessonKey(const std::string& key, const std::string& value) {
        auto& l = *lesson_;
        if (key == "title") {
            l.item.title = Fitting(value, 51, "the lesson title");
        } else if (key == "exercise") {
            // The range keeps the later index into the course's twelve lesson lists valid. The key
            // may come after the settings, since these are not applied until the lesson ends.
            l.item.exercise = static_cast<uint8_t>(Number(value, 1, 12, "the exercise"));
            l.haveExercise = true;
        } else if (key == "weight") {
            l.item.weight = static_cast<uint8_t>(Number(value, 0, 255, "the weight"));
        } else if (key == "pass") {
            l.item.passPercent = static_cast<uint8_t>(Number(value, 0, 100, "the pass percentage"));
        } else if (key == "fallback") {
            l.item.fallbackPercent =
                static_cast<uint8_t>(Number(value, 0, 100, "the fall-back percentage"));
        } else if (key == "questions") {
            l.item.questions = static_cast<uint16_t>(Number(value, 1, 65535, "the question count"));
            l.haveQuestions = true;
        } else if (key == "setup") {
            if (value == "default") {
                l.setup = DefaultSetup();
            } else {
                // A relative path is taken from the folder given to the compiler, which for a
                // course file is the folder of the source.
                auto read = LoadSetupFile((folder_ / value).string());
                if (read.status != SetupReadStatus::Ok)
                    Fail("cannot use the setup file \"" + value + "\": " + read.detail);
                l.setup = read.setup;
            }
        } else if (key == "items") {
            // "1-3 7" gives 1, 2, 3 and 7. A range must not run backwards, because its first
            // number is the lower bound for its second. A later "items" line replaces an earlier
            // one.
            std::vector<int> items;
            std::istringstream list(value);
            for (std::string w; list >> w;) {
                size_t dash = w.find('-');
                int a = static_cast<int>(Number(w.substr(0, dash), 1, 120, "an item"));
                int b = dash == std::string::npos
                            ? a
                            : static_cast<int>(Number(w.substr(dash + 1), a, 120, "an item"));
                for (int i = a; i <= b; ++i)
                    items.push_back(i);
            }
            l.items = items;
        } else if (key.rfind("byte ", 0) == 0) {
            size_t at = static_cast<size_t>(
                Number(key.substr(5), 0, kLessonSectionSize - 1, "the byte offset"));
            l.bytes.emplace_back(at, static_cast<uint8_t>(Number(value, 0, 255, "a byte")));
        } else if (key.rfind("word ", 0) == 0) {
            // The highest offset is one lower than for a byte, because a word also fills the next
            // position.
            size_t at = static_cast<size_t>(
                Number(key.substr(5), 0, kLessonSectionSize - 2, "the word offset"));
            auto v = static_cast<uint16_t>(Number(value, 0, 65535, "a word"));
            // The low byte goes first: 300 is stored as 44 at the offset and 1 after it, since 300
            // = 1 * 256 + 44.
            l.bytes.emplace_back(at, static_cast<uint8_t>(v & 0xFF));
            l.bytes.emplace_back(at + 1, static_cast<uint8_t>(v >> 8));
        } else if (IsOptionKey(key)) {
            // Kept with its line number, because the checks run only when the lesson ends and must
            // still name this line.
            l.options.emplace_back(lineNo_, key, value);
        } else {
            Fail("unknown lesson key \"" + key + "\"");
        }
    }

    void FinishLesson() {
        if (!lesson_) return;
        // The lesson is moved out and the pending one cleared, so lines that follow cannot add to
        // a lesson already stored.
        LessonSource l = std::move(*lesson_);
        lesson_.reset();
        int saved = lineNo_;
        // Errors from here on concern the lesson as a whole, so they name its heading instead of
        // the line reached by now.
        lineNo_ = l.line;
        if (!l.haveExercise) Fail("the lesson has no exercise");
        if (!l.haveQuestions) Fail("the lesson has no question count");
        if (l.item.title.empty()) Fail("the lesson has no title");
        if (l.item.fallbackPercent > l.item.passPercent)
            Fail("the fall-back percentage lies above the pass percentage");
        const int e = l.item.exercise;
        // Settings are laid in a fixed order: the setup first, then the items, the word options
        // and finally the raw bytes. Each step may override the one before, whatever the order of
        // the lines in the source.
        tExSetupV5 setup = l.setup ? *l.setup : DefaultSetup();
        if (l.items) {
            if (RecordKindOf(e) != ExerciseRecordKind::Tone)
                Fail("items belong to exercises 1, 2, 3, 7, 8, 10 and 12");
            auto& tone = setup.ToneEx(e);
            // The selection of the setup is cleared first, so that the list replaces it instead of
            // adding to it.
            for (int i = 1; i <= tToneExSetup::kItemCount; ++i)
                tone.SetItem(i, false);
            for (int i : *l.items)
                tone.SetItem(i, true);
        }
        ApplyOptions(l, setup);
        // Only the part of the setup that belongs to this exercise goes into the lesson. It is
        // taken after all settings are made, and the copy is cut at the size of the lesson's
        // section.
        auto part = setup.ExercisePart(e);
        std::copy_n(part.begin(), std::min(part.size(), kLessonSectionSize),
                    l.item.section.begin());
        for (auto [at, v] : l.bytes)
            l.item.section[at] = v;
        // Lessons are grouped by exercise and keep their source order within each group, which the
        // table of running totals in Run relies on.
        course_.lessons[static_cast<size_t>(e - 1)].push_back(std::move(l.item));
        lineNo_ = saved;
    }

    // The words of a value, lower case, split at blanks and commas.
    static std::vector<std::string> Words(const std::string& value) {
        std::vector<std::string> words;
        std::string w;
        // The added blank flushes the last word. "Up, Down" gives "up" and "down", and runs of
        // blanks and commas yield no empty words.
        for (char c : value + " ") {
            if (c == ' ' || c == '\t' || c == ',') {
                if (!w.empty()) words.push_back(w);
                w.clear();
            } else {
                // The cast to unsigned char is needed because tolower is undefined for negative
                // values, which bytes of UTF-8 text can have as char.
                w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
        }
        return words;
    }

    bool YesNo(const std::string& value, const char* what) const {
        // Exactly one word is accepted, so an empty value or "yes no" is an error and not taken as
        // no.
        auto w = Words(value);
        if (w.size() == 1 && (w[0] == "yes" || w[0] == "on")) return true;
        if (w.size() == 1 && (w[0] == "no" || w[0] == "off")) return false;
        Fail(std::string(what) + " is yes or no");
    }

    static bool IsToneOptionKey(const std::string& key) {
        return key == "play" || key == "common root" || key == "voicing";
    }
    // A new option needs its name here or in IsToneOptionKey and also a branch in ToneOption or
    // RhythmOption. Those chains have no final else, so a name without a branch would be accepted
    // and have no effect.
    static bool IsOptionKey(const std::string& key) {
        static const char* const kRhythmKeys[] = {"time",  "notes", "bars",  "tempo",
                                                  "rests", "ties",  "swing", "strictness"};
        return IsToneOptionKey(key) ||
               std::find_if(std::begin(kRhythmKeys), std::end(kRhythmKeys),
                            [&](const char* k) { return key == k; }) != std::end(kRhythmKeys);
    }

    void ToneOption(tToneExSetup& t, int e, const std::string& key, const std::string& value) {
        if (key == "play") {
            // All three styles start as off, so the line replaces those of the setup: "play: up,
            // together" sets ascending and harmonic and clears descending.
            bool harmonic = false, up = false, down = false;
            for (const auto& w : Words(value)) {
                if (w == "harmonic" || w == "together")
                    harmonic = true;
                else if (w == "ascending" || w == "up")
                    up = true;
                else if (w == "descending" || w == "down")
                    down = true;
                else
                    Fail("\"" + w +
                         "\" is no play style; they are ascending, descending and "
                         "harmonic");
            }
            if (!harmonic && !up && !down) Fail("the lesson needs at least one play style");
            t.SetPlayStyles(harmonic, up, down);
        } else if (key == "common root") {
            if (e != 3) Fail("a common root belongs to interval comparison (exercise 3)");
            t.SetCommonRoot(YesNo(value, "common root"));
        } else if (key == "voicing") {
            if (e != 1) Fail("voicings belong to chord identification (exercise 1)");
            auto w = Words(value);
            std::string v = w.empty() ? "" : w[0];
            // "root" and "root position" mean the same. The values 0, 1 and 2 are the ones the
            // course listing turns back into words.
            if (v == "root" && (w.size() == 1 || (w.size() == 2 && w[1] == "position")))
                t.SetVoicing(0);
            else if (v == "closed" && w.size() == 1)
                t.SetVoicing(1);
            else if (v == "open" && w.size() == 1)
                t.SetVoicing(2);
            else
                Fail("the voicing is root position, closed or open");
        }
    }

    void RhythmOption(tRhythmExSetup& r, int e, const std::string& key, const std::string& value) {
        if (key == "time") {
            // The set starts empty, so the line replaces the signatures of the setup. Bits are
            // numbered from 1 like the signatures, which leaves 0 free to mean not found.
            TimeSignatureSet chosen;
            for (const auto& w : Words(value)) {
                int found = 0;
                for (int n = 1; n <= kTimeSignatureCount; ++n)
                    if (TimeSignatureWord(n) == w) found = n;
                if (found == 0) Fail("\"" + w + "\" is no time signature of the rhythm options");
                chosen.set(static_cast<size_t>(found));
            }
            if (chosen.none()) Fail("the lesson needs at least one time signature");
            r.SetTimeSignatures(chosen);
        } else if (key == "notes") {
            // Works like the time signatures: words are looked up by number, and the finished set
            // replaces the one in the setup.
            NoteEntrySet chosen;
            for (const auto& w : Words(value)) {
                int found = 0;
                for (int n = 1; n <= kNoteEntryCount; ++n)
                    if (NoteEntryWord(n) == w) found = n;
                if (found == 0)
                    Fail("\"" + w +
                         "\" is no note value of the rhythm options (as quarter, "
                         "two-eighths, dotted-quarter, eighth-triplet, syncopation)");
                chosen.set(static_cast<size_t>(found));
            }
            if (chosen.none()) Fail("the lesson needs at least one note value");
            r.SetNoteEntries(chosen);
        } else if (key == "bars") {
            r.SetBars(static_cast<int>(
                Number(value, tRhythmExSetup::kMinBars, tRhythmExSetup::kMaxBars, "the bars")));
        } else if (key == "tempo") {
            r.SetSpeed(static_cast<int>(
                Number(value, tRhythmExSetup::kMinSpeed, tRhythmExSetup::kMaxSpeed, "the tempo")));
        } else if (key == "rests") {
            r.SetRests(YesNo(value, "rests"));
        } else if (key == "ties") {
            bool ties = YesNo(value, "ties");
            // Only switching ties on is refused for exercise 6; "ties: no" is accepted there.
            if (ties && e == 6) Fail("exercise 6 has no ties");
            r.SetTies(ties);
        } else if (key == "swing") {
            // The words are gathered as bits, so "eighths, sixteenths" gives 3 and "none" gives 0.
            // "none" adds no bit but does not clear those set by other words.
            uint8_t bits = 0;
            for (const auto& w : Words(value)) {
                if (w == "eighths")
                    bits |= 1;
                else if (w == "sixteenths")
                    bits |= 2;
                else if (w != "none" && w != "no")
                    Fail("the swing is none, eighths or sixteenths");
            }
            r.SetSwing(bits);
        } else if (key == "strictness") {
            auto w = Words(value);
            std::string v = w.size() == 1 ? w[0] : "";
            if (v == "lenient")
                r.SetStrictness(0);
            else if (v == "normal")
                r.SetStrictness(1);
            else if (v == "strict")
                r.SetStrictness(2);
            else
                Fail("the strictness is lenient, normal or strict");
        }
    }

    // The rhythm options must be ones the generator can fill every bar with, as the options
    // dialog keeps them.
    void CheckRhythm(const tRhythmExSetup& r) const {
        const NoteEntrySet entries = r.NoteEntries();
        const TimeSignatureSet signatures = r.TimeSignatures();
        if (entries.none()) Fail("the lesson chooses no note values");
        // The fitting runs on a copy, and a difference is reported instead of being adopted, so a
        // course never gets note values its source did not choose.
        NoteEntrySet fitted = entries;
        FitNoteValues(fitted, signatures, FitMode::AddPlain);
        if (fitted != entries) {
            std::string dropped, added;
            for (int n = 1; n <= kNoteEntryCount; ++n) {
                std::string w(NoteEntryWord(n));
                // Comparing the two sets shows what to change: an entry only in the chosen set is
                // listed after "drop", one only in the fitted set after "add".
                if (entries.test(size_t(n)) && !fitted.test(size_t(n))) dropped += " " + w;
                if (!entries.test(size_t(n)) && fitted.test(size_t(n))) added += " " + w;
            }
            std::string what = "the note values cannot fill the bars of the time signatures";
            if (!dropped.empty()) what += "; drop" + dropped;
            if (!added.empty()) what += "; add" + added;
            Fail(what);
        }
        // Swing is checked after the fit, so it is judged on note values already known to fill the
        // bars.
        if (r.Swing() & 1) {
            for (int s = 1; s <= kTimeSignatureCount; ++s)
                if (signatures.test(size_t(s)) && s != 3 && s != 4 && s != 12)
                    Fail("swing eighths go with 3/4, 4/4 and 5/4 only, not " +
                         TimeSignatureWord(s));
            // By the order of NoteEntryWord these are thirty-second, dotted-sixteenth,
            // two-thirty-seconds and four-thirty-seconds.
            for (int n : {6, 15, 21, 22})
                if (entries.test(size_t(n)))
                    Fail("swing eighths do not go with " + std::string(NoteEntryWord(n)));
        }
        if ((r.Swing() & 2) && !entries.test(size_t{kSixteenthNote}))
            Fail("swing sixteenths need the sixteenth among the note values");
    }

    // Must run before FinishLesson copies the exercise's part out of the setup, since it changes
    // that setup in place.
    void ApplyOptions(const LessonSource& l, tExSetupV5& setup) {
        const int e = l.item.exercise;
        const int saved = lineNo_;
        bool rhythm = false;
        for (const auto& [line, key, value] : l.options) {
            // Each option is reported at its own line, although the reading has already passed it.
            lineNo_ = line;
            if (IsToneOptionKey(key)) {
                if (RecordKindOf(e) != ExerciseRecordKind::Tone)
                    Fail("\"" + key + "\" belongs to exercises 1, 2, 3, 7, 8, 10 and 12");
                ToneOption(setup.ToneEx(e), e, key, value);
            } else {
                if (RecordKindOf(e) != ExerciseRecordKind::Rhythm)
                    Fail("\"" + key + "\" belongs to the rhythm exercises 4, 5, 6 and 11");
                RhythmOption(setup.RhythmEx(e), e, key, value);
                rhythm = true;
            }
        }
        // The combined check waits until all options are in, because time signatures, note values
        // and swing limit each other and may be written in any order. It names the lesson's
        // heading, as no single line is to blame.
        lineNo_ = l.line;
        // Runs only when the lesson has a rhythm option line. Rhythm settings that come from the
        // setup alone are stored as they are.
        if (rhythm) CheckRhythm(setup.RhythmEx(e));
        lineNo_ = saved;
    }

    std::filesystem::path folder_;
    CompiledCourse course_;
    // Empty until the first [lesson]; its presence decides whether a key belongs to the course or
    // to a lesson.
    std::optional<LessonSource> lesson_;
    int lineNo_ = 0;
};

}  // namespace

std::string_view NoteEntryWord(int entry) {
    // The position in this list is the entry number minus one. CheckRhythm names entries by
    // number, so moving a word changes both what sources mean and what is checked.
    static constexpr std::string_view kWords[kNoteEntryCount] = {"whole",
                                                                 "half",
                                                                 "quarter",
                                                                 "eighth",
                                                                 "sixteenth",
                                                                 "thirty-second",
                                                                 "half-triplet",
                                                                 "quarter-triplet",
                                                                 "eighth-triplet",
                                                                 "sixteenth-triplet",
                                                                 "dotted-whole",
                                                                 "dotted-half",
                                                                 "dotted-quarter",
                                                                 "dotted-eighth",
                                                                 "dotted-sixteenth",
                                                                 "two-eighths",
                                                                 "three-eighths",
                                                                 "two-sixteenths",
                                                                 "three-sixteenths",
                                                                 "four-sixteenths",
                                                                 "two-thirty-seconds",
                                                                 "four-thirty-seconds",
                                                                 "syncopation"};
    // Numbers outside the list give an empty word. The views point to static text and stay valid
    // for the whole run.
    if (entry < 1 || entry > kNoteEntryCount) return {};
    return kWords[entry - 1];
}

std::string TimeSignatureWord(int signature) {
    // Checked before the lookup; an unknown number gives an empty string. A signature with
    // numerator 6 and denominator 8 gives "6/8", the form the "time" key expects.
    if (signature < 1 || signature > kTimeSignatureCount) return {};
    const tTimeSignature& t = TimeSignatureNo(signature);
    return std::to_string(t.numerator) + "/" + std::to_string(t.denominator);
}

CompiledCourse CompileCourse(std::string_view source, const std::filesystem::path& sourceFolder) {
    return Compiler(sourceFolder).Run(source);
}

CompiledCourse CompileCourseFile(const std::filesystem::path& source,
                                 const std::filesystem::path& out) {
    auto bytes = ReadWholeFile(source);
    CompiledCourse course =
        CompileCourse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                      source.parent_path());
    // Reached only when the whole source has compiled, since an error throws earlier. A failed
    // compilation therefore leaves an existing output file untouched.
    WriteFileAtomic(out, course.Bytes());
    return course;
}

}  // namespace vl
