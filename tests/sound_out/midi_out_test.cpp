// TMidiOut over a fake device system: the device list, opening by index and by name, what the
// musical operations queue, and the reports of a device that disappears.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "base/messages.h"
#include "base/random.h"
#include "fake_midi_system.h"
#include "music/catalog.h"
#include "rhythm/midi_rhythm_output.h"
#include "sound/midi_out.h"
#include "sound/midi_texts.h"

namespace {

using vl::PackMidi;
constexpr int64_t kMs = 1'000'000;

// A TMidiOut with everything it needs, in memory and on a hand-driven clock. out is declared last
// and so destroyed first, while the system, player and poster it was given still exist.
struct OutRig {
    vl::ManualClock clock;
    vltest::FakeMidiOutSystem system;
    vl::RecordingUiPoster poster;
    vl::MidiBufferPlayer player{clock, vl::MidiBufferPlayer::Options{0, 0}};
    vl::RecordingMessageSink messages;
    std::unique_ptr<vl::TMidiOut> out;

    // The order counts: the sink is in place and the outputs are filled before TMidiOut is made,
    // so a report made during construction would be recorded and tests can read the device list
    // straight away.
    explicit OutRig(std::vector<vl::MidiPortInfo> outputs = {{"Synth A", 1}, {"Synth B", 2}}) {
        vl::SetMessageSink(&messages);
        system.outputs = std::move(outputs);
        system.clock = &clock;
        out = std::make_unique<vl::TMidiOut>(system, player, &poster);
    }
    ~OutRig() { vl::SetMessageSink(nullptr); }

