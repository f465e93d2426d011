// Users.da5 with its backup, the id counters, classes and the start-up choice of the user.
#include <gtest/gtest.h>

#include "base/files.h"
#include "music/catalog.h"
#include "store/login.h"
#include "store_fixture.h"

namespace vl {
namespace {

using vltest::StoreTest;

// Covers how UserStore keeps users, ids and classes on disk, and how it picks the user at
// start-up. Most tests save records, read or alter the raw bytes of the files, and then ask the
// same store or a second one on the same folder what it finds. The second store stands for another
// start of the program, or for another program at work on the same data. Byte offsets and file
// sizes are checked literally, because the file layout is part of what must stay the same. A
// further suite at the end does the same for the user's own catalog entries.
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
    // With true the backup file is written as well; with false only the main file is.
    ASSERT_TRUE(store.SaveUser(anna, true));
    // Id 0 means a search by login, while an empty login, as further down, means a search by id.
    // The last argument makes the user found the current one.
    auto found = store.FindUser(0, "anna", true);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Id(), 2);
    EXPECT_EQ(found->UserName(), "ANNA");
    ASSERT_NE(store.CurrentUser(), nullptr);
    EXPECT_EQ(store.CurrentUser()->Record().UserName(), "ANNA");
    ASSERT_TRUE(store.SaveUser(store.CurrentUser()->Record(), false));
    auto bytes = FileBytes(store.UsersFile());
    // Still a single record of 1256 bytes: saving the same id again has replaced it. The login's
    // text starts at byte 5.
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
    // User 2 is saved again after user 3 and must keep the first place; a record added at the end
    // would make the file three records long.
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
    // Flipping a bit is sure to change the byte, whatever it held. The offset skips the first
    // record, so only ben's is damaged.
    bytes[1256 + 100] ^= 0x20;  // ben's e-mail byte: the checksum no longer fits
    WriteFileAtomic(store.UsersFile(), bytes);

    // Looking the user up is what sets off the repair: the good copy is taken from the backup and
    // also written back into the main file.
    auto found = store.FindUser(0, "BEN", true);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Id(), 3);
    // A repair that works is silent; the next test shows the message for one that does not.
    EXPECT_TRUE(messages.entries.empty());
    auto repaired = FileBytes(store.UsersFile());
    ASSERT_EQ(repaired.size(), 2u * 1256u);
    EXPECT_TRUE(LoadRecord<TFileUserV5>(repaired.data() + 1256).CrcOk());
    EXPECT_EQ(LoadRecord<TFileUserV5>(repaired.data() + 1256).UserName(), "BEN");
}

TEST_F(UsersTest, ADamagedRecordWithoutAGoodBackupIsReportedAsNotFound) {
    UserStore store(data);
    TFileUserV5 a = User(2, "anna", "Anna");
    // Saved without a backup, so there is nothing to repair the record from.
    ASSERT_TRUE(store.SaveUser(a, false));
    auto bytes = FileBytes(store.UsersFile());
    bytes[600] ^= 1;
    WriteFileAtomic(store.UsersFile(), bytes);
    EXPECT_FALSE(store.FindUser(0, "anna", true));
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_NE(messages.entries[0].text.find("anna"), std::string::npos);
    // A failed search leaves the store without a current user, even though it was asked to set
    // one.
    EXPECT_EQ(store.CurrentUser(), nullptr);
}

TEST_F(UsersTest, ReloadUserReadsTheStoredRecordCapped) {
    UserStore store(data);
    TFileUserV5 a = User(2, "anna", "Anna");
    a.SetLessonPointer(0, 3, 99);
    ASSERT_TRUE(store.SaveUser(a, true));
    // Only the id is set to the wanted one; the name and the lesson pointer have to come from the
    // file.
    TFileUserV5 probe = DefaultUserRecord();
    probe.SetId(2);
    ASSERT_TRUE(store.ReloadUser(probe));
    EXPECT_EQ(probe.FullName(), "Anna");
    // The 99 saved above exceeds the limit for this lesson pointer and comes back as 42.
    EXPECT_EQ(probe.LessonPointer(0, 3), 42);
    probe.SetId(9);
    EXPECT_FALSE(store.ReloadUser(probe));
}

