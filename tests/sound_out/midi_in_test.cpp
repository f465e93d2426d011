// TMidiIn over a fake device system, and the input state kept for the kernel's routing.
#include <gtest/gtest.h>

#include "base/messages.h"
#include "fake_midi_system.h"
#include "sound/midi_in.h"

namespace {

// TMidiIn is driven through a device list the test edits and UI events it builds by hand, then
// judged by the open port, its started flag and the recorded messages. Each test builds a fresh
// rig, which installs its recorder as message sink before creating the TMidiIn and withdraws it
// before any member is destroyed. The TMidiIn is declared last so that it goes first, while the
// system whose flag its port writes still exists.
struct InRig {
    vltest::FakeMidiInSystem system;
    vl::RecordingUiPoster poster;
    vl::RecordingMessageSink messages;
    std::unique_ptr<vl::TMidiIn> in;

    explicit InRig(std::vector<vl::MidiPortInfo> inputs = {{"Keys A", 10}, {"Keys B", 11}}) {
        vl::SetMessageSink(&messages);
        system.inputs = std::move(inputs);
        in = std::make_unique<vl::TMidiIn>(system, poster);
    }
    ~InRig() { vl::SetMessageSink(nullptr); }

    // Held keys are read from index 0, unlike the devices, which count from 1.
    std::vector<int> Held() const {
        std::vector<int> r;
        for (int i = 0; i < in->HeldCount(); ++i)
            r.push_back(in->HeldKey(i));
        return r;
    }
};

TEST(MidiIn, HeldKeysStayOrderedAndFollowDownsMinusUps) {
    struct Step {
        bool down;
        int key;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<int> held;
    };
    // A release takes one entry away even when its key is not held: 60 and 64 down, then 67 up,
    // leaves only 60. The count is thus downs minus ups and stops at zero.
    const Case cases[] = {
        {"pressed 67, 60, 64", {{true, 67}, {true, 60}, {true, 64}}, {60, 64, 67}},
        {"the same key twice", {{true, 64}, {true, 60}, {true, 64}}, {60, 64, 64}},
        {"release of a held key", {{true, 60}, {true, 64}, {true, 67}, {false, 64}}, {60, 67}},
        {"release of a key never pressed", {{true, 60}, {true, 64}, {false, 67}}, {60}},
        {"release with nothing held", {{false, 60}, {false, 61}}, {}},
    };
    for (const Case& c : cases) {
        InRig r;
        for (const Step& s : c.steps)
            s.down ? r.in->HeldKeyDown(s.key) : r.in->HeldKeyUp(s.key);
        EXPECT_EQ(r.Held(), c.held) << c.what;
    }
}

TEST(MidiIn, HeldKeysNeverPassTheir128Slots) {
    InRig r;
    // Descending keys make each new one belong in front of those already held: 127, then 126, down
    // to 0. From i = 128 on, the keys repeat while all slots are taken.
    for (int i = 0; i < 300; ++i)
        r.in->HeldKeyDown(127 - i % 128);
    EXPECT_EQ(r.in->HeldCount(), 128);
    for (int i = 1; i < 128; ++i)
        EXPECT_LE(r.in->HeldKey(i - 1), r.in->HeldKey(i));
    // 200 releases meet 128 entries; the surplus must not push the count below zero, or the next
    // key down would land in a wrong slot.
    for (int i = 0; i < 200; ++i)
        r.in->HeldKeyUp(i % 128);
    EXPECT_EQ(r.in->HeldCount(), 0);
    r.in->HeldKeyDown(60);
    EXPECT_EQ(r.Held(), (std::vector<int>{60}));
    r.in->ClearHeldKeys();
    EXPECT_EQ(r.in->HeldCount(), 0);
}

TEST(MidiIn, ControllerSwitchesOnOnceUntilReleased) {
    InRig r;
    std::vector<bool> got;
    // The switch is on from 64 upwards. 127 turns it on (true), the second 127 finds it on, 0
    // releases it, 100 turns it on again, 64 changes nothing, 63 releases it and the last 64 is a
    // new press.
    for (int v : {127, 127, 0, 100, 64, 63, 64})
        got.push_back(r.in->ControllerChange(64, v));
    EXPECT_EQ(got, (std::vector<bool>{true, false, false, true, false, false, true}));
    EXPECT_TRUE(r.in->ControllerChange(1, 64));  // each controller has its own switch
    // 200 lies outside the MIDI controller numbers 0 to 127, so even a full value reports no
    // press.
    EXPECT_FALSE(r.in->ControllerChange(200, 127));
}

TEST(MidiIn, DevicesOpenStartAndStop) {
    InRig r;
    r.in->AddNoDeviceEntry();
    ASSERT_EQ(r.in->Count(), 3);
    EXPECT_TRUE(r.in->Device(3).Placeholder);

    r.in->Config().deviceName = "Keys B";
    // The argument is the target that Target() returns later, not a device index; the device comes
    // from the settings' name, hence id 11.
    EXPECT_TRUE(r.in->StartMidiIn(3));  // opens the settings' device, then starts
    EXPECT_TRUE(r.in->Opened());
    EXPECT_TRUE(r.in->Started());
    EXPECT_TRUE(r.system.started);
    EXPECT_EQ(r.in->Target(), 3);
    EXPECT_EQ(r.in->DeviceId(), 11);

    // Another device while started: it starts with the next Start.
    EXPECT_TRUE(r.in->ChangeDevice(1));
    EXPECT_FALSE(r.in->Started());
    EXPECT_FALSE(r.system.started);
    r.in->Start();
    EXPECT_TRUE(r.system.started);

    r.in->StopMidiIn();
    EXPECT_FALSE(r.system.started);
    EXPECT_EQ(r.in->Target(), vl::kMidiInTargetNone);

    // The placeholder closes the open device and reports success; Start then does nothing.
    EXPECT_TRUE(r.in->ChangeDevice(3));
    EXPECT_FALSE(r.in->Opened());
    r.in->Start();
    EXPECT_FALSE(r.in->Started());

    // A stored name that no longer exists opens nothing; the list still ends with no device.
    EXPECT_FALSE(r.in->ChangeDevice(std::string("Keys C")));
    // An unknown name leaves nothing open here because the placeholder had already closed the
    // device.
    EXPECT_FALSE(r.in->Opened());
    EXPECT_TRUE(r.in->Device(r.in->Count()).Placeholder);
    EXPECT_TRUE(r.messages.entries.empty());
}

TEST(MidiIn, StartMidiInSaysWhetherInputStarted) {
    InRig r;
    r.in->AddNoDeviceEntry();
    r.in->Config().deviceName = "Keys C";  // the stored keyboard is unplugged
    EXPECT_FALSE(r.in->StartMidiIn(2));
    EXPECT_FALSE(r.in->Opened());
    EXPECT_FALSE(r.system.started);
    EXPECT_TRUE(r.messages.entries.empty());  // the caller decides what to tell

    // The no-device entry opens nothing either.
    r.in->Config().deviceName = r.in->Device(r.in->Count()).Name;
    // ChangeDevice reports success for this entry, but StartMidiIn answers whether input is
    // running, so here it is false.
    EXPECT_FALSE(r.in->StartMidiIn(2));

    // Plugged in again: found when the list is read anew.
    r.system.inputs.push_back({"Keys C", 12});
    r.in->Config().deviceName = "Keys C";
    EXPECT_TRUE(r.in->StartMidiIn(2));
    EXPECT_TRUE(r.system.started);
    EXPECT_EQ(r.system.openName, "Keys C");
    EXPECT_EQ(r.in->Target(), 2);
}

TEST(MidiIn, AListThatCannotBeReadIsReportedAndKeepsTheNoDeviceEntry) {
    InRig r;
    r.in->AddNoDeviceEntry();
    r.system.listError = "sequencer gone";
    EXPECT_FALSE(r.in->ChangeDevice(std::string("Keys A")));
    // The failed listing discards both keyboards instead of keeping old entries; only the
    // no-device entry asked for earlier is left.
    ASSERT_EQ(r.in->Count(), 1);
    EXPECT_TRUE(r.in->Device(1).Placeholder);
    ASSERT_EQ(r.messages.entries.size(), 1u);
    EXPECT_EQ(r.messages.entries[0].text, "Error listing MIDI-in devices\r\n\r\nsequencer gone");
}

TEST(MidiIn, ADeviceThatCannotBeOpenedIsReported) {
    InRig r;
    // Only the fake's vector is emptied. TMidiIn still has the list from its construction, so
    // index 1 is accepted and the failure comes from OpenInput.
    r.system.inputs.clear();  // gone between listing and opening
    EXPECT_FALSE(r.in->ChangeDevice(1));
    ASSERT_EQ(r.messages.entries.size(), 1u);
    EXPECT_EQ(r.messages.entries[0].text,
              "Cannot open the MIDI input device \"Keys A\".\n\nno such device");
}

TEST(MidiIn, ADisappearedDeviceIsReportedOnceAndReopenedByNameWhenBack) {
    InRig r;
    ASSERT_TRUE(r.in->ChangeDevice(std::string("Keys A")));
    r.in->Start();
    r.system.inputs = {{"Keys B", 11}};
    // 10 is the id under which Keys A was opened; the handler compares it with the device in use.
    vl::UiEvent gone{vl::kEvMidiDeviceGone, vl::kMidiInput, 10, 0};
    EXPECT_TRUE(r.in->HandleUiEvent(gone));
    // The repeated event is still claimed with true, but the device is already closed, so no
    // second message follows.
    EXPECT_TRUE(r.in->HandleUiEvent(gone));
    EXPECT_FALSE(r.in->Opened());
    EXPECT_FALSE(r.in->Started());
    EXPECT_EQ(r.messages.entries.size(), 1u);
    // An output's disappearance is not the input's business.
    EXPECT_FALSE(r.in->HandleUiEvent(vl::UiEvent{vl::kEvMidiDeviceGone, vl::kMidiOutput, 10, 0}));

    // The fake compares ids too, so success shows that the name was looked up in a newly read list
    // and 42 was passed on, not the old 10.
    r.system.inputs = {{"Keys A", 42}, {"Keys B", 11}};
    EXPECT_TRUE(r.in->ChangeDevice(std::string("Keys A")));
    EXPECT_EQ(r.in->DeviceId(), 42);
}

}  // namespace
