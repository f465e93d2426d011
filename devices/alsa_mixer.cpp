/*
 * Maps three mixer lines onto levels from 0 to 65535, each backed by a different control: an ALSA
 * capture element, the wave player's gain and the synthesizer's output gain. The capture element
 * is chosen once, at construction, and its range then scales reads and writes. GetLevel and
 * SetLevel return false when a line has nothing behind it, so a caller can tell absence from level
 * zero. The synthesizer line comes and goes with a callback that is asked again on each access.
 */
#include "devices/alsa_mixer.h"

#include "devices/midi_lib_messages.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>

namespace vl {

// The first capture volume control of a card, preferring the usual names.
class AlsaCaptureMixer {
  public:
    explicit AlsaCaptureMixer(const std::string& card) {
        // A card without a mixer is normal here; ALSA's own complaints stay off stderr.
        SilenceAudioLibraryMessages();
        if (snd_mixer_open(&handle_, 0) < 0) {
            handle_ = nullptr;
            return;
        }
        if (snd_mixer_attach(handle_, card.c_str()) < 0 ||
            snd_mixer_selem_register(handle_, nullptr, nullptr) < 0 ||
            snd_mixer_load(handle_) < 0) {
            snd_mixer_close(handle_);
            handle_ = nullptr;
            return;
        }
        // Lower ranks win: a preferred name ranks by its position, 0 to 3, and another name 10, so
        // the starting 1000 loses to the first usable element. The comparison below is strict,
        // which keeps the earlier element on a tie.
        int bestRank = 1000;
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(handle_); e; e = snd_mixer_elem_next(e)) {
            if (!snd_mixer_selem_is_active(e) || !snd_mixer_selem_has_capture_volume(e)) continue;
            const std::string name = snd_mixer_selem_get_name(e);
            const char* preferred[] = {"Capture", "Mic", "Internal Mic", "Front Mic"};
            int rank = 10;
            for (int i = 0; i < 4; ++i)
                if (name == preferred[i]) rank = i;
            if (rank < bestRank) {
                bestRank = rank;
                elem_ = e;
                name_ = name;
            }
        }
        if (elem_) snd_mixer_selem_get_capture_volume_range(elem_, &min_, &max_);
        // An element with an empty range is dropped, since Get divides by max_ - min_.
        if (max_ <= min_) elem_ = nullptr;
    }
    ~AlsaCaptureMixer() {
        if (handle_) snd_mixer_close(handle_);
    }
    bool Has() const { return elem_ != nullptr; }
    const std::string& Name() const { return name_; }
    bool Get(uint16_t& level) {
        if (!elem_) return false;
        // Takes in pending change notices first, so that a level moved by another program is what
        // gets read.
        snd_mixer_handle_events(handle_);
        long v = 0;
        if (snd_mixer_selem_get_capture_volume(elem_, SND_MIXER_SCHN_FRONT_LEFT, &v) < 0)
            return false;
        const double f = double(v - min_) / double(max_ - min_);
        level = uint16_t(std::lround(std::clamp(f, 0.0, 1.0) * 65535.0));
        return true;
    }
    bool Set(uint16_t level) {
        if (!elem_) return false;
        // With a range of 0 to 63, level 32768 becomes step 32, and Get then returns 33288: a
        // level read back is rounded to the control's nearest step.
        const long v = min_ + std::lround(double(level) / 65535.0 * double(max_ - min_));
        // Only the capture volume: the capture switch (mute) stays as the user set it.
        return snd_mixer_selem_set_capture_volume_all(elem_, v) >= 0;
    }

  private:
    snd_mixer_t* handle_ = nullptr;
    snd_mixer_elem_t* elem_ = nullptr;
    std::string name_;
    long min_ = 0, max_ = 0;
};

ProgramMixer::ProgramMixer(WavePlayer* wave, const std::string& card)
    : wave_(wave), capture_(std::make_unique<AlsaCaptureMixer>(card)) {}

ProgramMixer::~ProgramMixer() = default;

void ProgramMixer::SetSynthLine(SynthEngine* engine, std::function<bool()> inUse) {
    synth_ = engine;
    synthInUse_ = std::move(inUse);
}

bool ProgramMixer::HasLine(MixerLine line) const {
    switch (line) {
        case MixerLine::Synth:
            return synth_ != nullptr && synthInUse_ && synthInUse_();
        case MixerLine::Wave:
            return wave_ != nullptr;
        case MixerLine::Capture:
            return capture_->Has();
        default:
            return false;
    }
}

bool ProgramMixer::GetLevel(MixerLine line, uint16_t& level) {
    if (line == MixerLine::Synth && HasLine(line)) {
        // The square root undoes the squaring in SetLevel: a gain of 0.25 reads as 32768. Gains
        // above 1 are clamped, as a level can't express them.
        const double factor = std::clamp(double(synth_->OutputGain()), 0.0, 1.0);
        level = static_cast<uint16_t>(std::lround(std::sqrt(factor) * 65535.0));
        return true;
    }
    if (line == MixerLine::Wave && wave_) {
        level = wave_->Gain();
        return true;
    }
    if (line == MixerLine::Capture) return capture_->Get(level);
    return false;
}

bool ProgramMixer::SetLevel(MixerLine line, uint16_t level) {
    if (line == MixerLine::Synth && HasLine(line)) {
        const double amplitude = level / 65535.0;
        synth_->SetOutputGain(static_cast<float>(amplitude * amplitude));
        return true;
    }
    if (line == MixerLine::Wave && wave_) {
        wave_->SetGain(level);
        return true;
    }
    if (line == MixerLine::Capture) return capture_->Set(level);
    return false;
}

std::string ProgramMixer::CaptureControlName() const {
    return capture_->Name();
}

}  // namespace vl
