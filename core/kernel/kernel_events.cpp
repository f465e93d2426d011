// The one dispatcher of the events that device threads and the player post into the kernel's
// queue: player marks, MIDI input, the reports of the MIDI devices and the synthesizer, and the
// microphone's pitch buffers, claps and levels. The program's event pump, the headless kernel
// and the tests all drain the queue through here, so an event means the same wherever it comes
// from.
#include <algorithm>
#include <exception>

#include "base/messages.h"
#include "base/thread_check.h"
#include "core/kernel/kernel.h"
#include "sound/midi_texts.h"

namespace vl {

// ---- the microphone ----

void tKelKernel::HandleMicClap(int64_t value) {
    if (tapProbe) {
        tapProbe(TapSource::kMicrophone, true, value);
        return;
    }
    try {
        const int target = MicTarget();
        if (target == exercise::kRhythmReading)
            if (auto* clap = dynamic_cast<tClapExercise*>(Exercise(exercise::kRhythmReading)))
                clap->Clap(true, value, 0);
        if (target == exercise::kRhythmImitation || target == exercise::kRhythmReading)
            window_.StartTimer(TimerId::Timer_ClapAni);
        if (target == kMicOwnerWizardClaps && wizardClap) wizardClap();
    } catch (const std::exception& e) {
        ShowErrorBox("Error using Microphone claps", e.what());
    }
}

void tKelKernel::HandleMicPitch(int note, int deviation, double frequency) {
    try {
        if (note > 9) {
            const int shift =
                S().Get(setting::kMicTransposition) - S().Get(setting::kTransposition);
            note = std::clamp(note + shift, 1, 127);
        }
        const int target = MicTarget();
        if (family::SungAnswer(target) && Exercise(target) && target == activeExercise_)
            Exercise(target)->SungTone(note);
        if (target == kMicOwnerWizardPitch && wizardPitch) wizardPitch(note, deviation, frequency);
        if (target == kMicOwnerTuner && tunerPitch) tunerPitch(note, deviation, frequency);
        if (target > 0) window_.ShowPitch(deviation, note);
    } catch (const std::exception& e) {
        ShowErrorBox("Error using Microphone pitches", e.what());
    }
}

void tKelKernel::HandleMicLevel(int level) {
    try {
        const int target = MicTarget();
        if (target == kMicOwnerWizardPitch || target == kMicOwnerWizardClaps) {
            if (wizardLevel) wizardLevel(level);
        } else if (target > 0) {
            window_.SetInputLevel(level);
        }
    } catch (const std::exception& e) {
        ShowErrorBox("Error using Microphone peakmeter data", e.what());
    }
}

// ---- the synthesizer ----

void tKelKernel::HandleSynthStatus(const UiEvent& event) {
    // Said once: in a box while the user picks a device, else in the status bar, where it
    // stays.
    if (midiOut_->SynthStatusBoxes()) {
        midiOut_->HandleUiEvent(event);
        return;
    }
    const int status = AsSynthStatus(event).status;
    if (status != kSynthReady)
        window_.AddDeviceNote(
            Text(status == kSynthNoAudio ? kTextNoAudioOutput : kTextNoSoundfont));
}

// ---- the event queue ----

void tKelKernel::HandleUiEvent(const UiEvent& event) {
    switch (event.type) {
        // The microphone's handlers catch their own errors with their own texts.
        case kEvMicPitch: {
            // Without a microphone service no buffer can be read back, and nobody listens.
            if (!deps_.microphone) return;
            const MicPitchReading r = deps_.microphone->ReadPitch(AsMicPitch(event));
            HandleMicPitch(r.note, r.cents, r.frequency);
            return;
        }
        case kEvMicClap:
            HandleMicClap(AsMicClap(event).timeNs);
            return;
        case kEvMicLevel:
            HandleMicLevel(AsMicLevel(event).level);
            return;
        default:
            break;
    }
    try {
        switch (event.type) {
            case kEvPlayerSync: {
                const PlayerSyncEvent sync = AsPlayerSync(event);
                HandleExerciseCallback(sync.addressee, sync.code);
                break;
            }
            case kEvMidiInData: {
                const MidiInEvent in = AsMidiIn(event);
                if (tapProbe) {
                    const int type = MidiStatus(in.message) & 0xF0;
                    if (type == 0x90 || type == 0x80)
                        tapProbe(TapSource::kMidi, type == 0x90 && MidiData2(in.message) > 0,
                                 in.timeNs);
                    break;
                }
                inputTimeNs_ = in.timeNs;
                HandleMidiIn(in.message);
                inputTimeNs_ = 0;
                break;
            }
            case kEvSynthStatus:
                HandleSynthStatus(event);
                break;
            default:
                if (!midiOut_->HandleUiEvent(event)) midiIn_->HandleUiEvent(event);
                break;
        }
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
}

size_t tKelKernel::DrainEvents() {
    VL_ASSERT_UI_THREAD();
    return events_.Drain([this](const UiEvent& e) { HandleUiEvent(e); });
}

}  // namespace vl
