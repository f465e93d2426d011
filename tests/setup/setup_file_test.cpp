/*
 * Checks reading and writing of exercise setup files: the readable layouts (versions 2, 4 and 5),
 * refusal of files with a wrong header or length, and the messages shown on failure. Every test
 * runs in a fixture that gives it a folder of its own and a recording message sink. A test writes
 * a file through WriteSetupFile or puts raw bytes down with Put, reads it back, then compares the
 * record and the sink's entries. The sink is shared with the whole program, so it has to be set
 * before the calls under test and taken away before the fixture dies.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/messages.h"
#include "base/texts.h"
#include "core/language/language_file.h"
#include "setup/setup_file.h"

namespace vl {
namespace {

namespace fs = std::filesystem;

class SetupFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vl_setup_file_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Leftovers of a run that was broken off would otherwise be found by this one, for the
        // folder name depends only on the test's name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        SetMessageSink(&sink_);
        SetInterfaceText(kTextSetupCaption, "Setup caption");
        SetInterfaceText(kTextSetupNotReadable, "Not a setup");
    }
    void TearDown() override {
        // sink_ is a member and dies with the fixture; without this the program would keep a
        // pointer to a dead object.
        SetMessageSink(nullptr);
        fs::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) const {
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before the path is returned.
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return Path(name);
    }
    // Gives a zero-filled file image of the wanted length with only the header in it: a length
    // byte, then the text. The size must have room for the whole header field; the smallest passed
    // here is 387.
    static std::vector<uint8_t> WithHeader(std::string_view header, size_t size) {
        std::vector<uint8_t> b(size);
        ShortString<15>::FromBytes(header).Store(b.data());
        return b;
    }
    // A setup that differs from the default in every kind of record.
    static tExSetupV5 Sample() {
        tExSetupV5 s = DefaultSetup();
        // Items count from 1. In the default, item 100 is off, the speed is 90 and melody byte 30
        // is 0, so each of these lines makes a difference.
        s.ToneEx(12).SetItem(100, true);
        s.RhythmEx(11).SetSpeed(144);
        s.MelodyEx().Bytes()[30] = 7;
        return s;
    }

    fs::path dir_;
    RecordingMessageSink sink_;
};

TEST_F(SetupFileTest, Version5FileIsTheRecordByteForByte) {
    const tExSetupV5 s = Sample();
    ASSERT_TRUE(WriteSetupFile(Path("a.kel"), s, false));
    const auto bytes = ReadWholeFile(Path("a.kel"));
    ASSERT_EQ(bytes.size(), tExSetupV5::kSize);
    // Compares as far as the file goes, which is why the size is asserted first: a longer file
    // would run past the record.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), s.Bytes().begin()));
    tExSetupV5 r;
    ASSERT_TRUE(ReadSetupFile(Path("a.kel"), false, r));
    EXPECT_EQ(r, s);
    EXPECT_TRUE(sink_.entries.empty());
}

TEST_F(SetupFileTest, OlderFormatIsWrittenAndReadAsVersion4) {
    const tExSetupV5 s = Sample();
    ASSERT_TRUE(WriteSetupFile(Path("old.kel"), s, true));
    const auto bytes = ReadWholeFile(Path("old.kel"));
    ASSERT_EQ(bytes.size(), tExSetupV4::kSize);
    EXPECT_EQ(tExSetupV4::FromBytes(bytes), ConvertSetupV5ToV4(s));
    const SetupFileContents c = LoadSetupFile(Path("old.kel"));
    ASSERT_EQ(c.status, SetupReadStatus::Ok);
    EXPECT_EQ(c.version, 4);
    // The expected value goes down to version 4 and up again instead of being s itself, so the
    // test does not demand that version 4 can hold all of version 5.
    EXPECT_EQ(c.setup, ConvertSetupV4ToV5(ConvertSetupV5ToV4(s)));
    // Writing what was read as version 4 again gives the same file.
    ASSERT_TRUE(WriteSetupFile(Path("again.kel"), c.setup, true));
    EXPECT_EQ(ReadWholeFile(Path("again.kel")), bytes);
}

TEST_F(SetupFileTest, Version2FilesOfBothLengthsAreRead) {
    tExSetupV2 v2;
    v2.SetHeaderText(kSetupHeaderV2);
    v2.Block(1)[2] = 1;   // chord 3
    v2.Block(5)[13] = 3;  // bars
    v2.Block(5)[29] = 9;  // the last byte of a rhythm block, moved in the long form
    v2.Block(9)[0] = 6;
    const auto shortFile =
        Put("short.kel", std::vector<uint8_t>(v2.Bytes().begin(), v2.Bytes().end() - 0));
    // The long form is another arrangement of the same record; folding it back must give v2 again,
    // byte 29 of block 5 included.
    const auto longForm = v2.ToLongFile();
    const auto longFile = Put("long.kel", std::vector<uint8_t>(longForm.begin(), longForm.end()));
    EXPECT_EQ(tExSetupV2::FromFile(longForm), v2);

    // Version 2 is brought up in two steps, by way of version 4; both file lengths must arrive at
    // this same setup.
    const tExSetupV5 expected = ConvertSetupV4ToV5(ConvertSetupV2ToV4(v2));
    for (const auto& file : {shortFile, longFile}) {
        const SetupFileContents c = LoadSetupFile(file);
        ASSERT_EQ(c.status, SetupReadStatus::Ok) << file << ": " << c.detail;
        EXPECT_EQ(c.version, 2);
        EXPECT_EQ(c.setup, expected);
    }
    // Byte 2 of block 1 counts from 0 and items count from 1, so it turns up as item 3.
    EXPECT_TRUE(expected.ToneEx(1).Item(3));
    EXPECT_EQ(expected.RhythmEx(5).Bars(), 3);
}

TEST_F(SetupFileTest, ShortUnknownAndDamagedFilesAreRejected) {
    auto damaged = WithHeader(kSetupHeaderV5, tExSetupV5::kSize);
    damaged[0] = 14;  // "Virandole 5.0" with a length byte one too long
    // The first three have a known header but a length that does not go with it, such as 1000
    // bytes where version 5 takes 1579. The five-byte file announces 13 characters and holds four.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"version 5 header, 1000 bytes", WithHeader(kSetupHeaderV5, 1000)},
        {"version 4 header, 600 bytes", WithHeader(kSetupHeaderV4, 600)},
        {"version 2 header, 387 bytes", WithHeader(kSetupHeaderV2, 387)},
        {"unknown version", WithHeader("Virandole 3.0", tExSetupV5::kSize)},
        {"damaged header", damaged},
        {"five bytes", std::vector<uint8_t>{13, 'V', 'i', 'r', 'a'}},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        const auto file = Put("bad.kel", c.bytes);
        // Starts from a setup unlike the default, so a reader that cleared or partly filled r
        // before failing would be caught below.
        tExSetupV5 r = Sample();
        sink_.entries.clear();
        EXPECT_FALSE(ReadSetupFile(file, false, r)) << c.what;
        EXPECT_EQ(r, Sample()) << c.what << ": the caller's setup must stay as it was";
        ASSERT_EQ(sink_.entries.size(), 1u) << c.what;
        EXPECT_EQ(sink_.entries[0].caption, "Setup caption");
        EXPECT_EQ(sink_.entries[0].text, "Not a setup");
        EXPECT_EQ(sink_.entries[0].buttons, MsgButtons::Ok);
        sink_.entries.clear();
        // Quiet changes only whether a message is shown; the result is false either way.
        EXPECT_FALSE(ReadSetupFile(file, true, r)) << c.what;
        EXPECT_TRUE(sink_.entries.empty()) << c.what << ": quiet shows nothing";
    }
}

TEST_F(SetupFileTest, TheShippedEnglishTextsNameTheProblem) {
    const LanguageFileContents english =
        ReadLanguageFile(fs::path(VL_SOURCE_DIR) / "Language" / "English.lan");
    for (int n : {kTextSetupCaption, kTextSetupNotReadable}) {
        ASSERT_TRUE(english.TextOf(n).has_value()) << n;
        // Replaces the made-up text from SetUp with the one in the language file. The assertion
        // comes first because the optional is dereferenced here.
        SetInterfaceText(n, *english.TextOf(n));
    }
    tExSetupV5 r;
    // 1579 is the right length for version 5, so the header text alone must cause the refusal.
    EXPECT_FALSE(ReadSetupFile(Put("bad.kel", WithHeader("Virandole 9.0", 1579)), false, r));
    ASSERT_EQ(sink_.entries.size(), 1u);
    EXPECT_EQ(sink_.entries[0].caption, "Attention");
    EXPECT_NE(sink_.entries[0].text.find("not an exercise setup"), std::string::npos);
}

TEST_F(SetupFileTest, MissingFileIsReportedUnlessQuiet) {
    tExSetupV5 r = Sample();
    EXPECT_FALSE(ReadSetupFile(Path("none.kel"), false, r));
    ASSERT_EQ(sink_.entries.size(), 1u);
    EXPECT_EQ(sink_.entries[0].caption, "Error");
    EXPECT_EQ(sink_.entries[0].text, "File does not exist:\r\n\r\n" + Path("none.kel"));
    EXPECT_EQ(sink_.entries[0].icon, MsgIcon::Error);
    EXPECT_FALSE(ReadSetupFile(Path("none.kel"), true, r));
    EXPECT_FALSE(ReadSetupFile("", false, r));
    // Still the one entry from the first call: the quiet read adds none, and an empty name is
    // refused without a message even though quiet is off.
    EXPECT_EQ(sink_.entries.size(), 1u);
    EXPECT_EQ(r, Sample());
}

TEST_F(SetupFileTest, AFailureWhileReadingIsReportedAndChangesNothing) {
    // A folder opens but cannot be read: the reading fails part way.
    fs::create_directories(dir_ / "folder.kel");
    tExSetupV5 r = Sample();
    // Quiet is on, yet one message is expected: it hushes a missing or unsuitable file, not a read
    // that breaks off.
    EXPECT_FALSE(ReadSetupFile(Path("folder.kel"), true, r));
    EXPECT_EQ(r, Sample());
    ASSERT_EQ(sink_.entries.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests for a prefix; what follows
    // it is left open.
    EXPECT_EQ(sink_.entries[0].text.rfind("Error loading file\r\n\r\n", 0), 0u)
        << sink_.entries[0].text;
    EXPECT_EQ(sink_.entries[0].icon, MsgIcon::Error);
}

TEST_F(SetupFileTest, CommonFolderNamesStayInTheCommonFolder) {
    const SetupFileContext context{dir_ / "common", {}};
    fs::create_directories(dir_ / "common");
    const tExSetupV5 s = Sample();
    ASSERT_TRUE(WriteSetupFile("$$COMMON$$\\course.kel", s, false, context));
    EXPECT_TRUE(fs::exists(dir_ / "common" / "course.kel"));
    tExSetupV5 r;
    ASSERT_TRUE(ReadSetupFile("$$COMMON$$\\course.kel", false, r, context));
    EXPECT_EQ(r, s);
    EXPECT_FALSE(ReadSetupFile("$$COMMON$$\\..\\a.kel", true, r, context));
    // The name would lead to dir_ itself, one level above the common folder. The write must fail
    // and leave no file there.
    EXPECT_FALSE(WriteSetupFile("$$COMMON$$\\..\\escape.kel", s, false, context));
    EXPECT_FALSE(fs::exists(dir_ / "escape.kel"));
    EXPECT_FALSE(ReadSetupFile("$$COMMON$$\\course.kel", true, r, {}));  // no common folder
}

TEST_F(SetupFileTest, AFailedWriteLeavesTheOldFile) {
    // A name so long that no temporary file can be made beside it.
    const std::string name =
        Put(std::string(250, 'k'),
            std::vector<uint8_t>(DefaultSetup().Bytes().begin(), DefaultSetup().Bytes().end()));
    std::string error;
    // The 250-character name fits the 255 bytes that Linux file systems commonly allow, but leaves
    // only five for whatever a temporary name adds. The write must give up there, before the old
    // file is touched.
    EXPECT_FALSE(WriteSetupFile(name, Sample(), false, {}, &error));
    EXPECT_FALSE(error.empty());
    tExSetupV5 r;
    ASSERT_TRUE(ReadSetupFile(name, false, r));
    EXPECT_EQ(r, DefaultSetup());
    // The folders on the way do not exist, and the writer is expected to fail instead of making
    // them.
    EXPECT_FALSE(WriteSetupFile(Path("no/such/folder.kel"), Sample(), false, {}, &error));
    EXPECT_FALSE(WriteSetupFile("", Sample(), false));
}

}  // namespace
}  // namespace vl
