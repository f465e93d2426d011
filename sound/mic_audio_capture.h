// The capture device behind the microphone: PortAudio in the program (devices/), a WAV file
// in tests and in the command-line tool. The device calls MicStreamProcessor::Process from its
// own thread with mono samples and their capture moment.
#pragma once

#include <optional>
#include <string>

namespace vl {

class MicStreamProcessor;

enum class CaptureFailure {
    None,
    NoDevice,        // the system has no sound input at all
    DeviceNotFound,  // the named device is not there
    DeviceBusy,      // it exists but cannot be opened or started (in use, format refused)
    Failed,          // anything else
};

struct CaptureError {
    CaptureFailure failure = CaptureFailure::None;
    std::string detail;  // the library's own text, for the message's detail
};

class AudioCapture {
  public:
    virtual ~AudioCapture() = default;
    // Opens the device (an empty name: the system's default input) at its own rate and
    // prepares the processor for that rate. The stream does not run yet. Why it failed, or
    // nothing when the device is open.
    [[nodiscard]] virtual std::optional<CaptureError> Open(const std::string& deviceName,
                                                           MicStreamProcessor& processor) = 0;
    virtual bool IsOpen() const = 0;
    // Starts and stops the stream of an open device; Start gives why it failed, if it did.
    [[nodiscard]] virtual std::optional<CaptureError> Start() = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
};

}  // namespace vl