TEST_F(UsersTest, IdsCountUpFromTwoAndNeverWrapToZero) {
    UserStore store(data);
    EXPECT_EQ(store.NextUniqueId(2), 2);
    auto bytes = FileBytes(store.CommonFile());
    ASSERT_EQ(bytes.size(), 272u);
    // The file holds the next id to hand out, not the last one used: after 2 was given out it says
    // 3. The other counter, two bytes earlier, is untouched.
    EXPECT_EQ(LoadLE<uint16_t>(bytes.data() + 10), 3);
    EXPECT_EQ(LoadLE<uint16_t>(bytes.data() + 8), 1);
    EXPECT_EQ(store.NextUniqueId(1), 1);
    EXPECT_EQ(store.NextUniqueId(2), 3);
    EXPECT_TRUE(messages.entries.empty());

    StoreLE<uint16_t>(bytes.data() + 10, 0xFFFF);
    WriteFileAtomic(store.CommonFile(), bytes);
    // At 0xFFFF one more step would wrap to 0, so 0 is returned as the sign of failure, a message
    // is recorded and the stored counter stays as it is.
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
    // The second store goes on from the 3 that the first one left in the file, and raises the
    // counter to 4.
    EXPECT_EQ(other.NextUniqueId(2), 3);
    ASSERT_TRUE(store.SaveCommonBlock(false));  // store still remembers 3 as next
    // The higher value in the file wins over the older 3 in memory; otherwise id 3 would be handed
    // out a second time.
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
    // The counter offers 2, which the old user already has, so the next free id is taken.
    EXPECT_EQ(cur.Id(), 3);
    EXPECT_EQ(cur.Access(), 5);
    EXPECT_EQ(cur.UserName(), "JDOE");
    EXPECT_EQ(cur.FullName(), "Jane Doe");
    // The callback runs with the id of the user just created; the second start below finds an
    // existing user and does not call it again.
    EXPECT_EQ(settingsLoadedFor, std::vector<uint16_t>{3});
    // Both users are in the backup, so the new one was saved with its backup too.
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
    // An empty login leads to the default user with id 1, and the last function is asked for that
    // user's name.
    ASSERT_TRUE(store.ChooseStartupUser({}, {}, [] { return std::string("Kim_Lee"); }));
    EXPECT_EQ(store.CurrentUser()->Record().Id(), 1);
    EXPECT_EQ(store.CurrentUser()->Record().FullName(), "Kim_Lee");
    UserStore again(data);
    // The name is already stored by now; if the function were asked again, its text would turn up
    // as the full name.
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
    // The fixture only names the data folder, so it is created before the file is written into it.
    std::filesystem::create_directories(data);
    WriteFileAtomic(data / "Class.da5", bytes);
    UserStore store(data);
    EXPECT_EQ(store.ClassNameOf(4), "Choir");
    EXPECT_EQ(store.ClassNameOf(2), "Band");
    EXPECT_EQ(store.ClassNameOf(0), "");
    ASSERT_EQ(store.Classes().size(), 2u);
    // Choir was stored first, so the list is sorted and not in file order.
    EXPECT_EQ(store.Classes()[0].Name(), "Band");
}

// Needs no data folder and therefore no fixture.
TEST(Login, FullNameComesFromTheCommentFieldBeforeTheFirstComma) {
    EXPECT_EQ(FullNameFromGecos("Jane Doe,Room 12,555-1234,,"), "Jane Doe");
    EXPECT_EQ(FullNameFromGecos(""), "");
    EXPECT_EQ(FullNameFromGecos(",,,"), "");
    // Asks for the account that runs the test, so only the presence of a name can be checked.
    EXPECT_FALSE(CurrentLogin().loginName.empty());
}

}  // namespace
}  // namespace vl

