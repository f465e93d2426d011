// The settings record, its file, the per-computer values and the folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <utility>

#include "base/files.h"
#include "base/messages.h"
#include "settings/folders.h"
#include "settings/registry.h"
#include "settings/settings_file.h"
#include "settings/settings_record.h"
#include "store/data_file.h"

namespace vl {
namespace {

// Gives each test a temporary folder of its own and a sink that records messages, so a test can
// check what the user would have been told, or that nothing was said.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/vl-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
        // Only the path is set here. Tests that need the folder create it, and the test of the
        // missing file relies on its absence.
        data = root / "Data";
        SetMessageSink(&messages);
        // The policy is shared by the whole process and changed through the returned reference, so
        // TearDown has to put the defaults back for later tests.
        DataFileRetryPolicy() = DataFileRetry{3, 1, {}};
    }
    void TearDown() override {
        // The sink is held by pointer, so it is taken out before the object it points to, a member
        // of this fixture, is destroyed.
        SetMessageSink(nullptr);
        DataFileRetryPolicy() = DataFileRetry{};
        std::filesystem::remove_all(root);
    }
    // Makes the parent folders first, since a stream cannot create them. A second call for the
    // same path replaces the old text.
    void WriteText(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    std::filesystem::path root, data;
    RecordingMessageSink messages;
};

// Reads a little-endian field from its highest byte down. The bytes 02 02 00 00 give 0, 0, 2 and
// then 2 * 256 + 2 = 514. The sign is not extended, so -1 in four bytes reads as 0xFFFFFFFF.
uint64_t Value(const SettingsRecord& r, size_t off, int width) {
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | r.b[off + static_cast<size_t>(i)];
    return v;
}

TEST(SettingsRecord, TheDefaultBlockHoldsTheBuiltInValues) {
    SettingsRecord r = DefaultSettingsBlock();
    // The settings file is a plain row of such blocks, so this size is also the step from one
    // user's record to the next.
    ASSERT_EQ(r.b.size(), 1782u);
    // offset, width in bytes, value (little-endian, two's complement for negatives)
    struct Field {
        // Offsets written as sums point into arrays: window placements of 20 bytes from 2, eight
        // of them ending at 162, then entries of 22 bytes from 162, sixteen of them ending at 514,
        // where the first reserved range starts.
        size_t off;
        int width;
        // Unsigned, so a negative field is listed as its bit pattern in the field's own width.
        uint64_t value;
    } fields[] = {
        {0, 2, 1},
        {2 + 5 * 20 + 8, 4, 514},
        {2 + 5 * 20 + 12, 4, 348},
        {2 + 6 * 20 + 8, 4, 640},
        {2 + 6 * 20 + 12, 4, 480},
        {162, 4, 0},
        {162 + 8, 4, 604},
        {162 + 12, 4, 50},
        {162 + 16, 4, 1},
        {162 + 20, 1, 1},
        {162 + 21, 1, 1},
        {162 + 5 * 22, 4, 999},
        {162 + 6 * 22, 4, 1000},
        {162 + 7 * 22 + 12, 4, 405},
        {162 + 7 * 22 + 20, 1, 2},
        {162 + 8 * 22 + 8, 4, 0xFFFFFFFF},
        {162 + 11 * 22 + 8, 4, 164},
        {162 + 15 * 22 + 4, 4, 23},
        {162 + 15 * 22 + 20, 1, 5},
        {558, 2, 0},
        {560, 2, 0},
        {562, 4, 1},
        {566, 4, 12},
        {570, 4, 1},
        {574, 4, 140},
        {622, 4, 120},
        {626, 4, 0},
        {670, 4, 120},
        {674, 4, 0},
        {678, 4, 150},
        {682, 1, 60},
        {684, 1, 0},
        {686, 1, 1},
        {687, 1, 0},
        {688, 1, 1},
        {692, 4, 80},
        {688 + 16, 1, 0},
        {692 + 16, 4, 100},
        {692 + 24, 4, 180},
        {688 + 64, 1, 0},
        {692 + 64, 4, 0},
        {688 + 72, 1, 1},
        {692 + 72, 4, 80},
        {768, 4, 1},
        {772, 4, 100},
        {792, 4, 1},
        {796, 4, 100},
        {800, 2, 2},
        {802, 2, 10000},
        {804, 2, 180},
        {806, 2, 120},
        {808, 2, 175},
        {810, 2, 2},
        {812, 1, 0},
        {890, 4, 1},
        {894, 4, 9},
        {898, 1, 0},
        {899, 1, 0},
        {919, 1, 8},
        {932, 1, 8},
        {933, 1, 4},
        {935, 1, 1},
        {936, 1, 0},
        {941, 1, 1},
        {946, 1, 1},
        {947, 1, 0},
        {948, 1, 1},
        {949, 1, 1},
        {951, 1, 1},
        {952, 1, 2},
        {953, 1, 1},
        {955, 1, 0},
        {956, 1, 1},
        {960, 1, 6},
        {961, 1, 76},
        {968, 1, 42},
        {969, 1, 1},
        {970, 1, 2},
        {971, 4, 16 | 32 | (36u << 16)},
        {991, 4, 16 | 32 | (45u << 16)},
        {995, 4, 16 | 32 | (1u << 12) | (64u << 16)},
        {999, 4, 0},
        {1007, 4, 0},
        {1011, 2, 0},
        {1013, 2, 61440},
        {1015, 2, 0},
        {1019, 2, 95},
        {1021, 2, 60},
        {1023, 2, 1},
        {1025, 2, 24},
        {1031, 2, 9},
        {1035, 2, 110},
        {1037, 2, 37},
        {1041, 2, 0},
        {1043, 2, 125},
        {1045, 2, 56},
        {1047, 2, 9},
        {1053, 2, 39},
        {1055, 2, 8},
        {1061, 2, 60},
        {1063, 2, 24},
        {1067, 2, 33},
        {1073, 2, 105},
        {1075, 1, 0},
        {1076, 1, 1},
        {1077, 1, 0},
        {1078, 1, 1},
        {1080, 8, 0},
        {1088, 4, 10539240},
        {1092, 1, 1},
        {1093, 1, 0},
        {1094, 1, 1},
        {1095, 1, 1},
        {1096, 2, 120},
        {1098, 1, 0},
        {1099, 1, 1},
        {1100, 1, 1},
        {1101, 1, 1},
        {1102, 1, 0},
        {1103, 1, 1},
        {1105, 2, 0},
        {1107, 1, 11},
        {1139, 1, 9},
        {1171, 1, 11},
        {1203, 1, 12},
        {1235, 1, 0},
        {1237, 2, 0},
        {1239, 1, 2},
        {1240, 1, 3},
        {1241, 2, 1600},
        {1243, 2, 4400},
        {1245, 2, 0},
        {1249, 1, 0},
        {1250, 2, 0},
        {1252, 1, 0},
        {1253, 1, 12},
        {1254, 1, 0},
        {1255, 1, 0},
        {1256, 1, 1},
        {1257, 1, 4},
        {1258, 1, 1},
        {1259, 1, 90},
        {1260, 4, 16777215},
        {1264, 1, 1},
        {1265, 1, 0},
        {1266, 1, 1},
        {1267, 1, 0},
        {1270, 1, 0},
        {1526, 1, 0},
    };
    // The offset in the failure message is what identifies the wrong field, as the table has no
    // names.
    for (const auto& f : fields)
        EXPECT_EQ(Value(r, f.off, f.width), f.value) << "offset " << f.off;
    // The table's bytes at 1107, 1139, 1171 and 1203 are 11, 9, 11 and 12, the lengths of these
    // four names in order. A changed name therefore needs its table entry changed too.
    EXPECT_EQ(r.str<31>(so::kCorrectSound), "Correct.wav");
    EXPECT_EQ(r.str<31>(so::kWrongSound), "Wrong.wav");
    EXPECT_EQ(r.str<31>(so::kClapSounds), "TapClap.wav");
    EXPECT_EQ(r.str<31>(so::kClapSounds + 32), "TapPiano.wav");
    // The reserved ranges hold nothing but their listed values.
    for (size_t i = 514; i < 558; ++i)
        EXPECT_EQ(r.b[i], 0) << i;
    // Runs to the last byte of the block, so a default added in this range fails here until the
    // test is adapted.
    for (size_t i = 1270; i < 1782; ++i)
        EXPECT_EQ(r.b[i], 0) << i;
}

TEST(SettingsRecord, DefaultPlacementsFollowTheWorkArea) {
    SettingsRecord r = DefaultSettingsBlock();
    ComputeDefaultPlacements(r, {0, 0, 1280, 1024});
    // A placement is left, top, width, height and a last value that is 0 here. Window 0 is
    // centred: (1280 - 1050) / 2 = 115 and (1024 - 850) / 2 = 87.
    EXPECT_EQ(r.Placement(0), (WindowPlacement{115, 87, 1050, 850, 0}));
    EXPECT_EQ(r.Placement(1), (WindowPlacement{255, 102, 770, 820, 0}));
    EXPECT_EQ(r.Placement(2), (WindowPlacement{135, 107, 1010, 810, 0}));
    EXPECT_EQ(r.Placement(3), r.Placement(2));
    EXPECT_EQ(r.Placement(4), (WindowPlacement{160, 107, 960, 810, 0}));
    EXPECT_EQ(r.b[1268], 26);
    EXPECT_EQ(r.Placement(5), (WindowPlacement{0, 0, 514, 348, 0}));
    // This window stands against the right edge at full height: 1280 - 786 = 494.
    EXPECT_EQ(r.Placement(7), (WindowPlacement{494, 0, 786, 1024, 0}));

    // An area smaller than the preferred sizes, with its corner away from 0,0, shows both the
    // shrinking and the shift.
    ComputeDefaultPlacements(r, {10, 30, 800, 600});
    // 1050 by 850 does not fit, so the window takes the whole area, corner included.
    EXPECT_EQ(r.Placement(0), (WindowPlacement{10, 30, 800, 600, 0}));
    // The width of 770 still fits and is centred from the area's left edge: 10 + (800 - 770) / 2 =
    // 25. Likewise the top is 30 + (600 - 574) / 2 = 43.
    EXPECT_EQ(r.Placement(1), (WindowPlacement{25, 43, 770, 574, 0}));
    EXPECT_EQ(r.Placement(4), (WindowPlacement{10, 50, 800, 560, 0}));
    EXPECT_EQ(r.b[1268], 13);
    EXPECT_EQ(r.Placement(7), (WindowPlacement{200, 0, 600, 600, 0}));

    ClampPlacements(r, {0, 0, 700, 500});
    // Clamping cuts the size from 800 by 600 to 700 by 500 but leaves this corner where it was.
    EXPECT_EQ(r.Placement(0), (WindowPlacement{10, 30, 700, 500, 0}));
    // A top of 0 is moved down to 22, while the 30 of window 0 is already low enough to stay.
    EXPECT_EQ(r.Placement(5), (WindowPlacement{0, 22, 514, 348, 0}));
}

TEST(SettingsRecord, RemoteControlEntriesAreClampedWhenStored) {
    // Channel, type and value all lie above their limits. The round trip checks the result of
    // encoding and decoding together, not which of the two does the clamping.
    MidiRemoteEntry e{20, 5, 300, true};
    MidiRemoteEntry back = MidiRemoteEntry::Decode(e.Encode());
    EXPECT_EQ(back.channel, 16);
    EXPECT_EQ(back.type, 2);
    EXPECT_EQ(back.value, 127);
    EXPECT_TRUE(back.enabled);
}

TEST_F(SettingsTest, UsersWithoutARecordGetUserOnesAndSavingAppendsTheirOwn) {
    SettingsRecord one = DefaultSettingsBlock(), three = DefaultSettingsBlock();
    // 100 for user 1 and 80 for user 3 both differ from the default of 120, so the tempo alone
    // tells which record was loaded.
    one.set<int16_t>(so::kTempo, 100);
    three.SetUserId(3);
    three.set<int16_t>(so::kTempo, 80);
    three.SetLanguage("Deutsch");
    // User 1's record comes first without any header before it, and the default block already
    // carries the user number 1.
    std::vector<uint8_t> bytes(one.b.begin(), one.b.end());
    bytes.insert(bytes.end(), three.b.begin(), three.b.end());
    std::filesystem::create_directories(data);
    WriteFileAtomic(SettingsFileOf(data), bytes);

    ProgramSettings s;
    // The language passed in is the system's. It gives way here because user 3's record names one.
    ASSERT_TRUE(s.Load(data, 3, {"English", 1}, {0, 0, 1280, 1024}));
    EXPECT_EQ(s.record.Tempo(), 80);
    EXPECT_TRUE(s.languageChosen);
    EXPECT_EQ(s.record.Language(), "Deutsch");

    ASSERT_TRUE(s.Load(data, 7, {"Français", 1}, {0, 0, 1280, 1024}));
    // User 7 has no record, so the values come from user 1's, not from the defaults (120) or the
    // last record in the file (80).
    EXPECT_EQ(s.record.Tempo(), 100);
    EXPECT_FALSE(s.languageChosen);  // user 1's record has no language: the system's is followed
    EXPECT_EQ(s.record.Language(), "Français");
    s.record.set<int16_t>(so::kTempo, 140);
    // Loading added nothing to the file for user 7; it is this first save that appends a third
    // record.
    ASSERT_TRUE(s.Save(data, 7));
    auto after = ReadWholeFile(SettingsFileOf(data));
    ASSERT_EQ(after.size(), 3u * 1782u);
    // The new record follows the two existing ones, so it starts at 2 * 1782 = 3564.
    auto seven = LoadRecord<SettingsRecord>(after.data() + 2 * 1782);
    EXPECT_EQ(seven.UserId(), 7);
    EXPECT_EQ(seven.Tempo(), 140);
    EXPECT_EQ(seven.Language(), "");  // saved empty until a language is picked
    // User 1's record was only the source of the copy and must keep its own tempo.
    EXPECT_EQ(LoadRecord<SettingsRecord>(after.data()).Tempo(), 100);

    s.record.set<int16_t>(so::kTempo, 150);
    ASSERT_TRUE(s.Save(data, 7));
    // A second save finds user 7's record and replaces it in place, so the file does not grow.
    EXPECT_EQ(ReadWholeFile(SettingsFileOf(data)).size(), 3u * 1782u);
    EXPECT_EQ(FindStoredSettings(data, 7).record->Tempo(), 150);
}

TEST_F(SettingsTest, AMissingFileGetsTheDefaultsWithTheSystemLanguage) {
    ProgramSettings s;
    // With no file, loading itself creates the folder and a file of one record.
    ASSERT_TRUE(s.Load(data, 5, {"Nederlands", 1}, {0, 0, 1280, 1024}));
    EXPECT_TRUE(s.languageChosen);
    auto bytes = ReadWholeFile(SettingsFileOf(data));
    ASSERT_EQ(bytes.size(), 1782u);
    auto stored = LoadRecord<SettingsRecord>(bytes.data());
    // The record written is user 1's, although user 5 is loading, so that later users without a
    // record find one to start from.
    EXPECT_EQ(stored.UserId(), 1);
    EXPECT_EQ(stored.Language(), "Nederlands");
    // The stored placements were already computed for the work area passed to Load, where window 0
    // is 1050 wide.
    EXPECT_EQ(stored.Placement(0).width, 1050);
    // Only now does user 5 get a record, with the language that was chosen at loading.
    ASSERT_TRUE(s.Save(data, 5));
    EXPECT_EQ(FindStoredSettings(data, 5).record->Language(), "Nederlands");
    // A missing file is a normal first start and must not raise a message.
    EXPECT_TRUE(messages.entries.empty());
}

// Answers the first question (the busy file's Retry or Cancel) with Cancel after running
// `onFirst`, and records everything.
class CancellingSink : public RecordingMessageSink {
  public:
    // Runs inside the first Show, which lets a test change the state of the file while the
    // question is still open.
    std::function<void()> onFirst;
    MsgResult Show(const std::string& caption, const std::string& text, MsgButtons buttons,
                   MsgIcon icon) override {
        // The callback is emptied before it runs, so later messages, even one raised by the
        // callback itself, do not run it again.
        if (auto f = std::exchange(onFirst, nullptr)) f();
        return RecordingMessageSink::Show(caption, text, buttons, icon);
    }
};

TEST_F(SettingsTest, AFileThatCouldNotBeReadIsNeitherFilledWithDefaultsNorSavedOver) {
    SettingsRecord one = DefaultSettingsBlock(), three = DefaultSettingsBlock();
    one.set<int16_t>(so::kTempo, 100);
    three.SetUserId(3);
    three.set<int16_t>(so::kTempo, 80);
    std::vector<uint8_t> bytes(one.b.begin(), one.b.end());
    bytes.insert(bytes.end(), three.b.begin(), three.b.end());
    std::filesystem::create_directories(data);
    WriteFileAtomic(SettingsFileOf(data), bytes);

    // Another copy of the program writes the file; the user cancels the wait, and the other
    // copy finishes right after.
    auto other = OpenDataFileForWrite(SettingsFileOf(data), "other");
    // While this handle is held the file counts as busy, which is what makes Load ask its
    // question.
    ASSERT_TRUE(other);
    CancellingSink sink;
    // Lets go of the file during the question. Afterwards it can be read again, so the refused
    // saves below come from the remembered failure and not from a file still in use.
    sink.onFirst = [&] { other.reset(); };
    SetMessageSink(&sink);
    ProgramSettings s;
    EXPECT_FALSE(s.Load(data, 3, {"English", 1}, {0, 0, 1280, 1024}));
    EXPECT_TRUE(s.ReadFailed());
    EXPECT_EQ(s.record.Tempo(), 120);  // the defaults, in memory only
    // Read directly, the file still has both records byte for byte: the failed load did not write
    // defaults as it does for a missing file.
    EXPECT_EQ(ReadWholeFile(SettingsFileOf(data)), bytes);
    s.record.set<int16_t>(so::kTempo, 60);
    EXPECT_FALSE(s.Save(data, 3));
    // The refusal holds for the whole file, not just for the user whose load failed, since a save
    // for user 1 would rest on the same unread data.
    EXPECT_FALSE(s.Save(data, 1));
    EXPECT_EQ(ReadWholeFile(SettingsFileOf(data)), bytes);
    // One question for the load, none for the two refused saves.
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].buttons, MsgButtons::RetryCancel);

    // Read at the next load, the file is the user's again.
    ASSERT_TRUE(s.Load(data, 3, {"English", 1}, {0, 0, 1280, 1024}));
    // A load that succeeds clears the failure, and with it the ban on saving.
    EXPECT_FALSE(s.ReadFailed());
    EXPECT_EQ(s.record.Tempo(), 80);
    s.record.set<int16_t>(so::kTempo, 60);
    ASSERT_TRUE(s.Save(data, 3));
    EXPECT_EQ(FindStoredSettings(data, 3).record->Tempo(), 60);
}

