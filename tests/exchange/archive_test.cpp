// Archives that must be refused: hostile entry names, links, sizes, and exchange files changed
// after the export. Whatever the archive holds, a refused import changes nothing: not the
// user, not the results, not the course folder, and nothing is left in the temporary folder.
#include "exchange/exchange_texts.h"
#include "exchange_fixture.h"

namespace vl {
namespace {

using vltest::ExchangeTest;
using vltest::FolderPicture;
using vltest::RawEntry;
using vltest::WriteRawZip;

class RefusedArchiveTest : public ExchangeTest {
  protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        for (const auto& f : ReadUserArchive(Export(MakeSourceUser())))
            good.push_back({f.name, f.bytes});
        // The target: Jane on another computer, with a run of her own.
        UserStore there(target / "Data");
        ASSERT_TRUE(there.ChooseStartupUser({"jdoe", "Jane_Doe"}));
        ASSERT_TRUE(there.AppendResultBlock(
            Run(there.CurrentUser()->Record().Id(), 3, Day(2025, 2, 1), 7, 7), {}));
    }

    RawEntry& Entry(const std::string& name) {
        for (auto& e : good)
            if (e.name == name) return e;
        throw std::runtime_error("no entry " + name);
    }

    // Imports the entries as an archive; expects a refusal that changed nothing.
    ImportOutcome ExpectRefused(const std::vector<RawEntry>& entries, const char* what,
                                const ArchiveLimits& limits = {}) {
        const auto zip = root / "bad.zip";
        WriteRawZip(zip, entries);
        const auto before = FolderPicture::Of(target);
        UserStore there(target / "Data");
        there.ChooseStartupUser({"jdoe", ""});
        const TFileUserV5 userBefore = there.CurrentUser()->Record();
        ImportQuestions yes;  // even a user who says yes to everything is protected
        yes.otherUser = [](const std::string&, const std::string&) { return true; };
        yes.replaceCourse = [](const std::string&) { return true; };
        const ImportOutcome r = ImportUserArchive(there, zip, TargetFolders(), yes, limits);
        EXPECT_FALSE(r.ok) << what;
        EXPECT_TRUE(FolderPicture::Of(target) == before) << what;
        EXPECT_EQ(there.CurrentUser()->Record(), userBefore) << what;
        EXPECT_TRUE(std::filesystem::is_empty(tmp)) << what;
        return r;
    }