namespace vl {
namespace {

class CustomNamesTest : public vltest::StoreTest {};

// Saves a changed catalog, checks the records byte by byte, adds two records by hand and loads
// everything into a fresh catalog. That one is then changed and saved again, to show that existing
// records are updated where they stand.
TEST_F(CustomNamesTest, UserEntriesGoToChordDa5AndComeBack) {
    // Starts from the built-in catalog, so the entries set below are the only differences.
    tChordData mine = BuiltInCatalog();
    std::vector<tToneDef> tones(3);
    // Gives the tones 60, 64 and 68.
    for (int i = 0; i < 3; ++i)
        tones[static_cast<size_t>(i)] = tToneDef{static_cast<int8_t>(60 + 4 * i), 0, 255, 0};
    mine.SetTones(CatalogSection::Chords, 30, tones);
    mine.SetName(CatalogSection::Chords, 30, "My chord");
    mine.SetTones(CatalogSection::Scales, 40, tones);
    mine.SetName(CatalogSection::Scales, 40, "My scale");
    mine.SetTones(CatalogSection::Progressions, 5, tones);
    mine.SetTones(CatalogSection::Intervals, 50, tones);  // intervals are never written
    UserStore store(data);
    store.LoadCustomNames(mine);  // nothing stored yet
    ASSERT_TRUE(store.SaveCustomNames(mine));

    // Chord 30, scale 40, then every progression in use (each may be replaced, so all count).
    auto bytes = ReadWholeFile(store.ChordFile());
    ASSERT_EQ(bytes.size(), (2u + kBuiltInProgressions) * 106u);
    auto first = LoadRecord<TFileCustomNameV5>(bytes.data());
    EXPECT_EQ(first.Exercise(), 1);
    EXPECT_EQ(first.ToneCount(), 3);
    EXPECT_EQ(first.Entry(), 30);
    EXPECT_EQ(first.Name(), "My chord");
    EXPECT_EQ(LoadRecord<TFileCustomNameV5>(bytes.data() + 106).Exercise(), 8);
    // Progressions follow the chord and the scale and count from 1, so number 5 is the record at
    // index 2 + 4 = 6, at byte 636.
    auto progression = LoadRecord<TFileCustomNameV5>(bytes.data() + 106 * (2 + 4));
    EXPECT_EQ(progression.Exercise(), 10);
    EXPECT_EQ(progression.Entry(), 5);
    EXPECT_EQ(progression.ToneCount(), 3);
    EXPECT_EQ(progression.Name(), "");

    // A record outside the user range is ignored; an interval record is read.
    TFileCustomNameV5 builtin = first, interval = first;
    builtin.set<uint16_t>(TFileCustomNameV5::kEntry, 5);
    interval.b[TFileCustomNameV5::kExercise] = 2;
    interval.set<uint16_t>(TFileCustomNameV5::kEntry, 40);
    bytes.insert(bytes.end(), builtin.b.begin(), builtin.b.end());
    bytes.insert(bytes.end(), interval.b.begin(), interval.b.end());
    WriteFileAtomic(store.ChordFile(), bytes);

    UserStore other(data);
    tChordData loaded = BuiltInCatalog();
    other.LoadCustomNames(loaded);
    EXPECT_EQ(loaded.Tones(CatalogSection::Chords, 30), mine.Tones(CatalogSection::Chords, 30));
    EXPECT_EQ(loaded.Name(CatalogSection::Chords, 30), "My chord");
    EXPECT_EQ(loaded.Name(CatalogSection::Scales, 40), "My scale");
    EXPECT_EQ(loaded.ToneCount(CatalogSection::Progressions, 5), 3);
    // Interval 50 was set in the first catalog but never reached the file, so it is empty here.
    EXPECT_EQ(loaded.ToneCount(CatalogSection::Intervals, 50), 0);
    // The name is that of chord 30, from which the interval record was copied.
    EXPECT_EQ(loaded.Name(CatalogSection::Intervals, 40), "My chord");
    // Compared with a fresh catalog: the record for entry 5 must not replace the built-in chord.
    EXPECT_EQ(loaded.Tones(CatalogSection::Chords, 5),
              BuiltInCatalog().Tones(CatalogSection::Chords, 5));

    // An entry emptied since the load is written empty, in place.
    loaded.ClearEntry(CatalogSection::Chords, 30);
    ASSERT_TRUE(other.SaveCustomNames(loaded));
    auto after = ReadWholeFile(store.ChordFile());
    // The same size means that no record was dropped or added, and the two added by hand count as
    // well.
    EXPECT_EQ(after.size(), bytes.size());
    EXPECT_EQ(LoadRecord<TFileCustomNameV5>(after.data()).ToneCount(), 0);
}

}  // namespace
}  // namespace vl
