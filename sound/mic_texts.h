// The microphone's interface texts (numbers 5940..5949 of the language file), with the
// English text as fallback when the loaded language file lacks one.
#pragma once

#include <string>

namespace vl {

enum MicTextNumber : int {
    kTextMicCaption = 5940,         // "Microphone"
    kTextMicUnusable = 5941,        // the message's first line
    kTextMicNoDevice = 5942,        // reasons, shown as the detail
    kTextMicDeviceNotFound = 5943,  // %s = the device's name
    kTextMicDeviceBusy = 5944,
    kTextMicFailed = 5945,
};

std::string MicText(int number);

}  // namespace vl
