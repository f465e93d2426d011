// Users.da5 with its backup, the id counters, classes and the start-up choice of the user.
#include <gtest/gtest.h>

#include "base/files.h"
#include "store/login.h"
#include "store_fixture.h"

namespace vl {
namespace {

using testing::StoreTest;

class UsersTest : public StoreTest {
  protected:
    TFileUserV5 User(uint16_t id, const char* login, const char* full) {
        TFileUserV5 r = DefaultUserRecord();
        r.SetId(id);
        r.SetUserName(login);
        r.SetFullName(full);
        return r;
    }
    std::vector<uint8_t> FileBytes(const std::filesystem::path& p) { return ReadWholeFile(p); }
};

TEST_F(UsersTest, NamesAreFoundWithoutRegardToCaseAndKeptUpperCase) {
    UserStore store(data);
    TFileUserV5 anna = User(2, "Anna", "Anna_Berg");
    ASSERT_TRUE(store.SaveUser(anna, true));
    auto found = store.FindUser(0, "anna", true);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Id(), 2);
    EXPECT_EQ(found->UserName(), "ANNA");
    ASSERT_NE(store.CurrentUser(), nullptr);
    EXPECT_EQ(store.CurrentUser()->Record().UserName(), "ANNA");
    ASSERT_TRUE(store.SaveUser(store.CurrentUser()->Record(), false));
    auto bytes = FileBytes(store.UsersFile());
    ASSERT_EQ(bytes.size(), 1256u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[5]), 4), "ANNA");
    EXPECT_FALSE(store.FindUser(0, "bert", false));
    EXPECT_TRUE(store.FindUser(2, {}, false));
}

TEST_F(UsersTest, SaveReplacesTheRecordWithTheSameIdOrAppends) {
    UserStore store(data);
    TFileUserV5 a = User(2, "a", "A"), b = User(3, "b", "B");
    ASSERT_TRUE(store.SaveUser(a, true));
    ASSERT_TRUE(store.SaveUser(b, true));
    a.SetFullName("A_Changed");
    ASSERT_TRUE(store.SaveUser(a, true));
    for (auto path : {store.UsersFile(), store.UsersBackupFile()}) {
        auto bytes = FileBytes(path);
        ASSERT_EQ(bytes.size(), 2u * 1256u) << path;
        auto first = LoadRecord<TFileUserV5>(bytes.data());
        EXPECT_EQ(first.FullName(), "A_Changed");
        EXPECT_TRUE(first.CrcOk());
    }
}

TEST_F(UsersTest, ADamagedRecordIsRepairedFromTheBackup) {
    UserStore store(data);
    TFileUserV5 a = User(2, "anna", "Anna"), b = User(3, "ben", "Ben");
    ASSERT_TRUE(store.SaveUser(a, true));
    ASSERT_TRUE(store.SaveUser(b, true));
    auto bytes = FileBytes(store.UsersFile());
    bytes[1256 + 100] ^= 0x20;  // ben's e-mail byte: the checksum no longer fits
    WriteFileAtomic(store.UsersFile(), bytes);

    auto found = store.FindUser(0, "BEN", true);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Id(), 3);
    EXPECT_TRUE(messages.entries.empty());
    auto repaired = FileBytes(store.UsersFile());
    ASSERT_EQ(repaired.size(), 2u * 1256u);
    EXPECT_TRUE(LoadRecord<TFileUserV5>(repaired.data() + 1256).CrcOk());
    EXPECT_EQ(LoadRecord<TFileUserV5>(repaired.data() + 1256).UserName(), "BEN");
}

TEST_F(UsersTest, ADamagedRecordWithoutAGoodBackupIsReportedAsNotFound) {
    UserStore store(data);
    TFileUserV5 a = User(2, "anna", "Anna");
    ASSERT_TRUE(store.SaveUser(a, false));
    auto bytes = FileBytes(store.UsersFile());
    bytes[600] ^= 1;
    WriteFileAtomic(store.UsersFile(), bytes);
    EXPECT_FALSE(store.FindUser(0, "anna", true));
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_NE(messages.entries[0].text.find("anna"), std::string::npos);
    EXPECT_EQ(store.CurrentUser(), nullptr);
}

TEST_F(UsersTest, ReloadUserReadsTheStoredRecordCapped) {
    UserStore store(data);
    TFileUserV5 a = User(2, "anna", "Anna");
    a.SetLessonPointer(0, 3, 99);
    ASSERT_TRUE(store.SaveUser(a, true));
    TFileUserV5 probe = DefaultUserRecord();
    probe.SetId(2);
    ASSERT_TRUE(store.ReloadUser(probe));
    EXPECT_EQ(probe.FullName(), "Anna");
    EXPECT_EQ(probe.LessonPointer(0, 3), 42);
    probe.SetId(9);
    EXPECT_FALSE(store.ReloadUser(probe));
}

