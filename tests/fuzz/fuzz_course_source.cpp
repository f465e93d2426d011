// Course sources (docs/course-source.md) through the compiler; the course it makes is read
// back.
#include <string_view>

#include "base/byte_io.h"
#include "tests/fuzz/fuzz_support.h"
#include "tutor/course_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vl::fuzz::Quiet();
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    try {
        // Setup files named in the source are looked for in an empty folder.
        vl::CompiledCourse c = vl::CompileCourse(source, vl::fuzz::ScratchFolder());
        // Whatever the compiler accepts makes a course file the reader takes whole (texts go
        // through the code page, so they are compared by the reader's own round trip only).
        const auto bytes = c.Bytes();
        vl::CourseFile back = vl::ParseCourseFile(bytes);
        for (size_t e = 0; e < back.lessons.size(); ++e)
            VL_FUZZ_CHECK(back.lessons[e].size() == c.lessons[e].size());
    } catch (const vl::CourseSourceError&) {
    }
    return 0;
}
