// Interface-text numbers of the MIDI objects and the built-in synthesizer, with the English
// text used when no language file set them, and the messages built from them.
#pragma once

#include <string>

#include "base/messages.h"
#include "base/texts.h"

namespace vl {

struct MidiText {
    int number;
    const char* english;
};

// The name part of the entry that stands for no device: "(" + text + ")".
inline constexpr MidiText kTextNoDevice{102, "no device"};
// Formats with two arguments: the device name in quotes followed by ".\n", and "\n" followed by
// the system's reason.
inline constexpr MidiText kTextCannotOpenMidiIn{5020, "Cannot open the MIDI input device %s%s"};
inline constexpr MidiText kTextCannotOpenMidiOut{5021, "Cannot open the MIDI output device %s%s"};
// One argument: the device name.
inline constexpr MidiText kTextMidiOutGone{
    5780,
    "The MIDI output device \"%s\" is no longer available and has been closed. Choose it "
    "again when it is back."};
inline constexpr MidiText kTextMidiInGone{
    5781,
    "The MIDI input device \"%s\" is no longer available and has been closed. Choose it "
    "again when it is back."};
inline constexpr MidiText kTextNoAudioOutput{
    5782, "No audio output was found. The built-in synthesizer stays silent."};
inline constexpr MidiText kTextNoSoundfont{
    5783,
    "No General MIDI soundfont was found. Install the package fluid-soundfont-gm or "
    "timgm6mb-soundfont; until then the built-in synthesizer stays silent."};

// A device stored for this computer that is not there at start-up: the stored name, and the
// device used instead (the first of the list), or only the stored name when there is none.
inline constexpr MidiText kTextMidiOutReplaced{
    5784, "The MIDI output device \"%s\" was not found; \"%s\" plays instead."};
inline constexpr MidiText kTextMidiInReplaced{
    5785, "The MIDI input device \"%s\" was not found; \"%s\" is used instead."};
inline constexpr MidiText kTextMidiOutMissing{
    5786, "The MIDI output device \"%s\" was not found. There is no other to play on."};
inline constexpr MidiText kTextMidiInMissing{
    5787, "The MIDI input device \"%s\" was not found. There is no other to use."};
// MIDI input switched on while no input device can be used.
inline constexpr MidiText kTextNoMidiInput{
    5788,
    "No MIDI input device is connected. Connect a MIDI keyboard and switch MIDI input on "
    "again; the other answer inputs still work."};

inline std::string Text(const MidiText& t) {
    return InterfaceTextOr(t.number, t.english);
}

// A warning of the MIDI objects to the user.
inline void ShowMidiMessage(const std::string& text, const std::string& detail = {}) {
    ShowMessageBox("", text, detail, MsgButtons::Ok, MsgIcon::Warning);
}

// The text of a device that cannot be opened: the format with the quoted name and the reason.
inline std::string CannotOpenText(const MidiText& format, const std::string& name,
                                  const std::string& reason) {
    return FormatText(Text(format), {"\"" + name + "\".\n", "\n" + reason});
}

}  // namespace vl