TEST_F(SettingsTest, AFileThatCannotBeReadIsReportedToWhoLooksItUp) {
    // A folder in the file's place exists but cannot be read as a file, whatever rights the test
    // runs with.
    std::filesystem::create_directories(SettingsFileOf(data));  // reading it fails
    StoredSettings found = FindStoredSettings(data, 1);
    EXPECT_TRUE(found.readFailed);
    // The missing record alone would look like a user who has none; readFailed is what tells the
    // two cases apart.
    EXPECT_FALSE(found.record);
    EXPECT_EQ(messages.entries.size(), 1u);
    EXPECT_FALSE(FindStoredSettings(root / "Elsewhere", 1).readFailed);  // no file: no failure
}

TEST_F(SettingsTest, ApplyingKeepsWindowsOnScreenFillsFoldersAndFallsBackToEnglish) {
    Folders f = FindFolders(root / "bin", root, root / "home");
    FindPersonalFolder(f, root / "home");
    // The folder is left empty, so no language file matches the name set below. English is the
    // fallback even though its file is not there either.
    std::filesystem::create_directories(f.language);
    Registry reg(root / "etc" / "system.ini", root / "home" / "user.ini");
    ProgramSettings s;
    // Each part is corrected by itself: left -50 becomes 0, top 0 becomes 22 and width 3000
    // becomes 1024, while the height of 400 fits and stays.
    s.record.SetPlacement(0, {-50, 0, 3000, 400, 0});
    s.record.SetLanguage("Klingon");
    // This folder is never created, so the stored path is replaced by the common folder. The
    // personal path is not set at all and is filled in.
    s.record.setStr<255>(so::kCommonDefaultFolder, (root / "gone").string());
    ApplySettingsData(s, f, reg, {0, 0, 1024, 768});
    EXPECT_EQ(s.record.Placement(0), (WindowPlacement{0, 22, 1024, 400, 0}));
    EXPECT_EQ(s.record.PersonalDefaultFolder(), (root / "home" / "Virandole").string());
    EXPECT_EQ(s.record.CommonDefaultFolder(), f.common.string());
    EXPECT_EQ(s.record.Language(), "English");
}

