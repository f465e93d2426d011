// The small interfaces through which the kernel reaches services that other parts of the
// program supply: the microphone, and the lesson flow of the tutor.
#pragma once

#include <string>

#include "sound/player.h"
#include "sound/ui_events.h"

namespace vl {

// What a pitch buffer held: the detected note (0 none), its deviation in cents, its frequency.
struct MicPitchReading {
    int note = 0;
    int cents = 0;
    double frequency = 0;
};

// The microphone as the kernel drives it. The microphone service opens the capture device on
// first use and posts its results into the kernel's event queue; the kernel decodes them as it
// drains the queue, reading each announced pitch buffer back through ReadPitch.
class MicrophoneControl : public PlayedClickObserver {
  public:
    ~MicrophoneControl() override = default;
    // Makes `owner` the microphone's user and starts its capture mode; false (after the
    // service told the user why) when the microphone cannot be used.
    virtual bool StartMicrophone(int owner) = 0;
    virtual void StopMicrophone() = 0;
    // The current user (exercise number, 20/21 wizard, 22 tuner), 0 none.
    virtual int MicUser() const = 0;
    // The note of the pitch buffer a kEvMicPitch event announces; nothing when the buffer has
    // been refilled since. Reading may post the meter value of the analysis.
    virtual MicPitchReading ReadPitch(const MicPitchEvent& event) = 0;
    // While on, every click the player hands out (ClickDue, on the player thread) is told to
    // the clap detector as heard offsetNs after its moment on the player; off, none is.
    virtual void ExpectClicks(bool on, int64_t offsetNs) {
        (void)on;
        (void)offsetNs;
    }
    void ClickDue(int64_t dueNs) override { (void)dueNs; }
};

// Microphone owners other than exercises.
enum MicOwner : int {
    kMicOwnerNone = 0,
    kMicOwnerWizardPitch = 20,
    kMicOwnerWizardClaps = 21,
    kMicOwnerTuner = 22,
};

// The lesson flow of the tutor. Without one the tutor cannot be switched on and every hook
// does nothing.
class TutorFlow {
  public:
    virtual ~TutorFlow() = default;
    // Switches the tutor on or off as Action_Tutor says, or re-applies the current lesson.
    // Returns whether the tutor is on afterwards.
    virtual bool SwitchTutor(bool tutorChecked, bool refreshOnly) = 0;
    // After an answer in tutor mode: true when the lesson is complete and its end sequence
    // took over.
    virtual bool CheckLessonEnd(int exercise) = 0;
    virtual void RefreshLessonInfo() = 0;
};

}  // namespace vl
