// The ALSA sequencer back-end against a second sequencer client that plays the device. Needs
// the kernel's sequencer (/dev/snd/seq); without it these tests are skipped.
#include <gtest/gtest.h>

#include <alsa/asoundlib.h>
#include <poll.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/clock.h"
#include "base/messages.h"
#include "devices/alsa_seq.h"
#include "sound/midi_in.h"
#include "sound/player_event.h"
#include "sound/ui_event_queue.h"

namespace {

// GTEST_SKIP returns from the function it stands in, so the macro has to be used directly in a
// test body, ahead of the first call that opens the sequencer. The caller supplies the closing
// semicolon.
#define REQUIRE_SEQUENCER()                                                                 \
    if (!std::filesystem::exists("/dev/snd/seq"))                                           \
    GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq is missing; load the " \
                    "snd-seq module): the sequencer ports are not tested"

// Nanoseconds of the monotonic clock: the scale in which SendAt takes its moments and against
// which an event's timeNs is checked.
int64_t Now() {
    return vl::SystemClock().MonotonicNs();
}

// A sequencer client that stands for a MIDI device: a synth port that receives and a keys port
// that sends.
class TestDevice {
  public:
    // Receive depends on the non-blocking mode: its inner loop ends when snd_seq_event_input
    // returns a negative value for an empty queue, instead of waiting there.
    TestDevice() {
        EXPECT_GE(snd_seq_open(&seq_, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK), 0);
        snd_seq_set_client_name(seq_, "VL Test Device");
        client_ = snd_seq_client_id(seq_);
        // The two write capabilities let another client send to this port and subscribe to it, so
        // seen from there it is an output. The keys port has the read pair and is an input.
        synth_ = snd_seq_create_simple_port(seq_, "VL Test Synth",
                                            SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                            SND_SEQ_PORT_TYPE_MIDI_GENERIC);
        CreateKeys();
    }
    ~TestDevice() { snd_seq_close(seq_); }
    // Called again after DeleteKeys, it brings the port back under the same name; keys_ takes
    // whatever port number the sequencer hands out then.
    void CreateKeys() {
        keys_ = snd_seq_create_simple_port(seq_, "VL Test Keys",
                                           SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                           SND_SEQ_PORT_TYPE_MIDI_GENERIC);
    }
    void DeleteKeys() { snd_seq_delete_simple_port(seq_, keys_); }
    // The event goes to the subscribers of the keys port, past both the queue and the output
    // buffer, so no drain call is needed. Channel 2 gives the status byte 0x92 that the input test
    // expects.
    void PressKey(int note, int velocity) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_source(&ev, keys_);
        snd_seq_ev_set_subs(&ev);
        snd_seq_ev_set_direct(&ev);
        snd_seq_ev_set_noteon(&ev, 2, note, velocity);
        snd_seq_event_output_direct(seq_, &ev);
    }
    // note and velocity mean something for note events. For a controller event they are read from
    // the same union as if it were a note, so the type alone counts there.
    struct Received {
        int type, note, velocity;
        int64_t atNs;
    };
    // What reaches the synth port within timeoutMs.
    std::vector<Received> Receive(int timeoutMs) {
        std::vector<Received> got;
        // The LL makes this a 64-bit product: 3000 ms would be 3,000,000,000 ns, more than a
        // 32-bit int holds.
        int64_t until = Now() + timeoutMs * 1'000'000LL;
        pollfd fd;
        snd_seq_poll_descriptors(seq_, &fd, 1, POLLIN);
        while (Now() < until) {
            // Waits at most 10 ms, so the deadline is looked at again soon. The outer loop runs
            // for the whole timeout even when events have come, so a caller's count also shows
            // that nothing extra followed.
            poll(&fd, 1, 10);
            snd_seq_event_t* ev = nullptr;
            // One wake-up can stand for several events, so the queue is emptied here. atNs is
            // taken on reading, after delivery: it can be late but not early, which keeps the
            // lower bounds in the tests valid.
            while (snd_seq_event_input(seq_, &ev) >= 0 && ev) {
                if (ev->type == SND_SEQ_EVENT_NOTEON || ev->type == SND_SEQ_EVENT_NOTEOFF ||
                    ev->type == SND_SEQ_EVENT_CONTROLLER)
                    got.push_back({ev->type, ev->data.note.note, ev->data.note.velocity, Now()});
            }
        }
        return got;
    }

  private:
    snd_seq_t* seq_ = nullptr;
    int client_ = -1, synth_ = -1, keys_ = -1;
};