    // Plays what is queued to its end; returns (due in tenths of ms, status, data 1, data 2).
    std::vector<std::tuple<int64_t, int, int, int>> PlayAll() {
        out->Play();
        // Moves the clock in steps of 1 ms and lets the player work at each. The limit of 60
        // simulated seconds ends the loop if the player does not stop by itself.
        for (int64_t t = 0; player.Playing() && t < 60'000 * kMs; t += kMs) {
            clock.SetMonotonicNs(t);
            player.Service(t);
        }
        std::vector<std::tuple<int64_t, int, int, int>> r;
        // A device must have been opened, as lastPort is dereferenced here. Take also empties the
        // record. Immediate messages carry a negative due time and are left out, so what remains
        // is the schedule: 1344 ms is 1,344,000,000 ns and becomes 13440.
        for (const auto& s : system.lastPort->Take())
            if (s.dueNs >= 0)
                r.emplace_back(s.dueNs / 100'000, vl::MidiStatus(s.message),
                               vl::MidiData1(s.message), vl::MidiData2(s.message));
        return r;
    }
};

TEST(MidiOut, ListsDevicesOrTheSinglePlaceholder) {
    OutRig some;
    EXPECT_EQ(some.out->Count(), 2);
    // Devices are numbered from 1, so index 1 is the first entry of the list.
    EXPECT_EQ(some.out->Device(1).Name, "Synth A");
    EXPECT_FALSE(some.out->Opened());

    // The empty list is spelled out, since leaving the argument away would give the two default
    // synths.
    OutRig none(std::vector<vl::MidiPortInfo>{});
    ASSERT_EQ(none.out->Count(), 1);
    EXPECT_TRUE(none.out->Device(1).Placeholder);
    EXPECT_EQ(none.out->Device(1).Name, "(no device)");
    EXPECT_TRUE(none.out->ChangeDevice(1));  // succeeds, opens nothing
    EXPECT_FALSE(none.out->Opened());
    none.out->PlayNote(0, 60, 100, -1, 100, true, true);  // silently nothing
    EXPECT_FALSE(none.player.Playing());
    EXPECT_TRUE(none.messages.entries.empty());
}

// The fake's listing throws; TMidiOut has to turn that into one message and a false result, not
// let the exception through. Opening Synth B first shows that a failed listing does not close what
// is already open.
TEST(MidiOut, AListThatCannotBeReadIsReportedAndLeavesThePlaceholder) {
    OutRig r;
    ASSERT_TRUE(r.out->ChangeDevice(std::string("Synth B")));
    r.system.listError = "sequencer gone";
    // Read anew by name: the open device stays open, the list is the placeholder alone.
    EXPECT_FALSE(r.out->ChangeDevice(std::string("Synth A")));
    EXPECT_TRUE(r.out->Opened());
    ASSERT_EQ(r.out->Count(), 1);
    EXPECT_TRUE(r.out->Device(1).Placeholder);
    ASSERT_EQ(r.messages.entries.size(), 1u);
    EXPECT_EQ(r.messages.entries[0].text, "Error listing MIDI-out devices\r\n\r\nsequencer gone");
    // Back: the list is read again.
    r.system.listError.clear();
    EXPECT_TRUE(r.out->ChangeDevice(std::string("Synth A")));
    EXPECT_EQ(r.out->Count(), 2);
}

TEST(MidiOut, ChangeDeviceByIndexAndByName) {
    OutRig r;
    // With two devices the valid indexes are 1 and 2, so 0 and 3 lie just outside at either end.
    EXPECT_FALSE(r.out->ChangeDevice(0));
    EXPECT_FALSE(r.out->ChangeDevice(3));
    EXPECT_TRUE(r.out->ChangeDevice(std::string("Synth B")));
    EXPECT_EQ(r.out->SelectedIndex(), 2);
    EXPECT_TRUE(r.out->Opened());
    // A name not in the list (names are exact and case-sensitive) keeps the open device.
    EXPECT_FALSE(r.out->ChangeDevice(std::string("synth b")));
    EXPECT_TRUE(r.out->Opened());
    EXPECT_EQ(r.out->SelectedIndex(), 2);
    // Still one opening: the three refused changes did not reach the device system's successful
    // path.
    EXPECT_EQ(r.system.opens, 1);
    // An empty name takes the first entry.
    EXPECT_TRUE(r.out->ChangeDevice(std::string()));
    EXPECT_EQ(r.out->SelectedIndex(), 1);
}

// The reason travels from the fake's refuse map through the failed opening into the message, after
// a blank line. The failure must leave nothing open, and the next device must still open normally.
TEST(MidiOut, ADeviceThatCannotBeOpenedIsReportedWithItsReason) {
    OutRig r;
    r.out->Config().syncDelayMs = 40;
    r.system.refuse["Synth B"] = "Device or resource busy";
    EXPECT_FALSE(r.out->ChangeDevice(2));
    EXPECT_FALSE(r.out->Opened());
    ASSERT_EQ(r.messages.entries.size(), 1u);
    EXPECT_EQ(r.messages.entries[0].text,
              "Cannot open the MIDI output device \"Synth B\".\n\nDevice or resource busy");
    EXPECT_TRUE(r.out->ChangeDevice(1));
    EXPECT_EQ(r.player.SyncDelay(), 40);  // the settings' delay comes with an opened device
}

TEST(MidiOut, PlayTonesQueuesEachStyle) {
    using E = std::vector<std::tuple<int64_t, int, int, int>>;
    struct Case {
        int style;
        E expected;
    };
    const int v = 95;  // the piano's default attack at loudness step 3
    // Times are in tenths of a millisecond. A sequence uses the tones' own lengths and releases 50
    // ms early: the second starts at 336 ms and ends at 336 + 672 - 50 = 958. The other styles
    // ignore those lengths: an arpeggio steps by 672 ms and sounds for 622, and a held one starts
    // a tone each 622 ms and releases them together at 4 * 622 = 2488.
    const Case cases[] = {
        {vl::psSimultaneous,
         {{0, 0x90, 60, v},
          {0, 0x90, 64, v},
          {0, 0x90, 67, v},
          {13440, 0x80, 60, 0},
          {13440, 0x80, 64, 0},
          {13440, 0x80, 67, 0}}},
        {vl::psArpUp,
         {{0, 0x90, 60, v},
          {6220, 0x80, 60, 0},
          {6720, 0x90, 64, v},
          {12940, 0x80, 64, 0},
          {13440, 0x90, 67, v},
          {19660, 0x80, 67, 0}}},
        {vl::psArpDown,
         {{0, 0x90, 67, v},
          {6220, 0x80, 67, 0},
          {6720, 0x90, 64, v},
          {12940, 0x80, 64, 0},
          {13440, 0x90, 60, v},
          {19660, 0x80, 60, 0}}},
        {vl::psNone, {}},
        {vl::psSequence,
         {{0, 0x90, 60, v},
          {2860, 0x80, 60, 0},
          {3360, 0x90, 64, v},
          {9580, 0x80, 64, 0},
          {10080, 0x90, 67, v},
          {23020, 0x80, 67, 0}}},
        {vl::psArpUpHeld,
         {{0, 0x90, 60, v},
          {6220, 0x90, 64, v},
          {12440, 0x90, 67, v},
          {24880, 0x80, 60, 0},
          {24880, 0x80, 64, 0},
          {24880, 0x80, 67, 0}}},
        {vl::psArpDownHeld,
         {{0, 0x90, 67, v},
          {6220, 0x90, 64, v},
          {12440, 0x90, 60, v},
          {24880, 0x80, 67, 0},
          {24880, 0x80, 64, 0},
          {24880, 0x80, 60, 0}}},
    };
    // Note, loudness step and length in ms. The three lengths differ so that a style which uses
    // them cannot be confused with one that does not.
    const std::vector<vl::PlayedTone> tones{{60, 3, 336}, {64, 3, 672}, {67, 3, 1344}};
    for (const Case& c : cases) {
        // A fresh rig for each style, so no queue, clock time or recorded message carries over
        // from the previous one.
        OutRig r;
        ASSERT_TRUE(r.out->ChangeDevice(1));
        r.out->PlayTones(tones, 0, 2, c.style, false);
        EXPECT_EQ(r.PlayAll(), c.expected) << "style " << c.style;
    }
}

TEST(MidiOut, PlayTonesAppliesSoundTranspositionAndLimits) {
    OutRig r;
    ASSERT_TRUE(r.out->ChangeDevice(1));
    // A reference, so the changes made further down reach the next PlayTones without opening the
    // device again.
    auto& cfg = r.out->Config();
    cfg.guitar = {3, 24, 10, 60};  // an attack below 15 counts as 15
    cfg.transposition = 2;
    const std::vector<vl::PlayedTone> tones{{5, 5, 0}, {126, 1, 0}, {40, 3, 0}};
    r.out->PlayTones(tones, 0, 2, vl::psSimultaneous, true);  // guitar: an octave lower
    auto played = r.PlayAll();
    ASSERT_EQ(played.size(), 6u);
    // 5 - 12 + 2 is clamped to 1; 126 - 12 + 2 = 116; velocities 15 - 30 + 10 * step.
    EXPECT_EQ(played[0], std::make_tuple(int64_t{0}, 0x93, 1, 35));
    // Step 1 gives 15 - 30 + 10 = -5, which is raised to 0. The tone still goes out as a note-on
    // and gets its note-off, hence six messages for three tones.
    EXPECT_EQ(played[1], std::make_tuple(int64_t{0}, 0x93, 116, 0));
    EXPECT_EQ(played[2], std::make_tuple(int64_t{0}, 0x93, 30, 15));

    cfg.guitarOctaveDown = false;
    cfg.transposition = 20;
    // Stop empties the queue before the next tones go in. The all-notes-off messages it sends are
    // immediate, so PlayAll leaves them out of its result.
    r.out->Stop();
    // First and last are both 1, so the tone 126 plays alone and is the first entry of the result.
    r.out->PlayTones(tones, 1, 1, vl::psSimultaneous, true);
    EXPECT_EQ(std::get<2>(r.PlayAll()[0]), 127);  // 126 + 20 is clamped to 127

    // Nothing when first > last or the first tone has note 0.
    const std::vector<vl::PlayedTone> silent{{0, 3, 0}, {60, 3, 0}};
    r.out->Stop();
    r.out->PlayTones(tones, 2, 1, vl::psArpUp, false);
    r.out->PlayTones(silent, 0, 1, vl::psArpUp, false);
    EXPECT_TRUE(r.PlayAll().empty());
}

// Clicks follow one another while PlayNote starts at the beginning: the clicks sound at 0 and 500
// ms, and the note runs beside them from 0 to 300 ms. At loudness step 2 a velocity of 100 becomes
// 80, and 15 ends at 0. At 500 ms the old click's note-off comes before the new click's note-on.
TEST(MidiOut, AddClickAndPlayNote) {
    OutRig r;
    ASSERT_TRUE(r.out->ChangeDevice(1));
    r.player.SetMetronomeSound(true);
    r.out->AddClick(500, 2, false, vl::tMidiSound{9, 0, 100, 56}, 0x0401);
    r.out->AddClick(500, 2, false, vl::tMidiSound{9, 0, 15, 37}, 0);
    // A silent click queues no note but still has its place in time: its mark 0x0402 is due after
    // two clicks of 500 ms, at 1000 ms.
    r.out->AddClick(500, 0, true, vl::tMidiSound{9, 0, 100, 37}, 0x0402);
    r.out->PlayNote(4, 72, 77, 19, 300, false, false);
    auto played = r.PlayAll();
    using T = std::tuple<int64_t, int, int, int>;
    EXPECT_EQ(played, (std::vector<T>{{0, 0x99, 56, 80},
                                      {0, 0xC4, 19, 0},
                                      {0, 0x94, 72, 77},
                                      {3000, 0x84, 72, 0},
                                      {5000, 0x89, 56, 0},
                                      {5000, 0x99, 37, 0},
                                      {10000, 0x89, 37, 0}}));
    auto syncs = r.poster.Take();
    // Two marks for three clicks: the second click was given 0 and posts none.
    ASSERT_EQ(syncs.size(), 2u);
    EXPECT_EQ(syncs[0].param1, 0x0401);
    EXPECT_EQ(syncs[0].param2, 255);
    EXPECT_EQ(syncs[1].timeNs, 1000 * kMs);  // the silent click's mark, after two clicks
}

TEST(MidiOut, ImmediateMessages) {
    OutRig r;
    ASSERT_TRUE(r.out->ChangeDevice(1));
    auto* port = r.system.lastPort;
    r.out->NoteOnNow(vl::tMidiSound{5, 0, 90, 64});
    r.out->NoteOffNow(64);
    r.out->ProgramChangeNow(24, 1);
    // The 16-bit volume becomes a 7-bit controller value by dropping its nine low bits, and goes
    // to all 16 channels. These are sent[3] to sent[18]; the all-notes-off messages fill the 16
    // places after them.
    r.out->SetVolume(61440);
    r.out->AllNotesOff();
    auto sent = port->Take();
    ASSERT_EQ(sent.size(), 3u + 16 + 16);
    EXPECT_EQ(sent[0].message, PackMidi(0x95, 64, 90));
    EXPECT_EQ(sent[1].message, PackMidi(0x85, 64, 0));  // on the channel of the last note-on
    EXPECT_EQ(sent[2].message, PackMidi(0xC1, 24, 0));
    EXPECT_EQ(sent[3].message, PackMidi(0xB0, 7, 120));  // 61440 >> 9
    EXPECT_EQ(sent[18].message, PackMidi(0xBF, 7, 120));
    EXPECT_EQ(sent[19].message, PackMidi(0xB0, 123, 0));
    EXPECT_EQ(r.out->Volume(), 61440);

    // Reset All Controllers stops at the first refusal with one message.
    port->failSendNow = true;
    r.out->ResetAllControllers();
    EXPECT_EQ(r.messages.entries.size(), 1u);
}

TEST(MidiOut, AVolumeLineTakesTheVolumeAndTheChannelsPlayAtFullVolume) {
    OutRig r;
    ASSERT_TRUE(r.out->ChangeDevice(1));
    auto* port = r.system.lastPort;
    std::vector<uint16_t> line;
    bool takes = true;
    // The callback's result decides who sets the loudness. With true the channels get 127, so the
    // volume is not applied twice; with false controller 7 carries it, 32768 >> 9 = 64. takes is
    // captured by reference, so the test can switch between the two later.
    r.out->volumeLine = [&](uint16_t v) {
        line.push_back(v);
        return takes;
    };
    r.out->SetVolume(32768);
    // Take empties the record, so the count after the second SetVolume covers that call alone.
    auto sent = port->Take();
    ASSERT_EQ(sent.size(), 16u);
    EXPECT_EQ(sent[0].message, PackMidi(0xB0, 7, 127));
    EXPECT_EQ(line, std::vector<uint16_t>{32768});
    EXPECT_EQ(r.out->Volume(), 32768);
    // A line that is not there (another output) leaves the volume to controller 7.
    takes = false;
    r.out->SetVolume(32768);
    sent = port->Take();
    ASSERT_EQ(sent.size(), 16u);
    EXPECT_EQ(sent[15].message, PackMidi(0xBF, 7, 64));
}

TEST(MidiOut, StopEndsPlaybackCancelsTheScheduledAndSilences) {
    OutRig r;
    ASSERT_TRUE(r.out->ChangeDevice(1));
    // The last argument starts playback at once, which is why Playing() is true without a call to
    // Play.
    r.out->PlayNote(0, 60, 100, -1, 1000, false, true);
    EXPECT_TRUE(r.player.Playing());
    r.out->Stop();
    EXPECT_FALSE(r.player.Playing());
    EXPECT_EQ(r.system.lastPort->Cancels(), 1);
    int allOff = 0;
    // Counts the messages whose first data byte is 123, the all-notes-off controller; one is
    // expected for each of the 16 channels.
    for (const auto& s : r.system.lastPort->Take())
        allOff += vl::MidiData1(s.message) == 123;
    EXPECT_EQ(allOff, 16);
}

TEST(MidiOut, ADisappearedDeviceIsReportedOnceClosedAndReopenedByName) {
    OutRig r;
    ASSERT_TRUE(r.out->ChangeDevice(std::string("Synth B")));
    r.out->PlayNote(0, 60, 100, -1, 1000, false, true);
    // The list changes before the report arrives, so a listing made while it is handled no longer
    // finds Synth B.
    r.system.outputs = {{"Synth A", 1}};  // unplugged
    // The 2 is the id of Synth B in the rig's default list, and it is how the report is matched to
    // the open device.
    vl::UiEvent gone{vl::kEvMidiDeviceGone, vl::kMidiOutput, 2, 0};
    EXPECT_TRUE(r.out->HandleUiEvent(gone));
    // A repeated report is still accepted as handled, but must not add a second message.
    EXPECT_TRUE(r.out->HandleUiEvent(gone));
    EXPECT_FALSE(r.out->Opened());
    EXPECT_FALSE(r.player.Playing());
    ASSERT_EQ(r.messages.entries.size(), 1u);
    EXPECT_NE(r.messages.entries[0].text.find("\"Synth B\""), std::string::npos);
    // Another device's disappearance is not ours to report.
    EXPECT_TRUE(r.out->HandleUiEvent(vl::UiEvent{vl::kEvMidiDeviceGone, vl::kMidiOutput, 7, 0}));
    EXPECT_EQ(r.messages.entries.size(), 1u);

    EXPECT_FALSE(r.out->ChangeDevice(std::string("Synth B")));
    // The fake opens a device when both name and id match, so this succeeds only if TMidiOut reads
    // the list again instead of using the old id 2.
    r.system.outputs = {{"Synth A", 1}, {"Synth B", 9}};  // back, under a new client number
    EXPECT_TRUE(r.out->ChangeDevice(std::string("Synth B")));
    EXPECT_TRUE(r.out->Opened());
    EXPECT_EQ(r.out->Device(r.out->SelectedIndex()).DeviceId, 9);
}

// The return value tells whether the event was for the output: true for synthesizer and player
// reports, even those that show nothing, and false for incoming MIDI data, which is left to
// others.
TEST(MidiOut, ReportsOfTheSynthesizerAndThePlayer) {
    OutRig r;
    EXPECT_TRUE(r.out->HandleUiEvent(vl::UiEvent{vl::kEvSynthStatus, vl::kSynthReady, 0, 0}));
    EXPECT_TRUE(r.messages.entries.empty());
    // At start-up a silent synthesizer is the status bar's to tell, not a box's.
    EXPECT_TRUE(r.out->HandleUiEvent(vl::UiEvent{vl::kEvSynthStatus, vl::kSynthNoAudio, 0, 0}));
    EXPECT_TRUE(r.messages.entries.empty());
    r.out->SetSynthStatusBoxes(true);  // the user picks the device
    // The same status that was kept quiet before now makes a message, so the switch alone decides.
    r.out->HandleUiEvent(vl::UiEvent{vl::kEvSynthStatus, vl::kSynthNoAudio, 0, 0});
    r.out->HandleUiEvent(vl::UiEvent{vl::kEvPlayerProblem, vl::kPlayerSyncOverrun, 0, 0});
    ASSERT_EQ(r.messages.entries.size(), 2u);
    EXPECT_NE(r.messages.entries[0].text.find("No audio output"), std::string::npos);
    EXPECT_EQ(r.messages.entries[1].text, "Syncro delay buffer overrun");
    EXPECT_FALSE(r.out->HandleUiEvent(vl::UiEvent{vl::kEvMidiInData, 0x90, 0, 0}));
}

}  // namespace

