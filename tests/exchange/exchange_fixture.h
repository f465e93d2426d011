// A source installation with a user who has runs, tutor state and an own course, the target
// folders an import goes to, and a picture of every file below a folder to prove that a
// refused import changed nothing.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/paths.h"
#include "exchange/exchange_files.h"
#include "exchange/user_archive.h"
#include "exchange/user_import.h"
#include "tests/store/store_fixture.h"
#include "tutor/course_compiler.h"

namespace vltest {
using namespace vl;

// Every file below a folder with its bytes and modification time.
struct FolderPicture {
    std::map<std::string, std::pair<std::vector<uint8_t>, std::filesystem::file_time_type>> files;
    static FolderPicture Of(const std::filesystem::path& root) {
        FolderPicture p;
        std::error_code ec;
        if (!std::filesystem::exists(root, ec)) return p;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            if (!e.is_regular_file()) continue;
            p.files[std::filesystem::relative(e.path(), root).string()] = {
                ReadWholeFile(e.path()), std::filesystem::last_write_time(e.path())};
        }
        return p;
    }
    bool operator==(const FolderPicture& o) const { return files == o.files; }
};

// One archive entry as a test builds it: any name, any bytes, any kind of file.
struct RawEntry {
    std::string name;
    std::vector<uint8_t> bytes;
    mode_t mode = S_IFREG | 0644;
};

// Writes the entries with libzip as they are, whatever they claim to be.
inline void WriteRawZip(const std::filesystem::path& path, const std::vector<RawEntry>& entries) {
    std::filesystem::remove(path);
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &err);
    ASSERT_NE(za, nullptr);
    for (const RawEntry& e : entries) {
        zip_source_t* src = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
        ASSERT_NE(src, nullptr);
        const zip_int64_t i = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_RAW);
        ASSERT_GE(i, 0) << e.name << ": " << zip_strerror(za);
        zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(e.mode) << 16);
    }
    ASSERT_EQ(zip_close(za), 0);
}

class ExchangeTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        common = root / "Common";
        std::filesystem::create_directories(common);
        // Temporary folders of the import go here, where the test can see them.
        tmp = root / "tmp";
        std::filesystem::create_directories(tmp);
        oldTmp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
        setenv("TMPDIR", tmp.c_str(), 1);
        target = root / "target";
        std::filesystem::create_directories(target / "Common");
    }
    void TearDown() override {
        if (oldTmp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", oldTmp.c_str(), 1);
        StoreTest::TearDown();
    }

    static std::vector<uint8_t> CourseBytes() {
        std::ifstream in(std::string(VL_TEST_DATA) + "/courses/first_steps.course");
        std::string source((std::istreambuf_iterator<char>(in)), {});
        return CompileCourse(source, std::string(VL_TEST_DATA) + "/courses").Bytes();
    }

    // Jane Doe with three runs (one with a detail), lesson 4 of exercise 2 in her own course.
    TFileUserV5 MakeSourceUser() {
        UserStore store(data);
        EXPECT_TRUE(store.ChooseStartupUser({"jdoe", "Jane_Doe"}));
        TFileUserV5 u = store.CurrentUser()->Record();
        u.SetEmail("jane@example.org");
        u.SetCurrentCourse(2);
        u.SetLessonPointer(2, 2, 4);
        u.SetLessonPointer(2, 1, 3);
        u.SetOtherCoursePath(MarkCommonPath("My course.tut"));
        EXPECT_TRUE(store.SaveUser(u, true));
        WriteFileAtomic(common / "My course.tut", CourseBytes());
        TFileResultHeaderV5 a = Run(u.Id(), 1, Day(2025, 3, 1, 9, 30), 8, 10, "Triads");
        a.SetItem(1, 3, 4);
        EXPECT_TRUE(store.AppendResultBlock(a, std::vector{TFileResultExtV5::Make(1, 2, "Mine")}));
        EXPECT_TRUE(store.AppendResultBlock(Run(u.Id(), 2, Day(2025, 3, 2), 5, 9), {}));
        EXPECT_TRUE(store.AppendResultBlock(Run(u.Id(), 5, Day(2025, 3, 3), 91, 8, "Rhythm"), {}));
        return u;
    }

    std::filesystem::path Export(const TFileUserV5& u, const std::string& name = "jane.zip") {
        UserStore store(data);
        auto path = root / name;
        auto out = ExportUserData(store, u, exchange_part::kTutorPart | exchange_part::kResults,
                                  path, common);
        EXPECT_TRUE(out.ok) << out.failure.Line();
        return path;
    }

    ImportTarget TargetFolders() const {
        ImportTarget t;
        t.commonFolder = target / "Common";
        return t;
    }

    std::filesystem::path common, tmp, target;
    std::string oldTmp;
};

}  // namespace vltest