TEST_F(SettingsTest, FirstStartIsDetectedOnceAndRecordedForTheUser) {
    Registry reg(root / "etc" / "system.ini", root / "home" / "user.ini");
    // The question has a side effect: a first start is written to the user's file at once, so
    // asking again gives false.
    EXPECT_TRUE(reg.IsFirstStart());
    EXPECT_EQ(reg.UserValue("5.0/Firsttime"), "FALSE");
    EXPECT_FALSE(reg.IsFirstStart());

    // Another user on the same computer: the system file is shared, but the file in home2 does not
    // exist yet.
    Registry admin(root / "etc" / "system.ini", root / "home2" / "user.ini");
    WriteText(root / "etc" / "system.ini", "[5.0]\nFirsttime=FALSE\n");
    // The administrator's FALSE is enough to suppress the first start of a user without a value.
    EXPECT_FALSE(admin.IsFirstStart());
    WriteText(root / "etc" / "system.ini", "[5.0]\nFirsttime=TRUE\n");
    // The false answer before left no value in the user's file, or the system's TRUE could not
    // take effect now.
    EXPECT_TRUE(admin.IsFirstStart());
    // The user's own FALSE, recorded by the call before, now wins over the TRUE still in the
    // system file.
    EXPECT_FALSE(admin.IsFirstStart());
}