// Gives the first port whose name contains part, as a copy, so it outlives the temporary list it
// came from. Without a match the name is empty.
vl::MidiPortInfo Find(const std::vector<vl::MidiPortInfo>& list, const std::string& part) {
    for (const auto& p : list)
        if (p.name.find(part) != std::string::npos) return p;
    return {};
}

TEST(AlsaSequencer, ListsPortsByNameWithoutClientNumbers) {
    REQUIRE_SEQUENCER();
    TestDevice device;
    vl::AlsaSequencer seq(nullptr);
    const std::optional<std::string> error = seq.Open();
    ASSERT_FALSE(error) << *error;
    vl::MidiPortInfo synth = Find(seq.ListOutputs(), "VL Test Synth");
    vl::MidiPortInfo keys = Find(seq.ListInputs(), "VL Test Keys");
    EXPECT_EQ(synth.name, "VL Test Device: VL Test Synth");
    EXPECT_EQ(keys.name, "VL Test Device: VL Test Keys");
    EXPECT_TRUE(Find(seq.ListOutputs(), "VL Test Keys").name.empty());
    EXPECT_TRUE(Find(seq.ListOutputs(), "Virandole Lumen").name.empty());  // not our own ports
}

TEST(AlsaSequencer, ScheduledMessagesArriveAtTheirMomentAndACancelDropsThem) {
    REQUIRE_SEQUENCER();
    TestDevice device;
    vl::AlsaSequencer seq(nullptr);
    const std::optional<std::string> error = seq.Open();
    ASSERT_FALSE(error) << *error;
    auto [port, openError] = seq.OpenOutput(Find(seq.ListOutputs(), "VL Test Synth"));
    ASSERT_TRUE(port) << openError;

    int64_t start = Now();
    port->SendAt(vl::PackMidi(0x91, 60, 100), start + 150'000'000);
    port->SendAt(vl::PackMidi(0x81, 60, 0), start + 250'000'000);
    // Sent last but due first: the other two wait for 150 and 250 ms, so the controller is
    // expected at got[0].
    EXPECT_TRUE(port->SendNow(vl::PackMidi(0xB1, 7, 99)));
    auto got = device.Receive(500);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].type, SND_SEQ_EVENT_CONTROLLER);
    EXPECT_EQ(got[1].type, SND_SEQ_EVENT_NOTEON);
    EXPECT_EQ(got[1].note, 60);
    EXPECT_GE(got[1].atNs, start + 145'000'000);  // never early
    EXPECT_EQ(got[2].type, SND_SEQ_EVENT_NOTEOFF);
    EXPECT_GE(got[2].atNs, start + 245'000'000);

    start = Now();
    port->SendAt(vl::PackMidi(0x91, 62, 100), start + 200'000'000);
    port->SendAt(vl::PackMidi(0x81, 62, 0), start + 300'000'000);
    port->CancelPending();
    got = device.Receive(500);
    ASSERT_EQ(got.size(), 1u);  // the note-off stays, so nothing can hang
    EXPECT_EQ(got[0].type, SND_SEQ_EVENT_NOTEOFF);
}

