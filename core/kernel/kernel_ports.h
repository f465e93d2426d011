// The small interfaces through which the kernel reaches services that other parts of the
// program supply: the microphone, and the lesson flow of the tutor.
#pragma once

#include <string>

namespace vl {

// The microphone as the kernel drives it. The microphone service opens the capture device on
// first use and posts its results; whoever handles those events on the UI thread decodes them
// and hands the values to the kernel's HandleMicPitch, HandleMicClap and HandleMicLevel.
class MicrophoneControl {
  public:
    virtual ~MicrophoneControl() = default;
    // Makes `owner` the microphone's user and starts its capture mode; false (after the
    // service told the user why) when the microphone cannot be used.
    virtual bool StartMicrophone(int owner) = 0;
    virtual void StopMicrophone() = 0;
    // The current user (exercise number, 20/21 wizard, 22 tuner), 0 none.
    virtual int MicUser() const = 0;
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
