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
        const auto bytes = c.Bytes();
        vl::CourseFile back = vl::ParseCourseFile(bytes);
        VL_FUZZ_CHECK(back.header.title == c.header.title);
    } catch (const vl::CourseSourceError&) {
    }
    return 0;
}