namespace {

// The chords PlayTestSound queued: the note-ons of each moment, in order.
std::map<int64_t, std::vector<int>> ChordsByMoment(OutRig& r) {
    // Keyed by due time, the map keeps the chords in playing order, and notes due at the same
    // moment fall into one chord. Masking the status with 0xF0 takes note-ons of any channel.
    std::map<int64_t, std::vector<int>> chords;
    for (const auto& [due, status, note, velocity] : r.PlayAll())
        if ((status & 0xF0) == 0x90) chords[due].push_back(note);
    return chords;
}

TEST(MidiOut, TestSoundPlaysProgression11Or13Or15VoicedSmoothly) {
    const vl::tChordData& catalog = vl::BuiltInCatalog();
    std::set<int> progressionsHeard;
    // Thirty seeds give the three progressions enough chances to come up; the check after the loop
    // demands that each was heard.
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        OutRig r;
        ASSERT_TRUE(r.out->ChangeDevice(1));
        // Two generators with one seed give the same numbers. expected foretells what
        // PlayTestSound draws, so the draws here must keep its order: first one of three
        // progressions, then a tonic from 60 to 79.
        vl::SeededRandom random(seed), expected(seed);
        int entry = std::array{11, 13, 15}[static_cast<size_t>(expected.Random(3))];
        int tonic = 60 + expected.Random(20);
        progressionsHeard.insert(entry);

        r.out->PlayTestSound(catalog, random);
        EXPECT_EQ(r.player.Tempo(), 150);
        auto chords = ChordsByMoment(r);
        auto words = catalog.Tones(vl::CatalogSection::Progressions, entry);
        // This also guards words[k] in the loop: with equal sizes, k stays inside the progression.
        // Two chords due at one moment would merge in the map and fail here.
        ASSERT_EQ(chords.size(), words.size()) << "seed " << seed;
        size_t k = 0;
        double lastMean = 0;
        for (const auto& [due, notes] : chords) {
            EXPECT_EQ(due, static_cast<int64_t>(k) * 8064);  // a half note at tempo 150
            // The chord's pitch classes are those of its catalogue chord on its root.
            int root = tonic + words[k].pitch - vl::kCatalogReferencePitch;
            // Compared as sets modulo 12, so the voicing is free to move notes by octaves and to
            // double them. The chord's entry number is one more than the info stored in the
            // progression.
            std::set<int> want, got;
            for (const auto& t : catalog.Tones(vl::CatalogSection::Chords, words[k].info + 1))
                want.insert(vl::Mod(root + t.pitch - vl::kCatalogReferencePitch, 12));
            for (int n : notes)
                got.insert(vl::Mod(n, 12));
            EXPECT_EQ(got, want) << "seed " << seed << " chord " << k;
            double mean = 0;
            for (int n : notes)
                mean += n;
            mean /= static_cast<double>(notes.size());
            // The first chord is pinned by its lowest note, which must be the root. The later ones
            // may be inverted, but their average pitch may move by at most 6 semitones from chord
            // to chord.
            if (k == 0) {
                EXPECT_EQ(*std::min_element(notes.begin(), notes.end()), root);
            } else {
                EXPECT_LE(std::abs(mean - lastMean), 6.0) << "seed " << seed;
            }
            lastMean = mean;
            ++k;
        }
    }
    EXPECT_EQ(progressionsHeard, (std::set<int>{11, 13, 15}));
}

