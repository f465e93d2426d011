// Course files of versions 4 and 5: the header alone and the whole course.
#include "base/byte_io.h"
#include "tests/fuzz/fuzz_support.h"
#include "tutor/course_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vl::fuzz::Quiet();
    const std::span<const uint8_t> bytes(data, size);
    (void)vl::ParseCourseHeader(bytes);
    try {
        vl::CourseFile c = vl::LoadCourseFile(bytes);
        for (const auto& lessons : c.lessons)
            for (const auto& l : lessons)
                VL_FUZZ_CHECK(l.text.size() <= 4 * vl::kLessonTextMax);  // UTF-8 of at most 2048
    } catch (const vl::FormatError&) {
    }
    return 0;
}
