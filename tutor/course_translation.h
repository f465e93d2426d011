// Courses in other languages are made from the same course source: a texts file gives the
// course's title, author and description and, lesson by lesson in the order of the source,
// each lesson's title and text. Applying it yields the source with those lines replaced, so
// every setting of every lesson stays exactly the one of the original course.
//
// Texts file: UTF-8, blank lines and lines starting with "#" ignored. Before the first
// lesson `title:`, `author:` and `description:` lines (as in the source). Then for each lesson
// of the source, in order, `[lesson]`, `exercise: N` (checked against the source, so a lesson
// left out or moved is found), `title: TEXT` and the `| TEXT` lines of its text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vl {

// The source with the texts applied. Throws CourseSourceError ("texts line N: ..." or
// "texts: ..." for a lesson the texts lack) when the
// texts do not match the source: another number of lessons, another exercise, a lesson
// without a title or a text, or a line that is not one of the above.
std::string ApplyCourseTexts(std::string_view source, std::string_view texts);

// Reads both files, applies the texts, compiles the result (setup files are looked for beside
// the source) and writes the course file.
struct CompiledCourse;
CompiledCourse CompileTranslatedCourseFile(const std::filesystem::path& source,
                                           const std::filesystem::path& texts,
                                           const std::filesystem::path& out);

}  // namespace vl