TEST(MidiOut, PlayTonesReadsToneRecords) {
    OutRig r;
    ASSERT_TRUE(r.out->ChangeDevice(1));
    std::vector<vl::tToneRec> recs(2);
    recs[0].pitch = 60;
    recs[0].noteValue = 3;
    recs[1].pitch = 62;
    recs[1].loudness = 4;
    recs[1].noteValue = 2;
    // The function turns a note value into a length: 3 gives 2688 >> 2 = 672 ms and 2 gives 1344.
    // With the release 50 ms early the first tone ends at 622 and the second at 672 + 1344 - 50 =
    // 1966. Loudness 4 is one step up, hence 105 after 95.
    r.out->PlayTones(recs, 0, 1, vl::psSequence, false,
                     [](int noteValue) { return 2688 >> (noteValue - 1); });
    auto played = r.PlayAll();
    using T = std::tuple<int64_t, int, int, int>;
    EXPECT_EQ(
        played,
        (std::vector<T>{
            {0, 0x90, 60, 95}, {6220, 0x80, 60, 0}, {6720, 0x90, 62, 105}, {19660, 0x80, 62, 0}}));
}

}  // namespace

namespace {

// The English texts the code falls back on are the ones English.lan gives.
TEST(MidiTexts, FallbacksMatchTheEnglishLanguageFile) {
    std::ifstream in(std::string(VL_SOURCE_DIR) + "/Language/English.lan");
    ASSERT_TRUE(in) << "Language/English.lan";
    std::map<int, std::string> file;
    for (std::string line; std::getline(in, line);) {
        // getline splits at the line feed, so a file with CR LF endings would leave a carriage
        // return on each text and fail every comparison.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto eq = line.find('=');
        // The empty check stands before line[0]. Blank lines, comments starting with a semicolon
        // and lines without an equals sign are passed over.
        if (line.empty() || line[0] == ';' || eq == std::string::npos) continue;
        // Splits at the first equals sign, so a text may contain others: "5=a=b" gives 5 and
        // "a=b". If a number occurs twice, the later line wins.
        file[std::stoi(line.substr(0, eq))] = line.substr(eq + 1);
    }
    // Looking up a number the file does not have inserts an empty text, which then differs from
    // the English one and names the number in the failure.
    for (const vl::MidiText& t :
         {vl::kTextNoDevice, vl::kTextCannotOpenMidiIn, vl::kTextCannotOpenMidiOut,
          vl::kTextMidiOutGone, vl::kTextMidiInGone, vl::kTextNoAudioOutput, vl::kTextNoSoundfont,
          vl::kTextMidiOutReplaced, vl::kTextMidiInReplaced, vl::kTextMidiOutMissing,
          vl::kTextMidiInMissing, vl::kTextNoMidiInput})
        EXPECT_EQ(file[t.number], t.english) << t.number;
}

}  // namespace

