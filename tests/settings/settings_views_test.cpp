// The per-part views of the settings record: a view read and written back leaves every byte as
// it was, and a changed value lands in the bytes it has always been stored in.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "settings/settings_record.h"
#include "settings/settings_views.h"

namespace vl {
namespace {

// A record with every byte random: switches stored as 2 or 255, ranges exceeded, unknown bits
// set in the guitar byte.
SettingsRecord NoisyRecord(unsigned seed) {
    // A given seed gives the same bytes on every run, because the C++ standard fixes the sequence
    // of std::mt19937, so a failure can be repeated.
    SettingsRecord r;
    std::mt19937 gen(seed);
    // Each 32-bit draw is cut to its low 8 bits, so all values from 0 to 255 can turn up at every
    // offset.
    for (auto& byte : r.b)
        byte = uint8_t(gen());
    return r;
}

// Writes the unedited view into a copy of the record it was read from. A read may limit a value,
// so the write must not simply store what the view holds: a tuning byte of 200 reads as 12, and
// after the round trip the byte still has to be 200.
template <typename View>
void ExpectRoundTrip(const SettingsRecord& original, View (*read)(const SettingsRecord&),
                     void (*write)(SettingsRecord&, const View&), const char* what) {
    SettingsRecord r = original;
    write(r, read(r));
    EXPECT_EQ(r.b, original.b) << what;
}

TEST(SettingsViews, AViewReadAndWrittenBackLeavesEveryByte) {
    // Index 0 is the default block, 1 a value-initialized record, and 2 to 5 are the noisy ones
    // for seeds 1 to 4. A trace of "record 3" therefore means seed 2.
    std::vector<SettingsRecord> records = {DefaultSettingsBlock(), SettingsRecord{}};
    for (unsigned seed : {1u, 2u, 3u, 4u})
        records.push_back(NoisyRecord(seed));
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        // The four checks don't build on each other: each starts from the untouched records[i] and
        // works on its own copy.
        ExpectRoundTrip(records[i], ReadGuitarView, WriteGuitarView, "guitar");
        ExpectRoundTrip(records[i], ReadMicView, WriteMicView, "microphone");
        ExpectRoundTrip(records[i], ReadStaffView, WriteStaffView, "staff");
        ExpectRoundTrip(records[i], ReadMidiView, WriteMidiView, "midi");
    }
}

// One changed value, and the bytes (offset and what they then hold) that must change with it;
// every other byte of the record stays.
struct WriteCase {
    const char* name;
    std::function<void(SettingsRecord&)> change;
    // The offsets index SettingsRecord::b. A pair may repeat the default value, as long as at
    // least one pair of the case differs from it.
    std::vector<std::pair<size_t, uint8_t>> bytes;
};

// Wraps read, edit and write into one function on the record, so cases for different view types
// fit in one vector. Callers name View explicitly, because it can't be deduced from a generic
// lambda passed as std::function.
template <typename View>
std::function<void(SettingsRecord&)> Changing(View (*read)(const SettingsRecord&),
                                              void (*write)(SettingsRecord&, const View&),
                                              std::function<void(View&)> edit) {
    // Captures by value, since the returned function is called after Changing has returned and its
    // parameters are gone.
    return [=](SettingsRecord& r) {
        View v = read(r);
        edit(v);
        write(r, v);
    };
}

TEST(SettingsViews, AChangedValueLandsInItsOwnBytes) {
    // Byte 970 packs two switches, left-handed in bit 0 and dots in bit 1. The default is 0x02, so
    // turning left-handed on gives 0x03 and turning dots off gives 0x00. The 16-bit values are
    // stored low byte first: the reference pitch 4321 is 0x10E1, so 1243 gets 0xE1 and 1244 gets
    // 0x10.
    const std::vector<WriteCase> cases = {
        {"tuning",
         Changing<GuitarSettingsView>(ReadGuitarView, WriteGuitarView,
                                      [](auto& v) { v.tuning = 7; }),
         {{959, 7}}},
        {"left handed",
         Changing<GuitarSettingsView>(ReadGuitarView, WriteGuitarView,
                                      [](auto& v) { v.leftHanded = !v.leftHanded; }),
         {{970, 0x03}}},
        {"dots off",
         Changing<GuitarSettingsView>(ReadGuitarView, WriteGuitarView,
                                      [](auto& v) { v.showDots = false; }),
         {{970, 0x00}}},
        {"custom strings",
         Changing<GuitarSettingsView>(ReadGuitarView, WriteGuitarView,
                                      [](auto& v) {
                                          v.stringCount = 4;
                                          v.stringPitches[3] = 40;
                                          // Flipped, not set; the 0 expected in byte 969 shows
                                          // that the default is on.
                                          v.stringsOctaveLower = !v.stringsOctaveLower;
                                      }),
         {{960, 4}, {964, 40}, {969, 0}}},
        {"guitar sound",
         Changing<GuitarSettingsView>(ReadGuitarView, WriteGuitarView,
                                      [](auto& v) {
                                          // The two halves differ, so a swapped byte order would
                                          // show: 0x23 goes to 1025 and 0x01 to 1026.
                                          v.instrument = 0x0123;
                                          v.kindPrograms[5] = 106;
                                          v.octaveLower = false;
                                      }),
         {{1025, 0x23}, {1026, 0x01}, {1073, 106}, {1078, 0}}},
        {"clap sensitivity",
         Changing<MicSettingsView>(ReadMicView, WriteMicView,
                                   [](auto& v) { v.clapSensitivity = 9; }),
         {{1239, 9}}},
        {"pitch sensitivity",
         Changing<MicSettingsView>(ReadMicView, WriteMicView,
                                   [](auto& v) { v.pitchSensitivity = 6; }),
         {{1240, 6}}},
        {"large window",
         Changing<MicSettingsView>(ReadMicView, WriteMicView,
                                   [](auto& v) { v.largeWindow = true; }),
         {{1249, 1}}},
        {"harmonics",
         Changing<MicSettingsView>(ReadMicView, WriteMicView,
                                   [](auto& v) { v.harmonicChoice = 2; }),
         {{1245, 2}, {1246, 0}}},
        {"reference pitch",
         Changing<MicSettingsView>(ReadMicView, WriteMicView,
                                   [](auto& v) { v.referencePitchTenths = 4321; }),
         {{1243, 4321 & 0xFF}, {1244, 4321 >> 8}}},
        {"mouse accidentals",
         Changing<StaffSettingsView>(ReadStaffView, WriteStaffView,
                                     [](auto& v) { v.mouseAccidentals = true; }),
         {{947, 1}}},
        {"key signature",
         Changing<StaffSettingsView>(ReadStaffView, WriteStaffView,
                                     [](auto& v) { v.showKeySignature = false; }),
         {{948, 0}}},
        {"key name",
         Changing<StaffSettingsView>(ReadStaffView, WriteStaffView,
                                     [](auto& v) { v.showKeyName = false; }),
         {{949, 0}}},
        {"piano sound",
         Changing<MidiSettingsView>(ReadMidiView, WriteMidiView,
                                    [](auto& v) { v.pianoInstrument = 73; }),
         {{1017, 73}, {1018, 0}}},
    };
    const SettingsRecord base = DefaultSettingsBlock();
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a full copy of the defaults, so a byte the case doesn't list is expected to
        // keep its default value.
        SettingsRecord expected = base;
        for (auto [offset, value] : c.bytes)
            expected.b[offset] = value;
        // Without this check, a case listing only default values would pass even if the write did
        // nothing. A failure here ends the whole test, so the cases after it don't run.
        ASSERT_NE(expected.b, base.b) << "the case changes nothing from the defaults";
        SettingsRecord r = base;
        c.change(r);
        // Going byte by byte names the offset of each wrong byte, and the casts to int print it as
        // a number, not a character.
        for (size_t i = 0; i < r.b.size(); ++i)
            EXPECT_EQ(int(r.b[i]), int(expected.b[i])) << "byte " << i;
    }
}

