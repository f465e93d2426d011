// The course compiler: a readable text source made into a version 5 course file. The source
// format is described in docs/course-source.md.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tutor/course_file.h"

namespace vl {

// A mistake in a course source; what() begins with "line N: ".
class CourseSourceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct CompiledCourse {
    tTutorHeaderV5 header;
    tChordData catalog;
    std::array<std::vector<TTutorItemV5>, 12> lessons;  // by exercise, in source order
    std::vector<uint8_t> Bytes() const { return CourseFileBytes(header, catalog, lessons); }
};

// The words a course source uses for the rhythm options: note entries 1..23 ("quarter",
// "two-eighths", "dotted-half", "eighth-triplet", "syncopation") and time signatures 1..14
// ("3/4"); empty for other numbers.
std::string_view NoteEntryWord(int entry);
std::string TimeSignatureWord(int signature);

// Compiles UTF-8 source text; setup files named in it are looked for in `sourceFolder`.
// Throws CourseSourceError.
CompiledCourse CompileCourse(std::string_view source, const std::filesystem::path& sourceFolder);
// Reads and compiles a source file and writes the course file (replacing it whole).
CompiledCourse CompileCourseFile(const std::filesystem::path& source,
                                 const std::filesystem::path& out);

}  // namespace vl
