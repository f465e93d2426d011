/*
 * Maps a microphone text number to its English wording and passes both to the interface text
 * lookup, so the wording is there when the language file has no entry.
 */
#include "sound/mic_texts.h"

#include "base/texts.h"

namespace vl {

std::string MicText(int number) {
    const char* english = "";
    switch (number) {
        case kTextMicCaption:
            english = "Microphone";
            break;
        case kTextMicUnusable:
            english = "The microphone cannot be used. The other answer inputs still work.";
            break;
        case kTextMicNoDevice:
            english = "No sound input device was found.";
            break;
        case kTextMicDeviceNotFound:
            // The %s stays in the returned text; the caller has to put the device name in.
            english = "The sound input device \"%s\" was not found.";
            break;
        case kTextMicDeviceBusy:
            english = "The sound input device is in use by another program or refused to record.";
            break;
        case kTextMicFailed:
            english = "The sound input device could not be opened.";
            break;
        // An unlisted number is still looked up, with an empty text as its fallback.
        default:
            break;
    }
    return InterfaceTextOr(number, english);
}

}  // namespace vl