TEST_F(SettingsTest, TheDelayOfThisComputerReplacesTheStoredOneAndIsWrittenBack) {
    Registry reg(root / "etc" / "system.ini", root / "home" / "user.ini");
    WriteText(root / "etc" / "system.ini",
              "[5.0]\nDatapath_DefaultIsCommonApp=TRUE\nCommonAppDataFolder=/srv/data\n"
              "[5.0/MIDI]\nOutputDevice=Synth\nInputDevice=Keys\nSyncrodelay=40\n");
    EXPECT_TRUE(reg.DataPathDefaultIsCommonApp());
    EXPECT_EQ(reg.CommonAppDataFolder(), "/srv/data");
    ProgramSettings s;
    // Besides returning the names, this puts the delay into the record passed in.
    MidiDeviceNames names = LoadMidiDeviceNames(reg, s.record);
    EXPECT_EQ(s.record.SyncroDelay(), 40);
    EXPECT_EQ(names.output, "Synth");
    EXPECT_EQ(names.input, "Keys");

    // Unchanged values stay in the system file alone.
    ASSERT_TRUE(CollectSettingsData(s, data, 2, false, reg, names));
    // The user's file would otherwise hide later changes by the administrator behind copies of the
    // old values.
    EXPECT_FALSE(std::filesystem::exists(root / "home" / "user.ini"));
    // The settings record of user 2 is saved all the same, with the computer's delay of 40 in it.
    EXPECT_EQ(FindStoredSettings(data, 2).record->SyncroDelay(), 40);

    // A change goes to the user's file and wins from then on.
    s.record.SetSyncroDelay(55);
    names.output = "Other synth";
    ASSERT_TRUE(CollectSettingsData(s, data, 2, false, reg, names));
    EXPECT_EQ(reg.UserValue("5.0/MIDI/Syncrodelay"), "55");
    ProgramSettings again;
    EXPECT_EQ(LoadMidiDeviceNames(reg, again.record).output, "Other synth");
    // This record starts from the defaults and never saw the settings file, so the 55 can only
    // come from the user's file.
    EXPECT_EQ(again.record.SyncroDelay(), 55);

    reg.SetUserValue("5.0/MIDI/Syncrodelay", "soon");
    LoadMidiDeviceNames(reg, again.record);
    // Text that is no number gives 0. It neither falls back to the system's 40 nor leaves the 55
    // already in the record.
    EXPECT_EQ(again.record.SyncroDelay(), 0);
}