TEST_F(UsersTest, IdsCountUpFromTwoAndNeverWrapToZero) {
    UserStore store(data);
    EXPECT_EQ(store.NextUniqueId(2), 2);
    auto bytes = FileBytes(store.CommonFile());
    ASSERT_EQ(bytes.size(), 272u);
    EXPECT_EQ(LoadLE<uint16_t>(bytes.data() + 10), 3);
    EXPECT_EQ(LoadLE<uint16_t>(bytes.data() + 8), 1);
    EXPECT_EQ(store.NextUniqueId(1), 1);
    EXPECT_EQ(store.NextUniqueId(2), 3);
    EXPECT_TRUE(messages.entries.empty());

    StoreLE<uint16_t>(bytes.data() + 10, 0xFFFF);
    WriteFileAtomic(store.CommonFile(), bytes);
    EXPECT_EQ(store.NextUniqueId(2), 0);
    EXPECT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(LoadLE<uint16_t>(FileBytes(store.CommonFile()).data() + 10), 0xFFFF);
}

TEST_F(UsersTest, SavingTheCommonBlockNeverMovesACounterBack) {
    UserStore store(data);
    store.LoadCommonBlock();  // creates the defaults
    EXPECT_EQ(store.NextUniqueId(2), 2);
    UserStore other(data);
    other.LoadCommonBlock();
    EXPECT_EQ(other.NextUniqueId(2), 3);
    ASSERT_TRUE(store.SaveCommonBlock(false));  // store still remembers 3 as next
    EXPECT_EQ(LoadLE<uint16_t>(FileBytes(store.CommonFile()).data() + 10), 4);
}

TEST_F(UsersTest, ANewLoginBecomesAUserOfLevelFiveWithAFreshId) {
    UserStore store(data);
    // A lost counter file would hand out id 2 again; it is taken.
    TFileUserV5 old = User(2, "old", "Old");
    ASSERT_TRUE(store.SaveUser(old, true));
    std::vector<uint16_t> settingsLoadedFor;
    ASSERT_TRUE(store.ChooseStartupUser({"jdoe", "Jane Doe"},
                                        [&](uint16_t id) { settingsLoadedFor.push_back(id); }));
    TFileUserV5& cur = store.CurrentUser()->Record();
    EXPECT_EQ(cur.Id(), 3);
    EXPECT_EQ(cur.Access(), 5);
    EXPECT_EQ(cur.UserName(), "JDOE");
    EXPECT_EQ(cur.FullName(), "Jane Doe");
    EXPECT_EQ(settingsLoadedFor, std::vector<uint16_t>{3});
    EXPECT_EQ(FileBytes(store.UsersBackupFile()).size(), 2u * 1256u);

    // The next start finds the user, whatever the case of the login.
    UserStore again(data);
    ASSERT_TRUE(again.ChooseStartupUser({"JDoe", ""},
                                        [&](uint16_t id) { settingsLoadedFor.push_back(id); }));
    EXPECT_EQ(again.CurrentUser()->Record().Id(), 3);
    EXPECT_EQ(settingsLoadedFor.size(), 1u);
}

TEST_F(UsersTest, WithoutALoginTheDefaultUserIsUsedAndNamedByTheUser) {
    UserStore store(data);
    ASSERT_TRUE(store.ChooseStartupUser({}, {}, [] { return std::string("Kim_Lee"); }));
    EXPECT_EQ(store.CurrentUser()->Record().Id(), 1);
    EXPECT_EQ(store.CurrentUser()->Record().FullName(), "Kim_Lee");
    UserStore again(data);
    ASSERT_TRUE(again.ChooseStartupUser({}, {}, [] { return std::string("never asked"); }));
    EXPECT_EQ(again.CurrentUser()->Record().FullName(), "Kim_Lee");
}

TEST_F(UsersTest, ClassesAreReadSkippingEmptyIds) {
    std::vector<uint8_t> bytes;
    auto add = [&](const char* name, uint16_t id) {
        TFileClassV5 c;
        c.setStr<39>(TFileClassV5::kName, name);
        c.set<uint16_t>(TFileClassV5::kId, id);
        bytes.insert(bytes.end(), c.b.begin(), c.b.end());
    };
    add("Choir", 4);
    add("Unused", 0);
    add("Band", 2);
    bytes.resize(bytes.size() + 10);  // a fragment at the end is ignored
    std::filesystem::create_directories(data);
    WriteFileAtomic(data / "Class.da5", bytes);
    UserStore store(data);
    EXPECT_EQ(store.ClassNameOf(4), "Choir");
    EXPECT_EQ(store.ClassNameOf(2), "Band");
    EXPECT_EQ(store.ClassNameOf(0), "");
    ASSERT_EQ(store.Classes().size(), 2u);
    EXPECT_EQ(store.Classes()[0].Name(), "Band");
}

TEST(Login, FullNameComesFromTheCommentFieldBeforeTheFirstComma) {
    EXPECT_EQ(FullNameFromGecos("Jane Doe,Room 12,555-1234,,"), "Jane Doe");
    EXPECT_EQ(FullNameFromGecos(""), "");
    EXPECT_EQ(FullNameFromGecos(",,,"), "");
    EXPECT_FALSE(CurrentLogin().loginName.empty());
}

}  // namespace
}  // namespace vl
