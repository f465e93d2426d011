// Folders for courses, the example courses compiled from tests/data/courses, messages recorded.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/files.h"
#include "base/messages.h"
#include "tutor/course_compiler.h"
#include "tutor/tutor_course.h"

namespace vltest {
using namespace vl;

// Compiles the sample courses in memory and gives a test its own temporary folder tree, with a
// recorder for messages. SetUp names both course folders but creates just the language one;
// TearDown detaches the recorder and deletes the tree.
inline std::filesystem::path CourseSource(const char* name) {
    return std::filesystem::path(VL_TEST_DATA) / "courses" / name;
}

inline CompiledCourse Example(const char* name) {
    auto bytes = ReadWholeFile(CourseSource(name));
    // The view points into bytes, which must live until the compiler returns.
    return CompileCourse(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
        CourseSource(name).parent_path());
}

class TutorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vl-tutor-XXXXXX";
        // mkdtemp writes the final name over the X characters, so tmpl has to be a writable array.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
        folders.common = root / "Common";
        folders.language = root / "Language";
        std::filesystem::create_directories(folders.language);
        SetMessageSink(&messages);
    }
    void TearDown() override {
        // The sink is a member of this object and must be detached before it is destroyed.
        SetMessageSink(nullptr);
        std::filesystem::remove_all(root);
    }
    std::filesystem::path Put(const std::filesystem::path& where,
                              const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories(where.parent_path());
        WriteFileAtomic(where, bytes);
        return where;
    }
    std::filesystem::path root;
    TutorFolders folders;
    RecordingMessageSink messages;
};

}  // namespace vltest