// The stored bytes lie outside what the views accept, and each read has to give a usable value:
// 200 becomes tuning 12, a string count of 0 becomes 1, and clap sensitivity 40 becomes 9.
TEST(SettingsViews, ReadsKeepTheRangesTheirPartsTake) {
    SettingsRecord r = DefaultSettingsBlock();
    r.b[959] = 200;    // tuning
    r.b[960] = 0;      // custom string count
    r.b[970] = 0xFC;   // guitar bits: neither hand nor dots
    r.b[1239] = 40;    // clap sensitivity
    r.b[1240] = 7;     // pitch sensitivity
    // Both bytes are 0x10, so this value can't reveal a swapped byte order; the 4321 case above
    // does that.
    r.b[1243] = 0x10;  // reference pitch 0x1010 = 4112
    r.b[1244] = 0x10;
    r.b[1245] = 0xFF;  // harmonics -1
    r.b[1246] = 0xFF;
    r.b[1017] = 200;  // piano program
    const GuitarSettingsView g = ReadGuitarView(r);
    EXPECT_EQ(g.tuning, 12);
    EXPECT_EQ(g.stringCount, 1);
    EXPECT_FALSE(g.leftHanded);
    EXPECT_FALSE(g.showDots);
    const MicSettingsView m = ReadMicView(r);
    EXPECT_EQ(m.clapSensitivity, 9);
    EXPECT_EQ(m.pitchSensitivity, 6);
    // In tenths, so 4400 stands for 440.0; the stored 4112 is not accepted and reads as this
    // value.
    EXPECT_EQ(m.referencePitchTenths, 4400);
    EXPECT_EQ(m.harmonicChoice, 0);
    EXPECT_EQ(ReadMidiView(r).pianoInstrument, 127);
    // Setting a bit keeps the unknown bits of the guitar byte.
    GuitarSettingsView left = g;
    left.leftHanded = true;
    // r still holds the raw 0xFC here. Adding bit 0 gives 0xFD: the upper six bits survive and the
    // dots bit 0x02 stays clear.
    WriteGuitarView(r, left);
    EXPECT_EQ(r.b[970], 0xFD);
}

}  // namespace
}  // namespace vl

