// The microphone's owners, capture modes and analysis parameters.
#pragma once

#include <string>

namespace vl {

// The capture rate of all analysis: every device is converted to it.
constexpr int kMicRate = 11025;

// Who holds the microphone (`MicUser`): 0 none, 1..12 the exercise with that number, or one
// of the services below.
enum MicUser : int {
    kMicNone = 0,
    kMicWizardTone = 20,  // the wizard's tone page
    kMicWizardClap = 21,  // the wizard's clap page
    kMicTuner = 22,       // the guitar tuner
};

enum class MicCaptureMode : int { Idle = 0, Pitch = 1, Clap = 2 };

// Owners 4, 5, 6 and 21 listen for claps, every other owner for pitches; 0 listens to nothing.
MicCaptureMode CaptureModeForOwner(int owner);

// The analysis parameters the program keeps in its settings record, with the record's
// defaults. The kernel fills one from the settings and hands it to the microphone.
struct MicConfig {
    int clapSensitivity = 2;          // 0..9, higher accepts fainter claps
    int pitchSensitivity = 3;         // 0..6, higher accepts fainter or noisier tones
    bool largeWindow = false;         // analyse 4096 samples (two buffers) instead of 2048
    int harmonicChoice = 0;           // 0 odd and even harmonics, 1 odd, 2 even
    int referencePitchTenths = 4400;  // note 69 in tenths of a hertz, 4300..4500
    std::string deviceName;           // capture device; empty = the system's default input
};

}  // namespace vl
