// devices: the MIDI output and input devices, as the settings dialog offers them.
#include <cstdio>

#include "base/clock.h"
#include "devices/midi_devices.h"
#include "sound/midi_in.h"
#include "sound/midi_out.h"
#include "sound/ui_event_queue.h"
#include "tool/command.h"

namespace {

// Builds the MIDI device system with its output and input lists, then prints the names of the
// outputs and after them those of the inputs. Devices are numbered from 1, so both loops include
// Count().
vltool::ToolCommand devices("devices", "", {}, [](const vltool::Args& a) {
    a.expectAtMost(0);
    vl::UiEventQueue events;
    vl::DeviceMidiSystem system({}, &events);
    vl::SystemClock clock;
    vl::MidiBufferPlayer player(clock);
    vl::TMidiOut out(system, player, &events);
    vl::TMidiIn in(system, events);
    // Called before the inputs are counted, so the loop covers this entry too.
    in.AddNoDeviceEntry();
    std::printf("outputs:\n");
    for (int i = 1; i <= out.Count(); ++i)
        std::printf("%s\n", out.Device(i).Name.c_str());
    std::printf("inputs:\n");
    for (int i = 1; i <= in.Count(); ++i)
        std::printf("%s\n", in.Device(i).Name.c_str());
    return 0;
});

}  // namespace