// A tap sounds at once as a MIDI note; with a synchronisation delay set (the output sounds
// later than it is sent) it sounds by its sound file instead, and as a note when there is none.
TEST(MidiRhythmOutput, ATapSoundsByItsFileOnlyWhileTheOutputIsDelayed) {
    OutRig r;
    ASSERT_TRUE(r.out->ChangeDevice(1));
    auto* port = r.system.lastPort;
    vl::MidiRhythmOutput rhythm(*r.out);
    int waves = 0;
    bool haveFile = true;
    // Returns whether a file sounded. The count goes up just in that case, so a refused tap shows
    // as no wave and has to appear as a MIDI note.
    rhythm.tapWave = [&] {
        if (haveFile) ++waves;
        return haveFile;
    };
    const vl::RhythmVoice voice{9, 100, 37};
    struct Case {
        uint16_t delayMs;
        bool file;
        size_t messages, waves;
    } cases[] = {{0, true, 2, 0}, {30, true, 0, 1}, {30, false, 2, 0}};
    for (const Case& c : cases) {
        r.player.SetSyncDelay(c.delayMs);
        haveFile = c.file;
        waves = 0;
        (void)port->Take();
        rhythm.TapOnNow(voice);
        rhythm.TapOffNow(voice);
        const auto sent = port->Take();
        EXPECT_EQ(sent.size(), c.messages) << "delay " << c.delayMs << ", file " << c.file;
        EXPECT_EQ(size_t(waves), c.waves) << "delay " << c.delayMs << ", file " << c.file;
        // The case that plays the file sends nothing, so sent[0] exists only behind this check.
        // Channel 9, velocity 100 and note 37 of the voice become 0x99, 37, 100.
        if (sent.size() == 2) {
            EXPECT_EQ(sent[0].message, PackMidi(0x99, 37, 100));
        }
    }
}
