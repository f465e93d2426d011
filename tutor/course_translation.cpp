/*
 * Merges a translated texts file into a course source and compiles the result. ReadTexts parses
 * and checks the whole texts file first, so ApplyCourseTexts can rely on each lesson having an
 * exercise, a title and text. The source is then walked once, pairing its nth [lesson] with the
 * nth of the texts, and lines that are not replaced are copied through. Mismatches throw, so a
 * caller gets a whole merged source or none.
 */
#include "tutor/course_translation.h"

#include <optional>
#include <vector>

#include "base/files.h"
#include "tutor/course_compiler.h"

namespace vl {

namespace {

struct TranslatedLesson {
    int line = 0;  // of its [lesson]
    int exercise = -1;
    std::optional<std::string> title;
    std::vector<std::string> text;  // the "| ..." lines as they stand
};

struct Texts {
    std::optional<std::string> title, author;
    std::vector<std::string> description;  // the "description: ..." lines as they stand
    std::vector<TranslatedLesson> lessons;
};

// The views point into s, so its buffer must outlive them. A newline at the very end adds no empty
// line, while blank lines in between are kept, so counting the results gives the file's line
// numbers.
std::vector<std::string_view> Lines(std::string_view s) {
    std::vector<std::string_view> lines;
    while (!s.empty()) {
        const size_t end = s.find('\n');
        std::string_view line = s.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        s.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

bool Starts(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

[[noreturn]] void Fail(int line, const std::string& what) {
    throw CourseSourceError("texts line " + std::to_string(line) + ": " + what);
}

int ExerciseNumber(std::string_view value, int line) {
    value = TrimLeft(value);
    int n = 0;
    if (value.empty()) Fail(line, "the exercise number is missing");
    for (char c : value) {
        // Testing n before the multiplication prevents overflow: 100 may still take one more
        // digit, 101 may not, so the largest result is 1009. A trailing blank is rejected like a
        // letter.
        if (c < '0' || c > '9' || n > 100) Fail(line, "the exercise is not a number");
        n = n * 10 + (c - '0');
    }
    return n;
}

Texts ReadTexts(std::string_view texts) {
    Texts t;
    int number = 0;
    for (std::string_view raw : Lines(texts)) {
        ++number;
        const std::string_view line = TrimLeft(raw);
        if (line.empty() || line.front() == '#') continue;
        // Fetched anew for each line because the push_back below may move the lessons in memory.
        // While it is null, a line belongs to the course itself.
        TranslatedLesson* lesson = t.lessons.empty() ? nullptr : &t.lessons.back();
        if (line == "[lesson]") {
            t.lessons.push_back({number, -1, std::nullopt, {}});
        } else if (Starts(line, "title:")) {
            auto& title = lesson ? lesson->title : t.title;
            if (title) Fail(number, "a second title");
            title = std::string(line);
        } else if (!lesson && Starts(line, "author:")) {
            t.author = std::string(line);
        } else if (!lesson && Starts(line, "description:")) {
            t.description.emplace_back(line);
        } else if (lesson && Starts(line, "exercise:")) {
            lesson->exercise = ExerciseNumber(line.substr(9), number);
        } else if (lesson && line.front() == '|') {
            lesson->text.emplace_back(line);
        } else {
            Fail(number,
                 "only titles, authors, descriptions, exercise numbers and text lines "
                 "belong in a texts file");
        }
    }
    if (!t.title) Fail(1, "the course has no title");
    // Checked only at the end, as the lines of a lesson may come in any order; the error names the
    // line of its [lesson].
    for (const auto& l : t.lessons) {
        if (l.exercise < 0) Fail(l.line, "the lesson does not say its exercise");
        if (!l.title) Fail(l.line, "the lesson has no title");
        if (l.text.empty()) Fail(l.line, "the lesson has no text");
    }
    return t;
}

}  // namespace

std::string ApplyCourseTexts(std::string_view source, std::string_view textsFile) {
    const Texts texts = ReadTexts(textsFile);
    std::string out;
    auto emit = [&out](std::string_view line) {
        out.append(line);
        out.push_back('\n');
    };
    int lesson = -1;  // index of the source's current lesson; -1 before the first
    bool descriptionDone = false, textDone = false;
    int number = 0;
    for (std::string_view raw : Lines(source)) {
        ++number;
        const std::string_view line = TrimLeft(raw);
        if (line == "[lesson]") {
            ++lesson;
            textDone = false;
            if (lesson >= static_cast<int>(texts.lessons.size()))
                throw CourseSourceError("texts: the source has more lessons than the texts (" +
                                        std::to_string(texts.lessons.size()) + ")");
            emit(raw);
            continue;
        }
        if (lesson < 0) {
            if (Starts(line, "title:")) {
                emit(*texts.title);
            } else if (Starts(line, "author:") && texts.author) {
                emit(*texts.author);
            } else if (Starts(line, "description:") && !texts.description.empty()) {
                // The first description line of the source gives way to the whole translated block
                // and later ones are dropped, so the lengths may differ: three source lines and
                // two translated ones come out as two.
                if (!descriptionDone)
                    for (const auto& d : texts.description)
                        emit(d);
                descriptionDone = true;
            } else {
                emit(raw);
            }
            continue;
        }
        const TranslatedLesson& t = texts.lessons[static_cast<size_t>(lesson)];
        if (Starts(line, "title:")) {
            emit(*t.title);
        } else if (Starts(line, "exercise:")) {
            // A bad number in the source is left for the compiler to report.
            int exercise = t.exercise;
            try {
                exercise = ExerciseNumber(line.substr(9), number);
            } catch (const CourseSourceError&) {
            }
            // After a bad number exercise still equals t.exercise, so this test passes and the raw
            // line is copied.
            if (exercise != t.exercise)
                Fail(t.line, "lesson " + std::to_string(lesson + 1) + " is of exercise " +
                                 std::to_string(exercise) + " in the source, not " +
                                 std::to_string(t.exercise));
            emit(raw);
        } else if (line.front() == '|') {
            // Replaced as one block like the description, but textDone starts afresh at each
            // [lesson].
            if (!textDone)
                for (const auto& l : t.text)
                    emit(l);
            textDone = true;
        } else {
            emit(raw);
        }
    }
    // A surplus in the source has already thrown, so only the texts can have more here and the
    // index is in range: with 2 source lessons and 3 in the texts, lesson is 1 and the error names
    // the line of texts.lessons[2].
    if (lesson + 1 != static_cast<int>(texts.lessons.size()))
        Fail(texts.lessons[static_cast<size_t>(lesson + 1)].line,
             "the texts have more lessons than the source (" + std::to_string(lesson + 1) + ")");
    return out;
}

CompiledCourse CompileTranslatedCourseFile(const std::filesystem::path& source,
                                           const std::filesystem::path& texts,
                                           const std::filesystem::path& out) {
    auto asText = [](const std::vector<uint8_t>& bytes) {
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    const std::string merged =
        ApplyCourseTexts(asText(ReadWholeFile(source)), asText(ReadWholeFile(texts)));
    // Compiling comes before writing, so an exception from the merge or the compiler leaves the
    // file at out untouched.
    CompiledCourse course = CompileCourse(merged, source.parent_path());
    WriteFileAtomic(out, course.Bytes());
    return course;
}

}  // namespace vl
