// The instrument names of General MIDI level 1, by program number 0..127.
#pragma once

#include <string_view>

namespace vl {

// The name of program 0..127 ("Acoustic Grand Piano"); empty outside the range.
std::string_view GeneralMidiName(int program);

}  // namespace vl
