// A real-time audio sink that plays into nothing: a thread renders the synthesizer period by
// period at the pace of a sound card, so the live path (player thread, rings, sample clock) runs
// as it would on a device. Used by the benchmark and the tests, and chosen as audio driver
// "null". A tap may look at every rendered period.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace vl {

class SynthEngine;

class RealtimeNullSink {
  public:
    // (buffers, buffer count, frames, index of the first frame); called on the sink's thread.
    using Tap = std::function<void(float* const* out, int nout, int frames, int64_t firstFrame)>;

    explicit RealtimeNullSink(SynthEngine& engine, int periodFrames = 256);
    ~RealtimeNullSink();
    void SetTap(Tap tap) { tap_ = std::move(tap); }  // before Start
    void Start();
    void Stop();

  private:
    void Run();

    SynthEngine& engine_;
    int periodFrames_;
    Tap tap_;
    std::vector<float> storage_;
    std::vector<float*> buffers_;
    std::thread thread_;
    std::atomic<bool> quit_{false};
};

}  // namespace vl