    std::vector<RawEntry> good;
};

TEST_F(RefusedArchiveTest, HostileEntriesAreRefusedBeforeAnythingIsWritten) {
    const RawEntry user = Entry("exuser.vl5");
    struct Case {
        const char* what;
        RawEntry extra;
        const char* reason;  // part of the one-line message
    };
    const Case cases[] = {
        {"parent folder", {"../exuser.vl5", user.bytes}, "\"..\""},
        {"parent inside", {"x/../../exuser.vl5", user.bytes}, "\"..\""},
        {"absolute name", {"/tmp/exuser.vl5", user.bytes}, "absolute"},
        {"drive letter", {"C:exuser.vl5", user.bytes}, "drive"},
        {"backslash", {"Common\\My course.tut", user.bytes}, "backslash"},
        {"folder name", {"Data/Users.da5", user.bytes}, "folder name"},
        {"symbolic link", {"Evil.tut", {'/', 'e', 't', 'c'}, S_IFLNK | 0777}, "symbolic link"},
        {"folder entry", {"Lessons.tut/", {}, S_IFDIR | 0755}, "folder"},
        {"unknown name", {"autorun.sh", {'e', 'c', 'h', 'o'}}, "not a file of an exported user"},
        {"second copy", {"EXDATA.vl5", Entry("exdata.vl5").bytes}, "twice"},
        {"second course", {"Other.tut", Entry("My course.tut").bytes}, "second course"},
        {"control character", {"My\ncourse.tut", user.bytes}, "control character"},
    };
    for (const Case& c : cases) {
        std::vector<RawEntry> entries = good;
        entries.push_back(c.extra);
        const ImportOutcome r = ExpectRefused(entries, c.what);
        EXPECT_EQ(r.failure.text, kTextArchiveRefused) << c.what;
        EXPECT_NE(r.failure.Line().find(c.reason), std::string::npos)
            << c.what << ": " << r.failure.Line();
        EXPECT_EQ(r.failure.Line().find('\n'), std::string::npos);
    }
}

TEST_F(RefusedArchiveTest, SizesPastTheirLimitAreRefused) {
    ArchiveLimits small;
    small.resultsBytes = 4096;
    small.courseBytes = 1024;
    // Zeros deflate to almost nothing: the stated size counts, not the packed one.
    std::vector<RawEntry> big = good;
    for (auto& e : big)
        if (e.name == "exresult.vl5") e.bytes.assign(1 << 20, 0);
    EXPECT_NE(ExpectRefused(big, "large results", small).failure.Line().find("larger"),
              std::string::npos);
    // The course file (a few kilobytes) past a limit of 1 KiB.
    small.resultsBytes = 1 << 20;
    EXPECT_NE(ExpectRefused(good, "large course", small).failure.Line().find("My course.tut"),
              std::string::npos);
    // The user record and the description have one size only.
    std::vector<RawEntry> shortUser = good;
    shortUser[0].bytes.resize(1000);
    EXPECT_NE(ExpectRefused(shortUser, "short user record").failure.Line().find("wrong size"),
              std::string::npos);
    std::vector<RawEntry> longData = good;
    longData[1].bytes.resize(21);
    EXPECT_NE(ExpectRefused(longData, "long description").failure.Line().find("larger"),
              std::string::npos);
}

TEST_F(RefusedArchiveTest, ChangedExchangeFilesAreRefusedWithText4035) {
    struct Case {
        const char* what;
        std::function<void(std::vector<RawEntry>&)> change;
        int text;
    };
    auto at = [](std::vector<RawEntry>& es, const char* name) -> std::vector<uint8_t>& {
        for (auto& e : es)
            if (e.name == name) return e.bytes;
        throw std::runtime_error(name);
    };
    const Case cases[] = {
        {"a run's score in the results copy", [&](auto& es) { at(es, "exresult.vl5")[136] ^= 1; },
         kTextArchiveTampered},
        {"a run cut off the results copy",
         [&](auto& es) { at(es, "exresult.vl5").resize(294 + 56); }, kTextArchiveTampered},
        {"the lesson pointer in the user record",
         [&](auto& es) { at(es, "exuser.vl5")[TFileUserV5::LessonPointerOffset(2, 2)] = 9; },
         kTextArchiveTampered},
        {"the course file", [&](auto& es) { at(es, "My course.tut")[500] ^= 0xFF; },
         kTextArchiveTampered},
        {"the format value", [&](auto& es) { at(es, "exdata.vl5")[0] = 3; }, kTextNotAnArchive},
        {"the user record left out", [&](auto& es) { es.erase(es.begin()); }, kTextExchangeMissing},
        {"the results copy left out", [&](auto& es) { es.erase(es.begin() + 2); },
         kTextExchangeMissing},
    };
    for (const Case& c : cases) {
        std::vector<RawEntry> entries = good;
        c.change(entries);
        const ImportOutcome r = ExpectRefused(entries, c.what);
        EXPECT_EQ(r.failure.text, c.text) << c.what << ": " << r.failure.Line();
    }
}

TEST_F(RefusedArchiveTest, WhatIsNoZipArchiveIsRefused) {
    const auto fake = root / "fake.zip";
    WriteFileAtomic(fake, std::vector<uint8_t>(3000, 'P'));
    const auto before = FolderPicture::Of(target);
    UserStore there(target / "Data");
    const ImportOutcome r = ImportUserArchive(there, fake, TargetFolders());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.failure.Line().find("not a readable ZIP archive"), std::string::npos)
        << r.failure.Line();
    EXPECT_TRUE(FolderPicture::Of(target) == before);
    std::string why;
    EXPECT_FALSE(PeekArchive(fake, &why));
    EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace vl