// The tap latencies measured on this computer: the administrator's values until the user
// measures their own, which are written to the user's file and read back by input.
TEST_F(SettingsTest, TapLatenciesAreKeptPerComputerByInput) {
    Registry reg(root / "etc" / "system.ini", root / "home" / "user.ini");
    // Nothing is stored yet, so each input counts as 0. The second argument is the limit in use,
    // 400.
    EXPECT_EQ(LoadTapLatencies(reg, 400), (std::array<int, 4>{0, 0, 0, 0}));
    WriteText(root / "etc" / "system.ini",
              "[5.0/Rhythm]\nTapLatencyKeyboard=25\nTapLatencyMIDI=late\n"
              "TapLatencyMicrophone=9000\n");
    // Not a number counts as unmeasured; beyond the limit is held at it.
    EXPECT_EQ(LoadTapLatencies(reg, 400), (std::array<int, 4>{25, 0, 0, 400}));
    // The order is keyboard, mouse, MIDI, microphone. A negative value is kept as it is.
    SaveTapLatencies(reg, {31, -12, 18, 44});
    EXPECT_EQ(reg.UserValue("5.0/Rhythm/TapLatencyMouse"), "-12");
    // All four now come from the user's file, which also overrides the unreadable and the
    // oversized system values.
    EXPECT_EQ(LoadTapLatencies(reg, 400), (std::array<int, 4>{31, -12, 18, 44}));
    // Bad values are put right silently, without a message to the user.
    EXPECT_TRUE(messages.entries.empty());
}

