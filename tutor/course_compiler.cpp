#include "tutor/course_compiler.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>

#include "base/codepage.h"
#include "base/files.h"
#include "music/catalog.h"
#include "setup/setup_file.h"
#include "setup/setup_record.h"

namespace vl {
namespace {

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
    int line = 0;
    int textLines = 0;
    bool haveExercise = false, haveQuestions = false;
    std::optional<tExSetupV5> setup;
    std::optional<std::vector<int>> items;
    std::vector<std::pair<size_t, uint8_t>> bytes;
};

class Compiler {
  public:
    explicit Compiler(std::filesystem::path folder) : folder_(std::move(folder)) {
        course_.catalog = BuiltInCatalog();
        course_.header.table.fill(0);
    }

    CompiledCourse Run(std::string_view source) {
        std::istringstream in{std::string(source)};
        std::string line;
        while (std::getline(in, line)) {
            ++lineNo_;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            Line(line);
        }
        FinishLesson();
        if (course_.header.title.empty()) Fail("the course has no title");
        size_t total = 0;
        for (const auto& l : course_.lessons)
            total += l.size();
        if (total == 0) Fail("the course has no lessons");
        if (total > 2000) Fail("more than 2000 lessons");
        int16_t at = 0;
        for (size_t e = 1; e <= 19; ++e) {
            if (e <= 12)
                at = static_cast<int16_t>(at + static_cast<int16_t>(course_.lessons[e - 1].size()));
            course_.header.table[e] = at;
        }
        return std::move(course_);
    }

  private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw CourseSourceError("line " + std::to_string(std::max(lineNo_, 1)) + ": " + what);
    }

    long Number(std::string_view text, long lo, long hi, const char* what) const {
        std::string t = Trim(text);
        long v = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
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
        if (Utf8ToCp1252(text).size() > n)
            Fail(std::string(what) + " is longer than " + std::to_string(n) + " characters");
        return text;
    }

    void Line(const std::string& raw) {
        std::string t = Trim(raw);
        if (lesson_ && !t.empty() && t[0] == '|') {
            std::string text = t.size() > 1 && t[1] == ' ' ? t.substr(2) : t.substr(1);
            if (!lesson_->item.text.empty() || lesson_->textLines > 0) lesson_->item.text += "\r\n";
            lesson_->item.text += text;
            ++lesson_->textLines;
            if (Utf8ToCp1252(lesson_->item.text).size() > kLessonTextMax)
                Fail("the lesson text is longer than 2048 characters");
            return;
        }
        if (t.empty() || t[0] == '#') return;
        if (t == "[lesson]") {
            FinishLesson();
            lesson_.emplace();
            lesson_->line = lineNo_;
            return;
        }
        size_t colon = t.find(':');
        if (colon == std::string::npos) Fail("expected \"key: value\", not \"" + t + "\"");
        std::string key = Trim(std::string_view(t).substr(0, colon));
        std::string value = Trim(std::string_view(t).substr(colon + 1));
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
            std::string joined = h.description.empty() ? value : h.description + "\r\n" + value;
            h.description = Fitting(joined, 255, "the description");
        } else {
            CatalogEntry(key, value);
        }
    }

    // "chord 28 My chord", "scale 32 Whole tone" or "progression 36" with the tones (or
    // "root/code" chords) after the colon.
    void CatalogEntry(const std::string& key, const std::string& value) {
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
        if (entry <= BuiltInEntries(section) && section != CatalogSection::Progressions)
            Fail("entry " + std::to_string(entry) + " is a built-in one; user entries start at " +
                 std::to_string(BuiltInEntries(section) + 1));
        std::vector<tToneDef> tones;
        std::istringstream list(value);
        for (std::string w; list >> w;)
            tones.push_back(section == CatalogSection::Progressions ? Chord(w) : Tone(w));
        if (tones.empty() || tones.size() > kTonesPerEntry) Fail("an entry has 1 to 12 tones");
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
        int pitch = kCatalogReferencePitch + NaturalPc[letter] + 12 * octave - spelling;
        if (pitch < 0 || pitch > 127) Fail("\"" + w + "\" is outside the MIDI range");
        return {static_cast<int8_t>(pitch), static_cast<int8_t>(spelling), 255, 0};
    }

    // A chord of a progression: "root/code", the root as a tone and the chord type code.
    tToneDef Chord(const std::string& w) const {
        size_t slash = w.find('/');
        if (slash == std::string::npos) Fail("a progression chord is written root/code, as G/0");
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
                auto read = LoadSetupFile((folder_ / value).string());
                if (read.status != SetupReadStatus::Ok)
                    Fail("cannot use the setup file \"" + value + "\": " + read.detail);
                l.setup = read.setup;
            }
        } else if (key == "items") {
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
            size_t at = static_cast<size_t>(
                Number(key.substr(5), 0, kLessonSectionSize - 2, "the word offset"));
            auto v = static_cast<uint16_t>(Number(value, 0, 65535, "a word"));
            l.bytes.emplace_back(at, static_cast<uint8_t>(v & 0xFF));
            l.bytes.emplace_back(at + 1, static_cast<uint8_t>(v >> 8));
        } else {
            Fail("unknown lesson key \"" + key + "\"");
        }
    }

    void FinishLesson() {
        if (!lesson_) return;
        LessonSource l = std::move(*lesson_);
        lesson_.reset();
        int saved = lineNo_;
        lineNo_ = l.line;
        if (!l.haveExercise) Fail("the lesson has no exercise");
        if (!l.haveQuestions) Fail("the lesson has no question count");
        if (l.item.title.empty()) Fail("the lesson has no title");
        if (l.item.fallbackPercent > l.item.passPercent)
            Fail("the fall-back percentage lies above the pass percentage");
        const int e = l.item.exercise;
        tExSetupV5 setup = l.setup ? *l.setup : DefaultSetup();
        if (l.items) {
            if (RecordKindOf(e) != ExerciseRecordKind::Tone)
                Fail("items belong to exercises 1, 2, 3, 7, 8, 10 and 12");
            auto& tone = setup.ToneEx(e);
            for (int i = 1; i <= tToneExSetup::kItemCount; ++i)
                tone.SetItem(i, false);
            for (int i : *l.items)
                tone.SetItem(i, true);
        }
        auto part = setup.ExercisePart(e);
        std::copy_n(part.begin(), std::min(part.size(), kLessonSectionSize),
                    l.item.section.begin());
        for (auto [at, v] : l.bytes)
            l.item.section[at] = v;
        course_.lessons[static_cast<size_t>(e - 1)].push_back(std::move(l.item));
        lineNo_ = saved;
    }

    std::filesystem::path folder_;
    CompiledCourse course_;
    std::optional<LessonSource> lesson_;
    int lineNo_ = 0;
};

}  // namespace

CompiledCourse CompileCourse(std::string_view source, const std::filesystem::path& sourceFolder) {
    return Compiler(sourceFolder).Run(source);
}

CompiledCourse CompileCourseFile(const std::filesystem::path& source,
                                 const std::filesystem::path& out) {
    auto bytes = ReadWholeFile(source);
    CompiledCourse course =
        CompileCourse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                      source.parent_path());
    WriteFileAtomic(out, course.Bytes());
    return course;
}

}  // namespace vl
