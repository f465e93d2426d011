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