TEST(Folders, SharedCommonDataAndPersonalFolders) {
    // The arguments are the program's folder, its shared files and the user's data folder. No disk
    // access is needed to compare the results, so fixed paths will do.
    Folders f = FindFolders("/opt/vl/bin", "/opt/vl/share/virandole", "/home/u/.local/share");
    EXPECT_EQ(f.language, "/opt/vl/share/virandole/Language");
    EXPECT_EQ(f.media, "/opt/vl/share/virandole/Media");
    EXPECT_EQ(f.help, "/opt/vl/share/virandole/help");
    EXPECT_EQ(SoundfontChoiceFile(f), "/opt/vl/share/virandole/soundfonts");
    EXPECT_EQ(f.shared, "/home/u/.local/share/Virandole/Shared");
    EXPECT_EQ(f.data, "/home/u/.local/share/Virandole/Shared/Data");
    // Until a personal folder is looked for, it is the same as the common one.
    EXPECT_EQ(f.personal, f.common);
    // With false the folder given is ignored and the user's own data folder stays in use.
    UseCommonAppDataFolder(f, false, "/var/lib");
    EXPECT_EQ(f.shared, "/home/u/.local/share/Virandole/Shared");
    UseCommonAppDataFolder(f, true, "/var/lib");
    EXPECT_EQ(f.common, "/var/lib/Virandole/5.0/Common");
    // Without a home folder the personal folder falls back to the program's own, not to the common
    // one it started from.
    FindPersonalFolder(f, std::nullopt);
    EXPECT_EQ(f.personal, "/opt/vl/bin");
}

}  // namespace
}  // namespace vl