TEST(AlsaSequencer, IncomingMessagesArePostedPackedWithTheirArrivalWhileStarted) {
    REQUIRE_SEQUENCER();
    TestDevice device;
    vl::UiEventQueue events;
    vl::AlsaSequencer seq(&events);
    const std::optional<std::string> error = seq.Open();
    ASSERT_FALSE(error) << *error;
    auto [port, openError] = seq.OpenInput(Find(seq.ListInputs(), "VL Test Keys"), events);
    ASSERT_TRUE(port) << openError;

    device.PressKey(64, 80);  // not started: dropped, so nothing may arrive
    EXPECT_FALSE(events.Wait(100));
    port->SetStarted(true);
    // before and after bracket the arrival stamp. after is read right behind the first drain,
    // ahead of the 50 ms waits, which keeps the upper bound tight.
    int64_t before = Now();
    device.PressKey(67, 90);
    ASSERT_TRUE(events.Wait(2000));
    std::vector<vl::UiEvent> got;
    events.Drain([&](const vl::UiEvent& e) { got.push_back(e); });
    int64_t after = Now();
    // One key press is one event: anything more would come within 50 ms.
    while (events.Wait(50))
        events.Drain([&](const vl::UiEvent& e) { got.push_back(e); });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, vl::kEvMidiInData);
    EXPECT_EQ(got[0].param1, vl::PackMidi(0x92, 67, 90));
    EXPECT_GE(got[0].timeNs, before - 2'000'000);
    EXPECT_LE(got[0].timeNs, after);
}

TEST(AlsaSequencer, AnInputThatDisappearsIsReportedOnceAndReopensByNameWhenBack) {
    REQUIRE_SEQUENCER();
    vl::RecordingMessageSink messages;
    vl::SetMessageSink(&messages);
    TestDevice device;
    vl::UiEventQueue events;
    vl::AlsaSequencer seq(&events);
    const std::optional<std::string> error = seq.Open();
    ASSERT_FALSE(error) << *error;

    // TMidiIn over the sequencer alone (a small adapter of the device system).
    struct Inputs : vl::MidiInSystem {
        vl::AlsaSequencer& s;
        explicit Inputs(vl::AlsaSequencer& seq) : s(seq) {}
        std::vector<vl::MidiPortInfo> ListInputs() override { return s.ListInputs(); }
        vl::MidiInOpen OpenInput(const vl::MidiPortInfo& i, vl::UiEventPoster& p) override {
            return s.OpenInput(i, p);
        }
    } inputs(seq);
    // Declared after inputs and events, which it uses, and so destroyed before them.
    vl::TMidiIn in(inputs, events);
    const std::string name = "VL Test Device: VL Test Keys";
    ASSERT_TRUE(in.ChangeDevice(name));
    in.Start();

    device.DeleteKeys();
    int gone = 0;
    // Gives the report about a second (50 waits of 20 ms). The count is looked at between drains,
    // so two reports drained together would make gone 2 and fail the check below.
    for (int i = 0; i < 50 && gone == 0; ++i) {
        events.Wait(20);
        events.Drain([&](const vl::UiEvent& e) {
            if (e.type == vl::kEvMidiDeviceGone) {
                ++gone;
                in.HandleUiEvent(e);
            }
        });
    }
    EXPECT_EQ(gone, 1);
    EXPECT_FALSE(in.Opened());
    EXPECT_EQ(messages.entries.size(), 1u);

    device.CreateKeys();
    EXPECT_TRUE(in.ChangeDevice(name));
    // The reopened port has to be started before the key is pressed, since a port that is not
    // started drops what comes in.
    in.Start();
    device.PressKey(60, 70);
    bool heard = false;
    for (int i = 0; i < 50 && !heard; ++i) {
        events.Wait(20);
        // Collected with |= so that an event of another type in the same drain cannot undo a note
        // already heard.
        events.Drain([&](const vl::UiEvent& e) { heard |= e.type == vl::kEvMidiInData; });
    }
    EXPECT_TRUE(heard);
    // messages lives in this test's frame, so the sink is withdrawn before it goes out of scope.
    vl::SetMessageSink(nullptr);
}

}  // namespace