namespace vl {
namespace {

// The listing of the fields (the tool's "settings show") reads each kind at its own width and
// sign.
TEST(SettingsFieldValues, EachKindIsReadAtItsWidthAndSign) {
    SettingsRecord r = DefaultSettingsBlock();
    // 0xFE is -2 as a signed byte; read as unsigned it would be 254.
    r.b[958] = 0xFE;   // transposition, int8
    r.b[1011] = 0xFF;  // MIDI-in transposition, int16
    r.b[1012] = 0xFF;
    // Low byte first, the four bytes form 0xFFFF0000, which is -65536 as int32. A read of only the
    // first two bytes would give 0.
    r.b[894] = 0x00;  // font size, int32 -65536
    r.b[895] = 0x00;
    r.b[896] = 0xFF;
    r.b[897] = 0xFF;
    // A field yields either numbers or text, and the other must come back empty. 61440 is 0xF000,
    // which would turn into -4096 if read as a signed 16-bit value.
    const struct {
        const char* name;
        std::vector<long long> numbers;
        std::string text;
    } cases[] = {
        {"transposition", {-2}, ""},          {"midi_in_transposition", {-1}, ""},
        {"font_size", {-65536}, ""},          {"piano_sound", {0, 0, 95, 60}, ""},
        {"midi_out_volume", {61440}, ""},     {"clef_choice", {1, 2, 1}, ""},
        {"correct_sound", {}, "Correct.wav"}, {"clap_sound_1", {}, "TapPiano.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer is used after the search loop, so SettingsFields() has to hand out storage
        // that outlasts the loop.
        const SettingsField* field = nullptr;
        for (const SettingsField& f : SettingsFields())
            if (std::string(f.name) == c.name) field = &f;
        // Ends the test on an unknown name, before the null pointer would be dereferenced below.
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(FieldNumbers(r, *field), c.numbers);
        EXPECT_EQ(FieldText(r, *field), c.text);
    }
}

}  // namespace
}  // namespace vl
