/*
 * Finds a General MIDI soundfont, loads it into FluidSynth and renders timed MIDI messages to
 * audio. Messages enter the queues through PushScheduled() and PushImmediate(); Render() has them
 * taken out at block boundaries, and Apply() turns them into FluidSynth calls. In live playback
 * AudioCallback() passes the monotonic time along with each buffer, and UpdateMapping() works out
 * from it where frame 0 lies, so that due times become frame numbers; offline, frame 0 is simply
 * time 0. Load() must succeed before StartAudio(), and loaded_ keeps the render calls away from a
 * synthesizer that is not ready.
 */
#include "devices/synth_engine.h"

#include <glob.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>

#include "devices/fluidsynth_api.h"
#include "devices/midi_lib_messages.h"
#include "sound/player_event.h"

namespace vl {

namespace {

// Size of the pointer array in Render(). Load() limits the audio groups to half of it, since each
// group is a stereo pair: 16 groups fill 32 buffers.
constexpr int kMaxOutputs = 32;
constexpr int64_t kNsPerSecond = 1'000'000'000;

// Live playback compares the due times of scheduled messages with this clock, so they must be
// monotonic nanoseconds too.
int64_t MonotonicNowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

// A SoundFont 2 file is a RIFF file of form "sfbk"; FluidSynth checks the rest as it loads.
bool IsSoundfont(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    char head[12] = {};
    in.read(head, sizeof head);
    // A file shorter than 12 bytes leaves the stream failed and is refused before the comparison.
    // Bytes 4 to 7 hold the RIFF size and are not looked at.
    return in && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "sfbk", 4) == 0;
}

// A running JACK server of this user listens on a socket in /dev/shm (JACK 2:
// jack_<server>_<uid>_0; JACK 1: jack-<uid>/<server>/jack_0). Without one, trying the JACK
// driver would only make libjack try to start a server and print a page of complaints.
bool JackServerRunning() {
    std::string uid = std::to_string(getuid());
    bool found = false;
    for (std::string pattern :
         {"/dev/shm/jack_*_" + uid + "_0", "/dev/shm/jack-" + uid + "/*/jack_0"}) {
        glob_t g{};
        if (glob(pattern.c_str(), 0, nullptr, &g) == 0) {
            for (size_t i = 0; i < g.gl_pathc; ++i) {
                std::error_code ec;
                found |= std::filesystem::is_socket(g.gl_pathv[i], ec);
            }
        }
        globfree(&g);
    }
    return found;
}

std::mutex& ChoiceMutex() {
    static std::mutex m;
    return m;
}

std::vector<std::string>& Choice() {
    static std::vector<std::string> files;
    return files;
}

}  // namespace

// VL_SOUNDFONT_SEARCH, when set, replaces the chosen and the built-in paths altogether; set but
// empty, it gives no candidates.
std::vector<std::string> GmSoundfontCandidates() {
    if (const char* search = std::getenv("VL_SOUNDFONT_SEARCH")) {
        std::vector<std::string> files;
        std::string_view rest = search;
        while (!rest.empty()) {
            const size_t colon = std::min(rest.find(':'), rest.size());
            if (colon > 0) files.emplace_back(rest.substr(0, colon));
            // The last piece has no colon after it, and the min keeps the cut within the string.
            // "a::b" gives "a", skips the empty piece, then gives "b".
            rest.remove_prefix(std::min(colon + 1, rest.size()));
        }
        return files;
    }
    std::vector<std::string> files;
    {
        std::lock_guard lock(ChoiceMutex());
        files = Choice();
    }
    for (const char* builtIn :
         {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
          "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/soundfonts/default.sf2"})
        if (std::find(files.begin(), files.end(), builtIn) == files.end())
            files.emplace_back(builtIn);
    return files;
}

// A file that cannot be opened gives an empty list. Blanks around a path are cut, a carriage
// return too, while blanks inside it stay.
std::vector<std::string> ReadSoundfontChoice(const std::filesystem::path& file) {
    std::vector<std::string> files;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        const size_t last = line.find_last_not_of(" \t\r");
        files.push_back(line.substr(first, last - first + 1));
    }
    return files;
}

void UseSoundfontChoice(std::vector<std::string> files) {
    std::lock_guard lock(ChoiceMutex());
    Choice() = std::move(files);
}

// An empty result means no candidate was usable. A preferred path that is not a soundfont is
// passed over without an error.
std::string FindGmSoundfont(const std::string& preferred) {
    SilenceAudioLibraryMessages();
    if (IsSoundfont(preferred)) return preferred;
    for (const std::string& p : GmSoundfontCandidates())
        if (IsSoundfont(p)) return p;
    return {};
}

SynthEngine::SynthEngine() = default;

SynthEngine::~SynthEngine() {
    // The audio driver goes first, because its callback renders through synth_. The settings go
    // last, because the driver and the synthesizer were made from them.
    StopAudio();
    if (synth_) fluid_->deleteSynth(synth_);
    if (settings_) fluid_->deleteSettings(settings_);
}

std::optional<std::string> SynthEngine::Load(const Options& options) {
    SilenceAudioLibraryMessages();
    AudioLibraryMessageScope messages;
    // Once loaded, a further call succeeds without looking at its options, so another soundfont is
    // not taken up.
    if (loaded_.load()) return std::nullopt;
    options_ = options;
    options_.audioGroups = std::clamp(options_.audioGroups, 1, kMaxOutputs / 2);
    if (!IsSoundfont(options_.soundfont)) {
        std::error_code ec;
        if (options_.soundfont.empty()) return "no General MIDI soundfont is installed";
        if (!std::filesystem::exists(options_.soundfont, ec))
            return "no soundfont file " + options_.soundfont;
        return "not a soundfont: " + options_.soundfont;
    }
    fluid_ = FluidSynth();
    if (!fluid_) return FluidSynthError();
    settings_ = fluid_->newSettings();
    if (!settings_) return "FluidSynth cannot be set up";
    fluid_->settingsSetnum(settings_, "synth.sample-rate", options_.sampleRate);
    // Only the renderer calls into the synthesizer, so it needs no lock of its own.
    fluid_->settingsSetint(settings_, "synth.threadsafe-api", 0);
    fluid_->settingsSetint(settings_, "synth.audio-groups", options_.audioGroups);
    fluid_->settingsSetint(settings_, "synth.audio-channels", options_.audioGroups);
    fluid_->settingsSetint(settings_, "synth.reverb.active", options_.effects ? 1 : 0);
    fluid_->settingsSetint(settings_, "synth.chorus.active", options_.effects ? 1 : 0);
    fluid_->settingsSetnum(settings_, "synth.gain", options_.gain);
    synth_ = fluid_->newSynth(settings_);
    if (!synth_) return "FluidSynth cannot create a synthesizer: " + LastAudioLibraryMessage();
    if (fluid_->sfload(synth_, options_.soundfont.c_str(), 1) == FLUID_FAILED)
        return "cannot load the soundfont " + options_.soundfont + ": " + LastAudioLibraryMessage();
    // Pairs with the acquire load in the render calls: a renderer that sees true also sees the
    // synthesizer and options written before it.
    loaded_.store(true, std::memory_order_release);
    return std::nullopt;
}

// The message carries the generation current at the push, which a later CancelScheduled() makes
// outdated. False means the queue did not take it, and dropped_ counts the loss.
bool SynthEngine::PushScheduled(uint32_t message, int64_t dueNs) {
    if (scheduled_.Push({dueNs, message, generation_.load(std::memory_order_acquire)})) return true;
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
}

bool SynthEngine::PushImmediate(uint32_t message) {
    if (immediate_.Push(message)) return true;
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
}

// Removes nothing itself: ApplyDue() discards messages of an older generation as it meets them, so
// popping stays with the renderer. Immediate messages are not affected.
void SynthEngine::CancelScheduled() {
    generation_.fetch_add(1, std::memory_order_acq_rel);
}

int64_t SynthEngine::FrameForTime(int64_t ns) const {
    // At 48000 frames a second, a time 10 ms after the origin is frame 480. A time before the
    // origin gives a negative frame, which ApplyDue() treats as overdue.
    double frames = static_cast<double>(ns - originNs_) * options_.sampleRate / kNsPerSecond;
    return static_cast<int64_t>(std::llround(frames));
}

// Frame 0 lies at originNs_. Callbacks come on time or late, never early, so the earliest
// origin they show is the true one: an earlier one is taken at once. A later one is taken only
// when a whole window of callbacks shows nothing earlier: the audio clock lost time (the
// device ran dry after a stall, or runs a little slow against the monotonic clock). A single
// late callback, and the quick ones that follow it to refill the device, move nothing.
void SynthEngine::UpdateMapping(int64_t nowNs) {
    int64_t framesNs = frames_ * kNsPerSecond / options_.sampleRate;
    int64_t observedOrigin = nowNs - framesNs;
    if (!mapped_) {
        originNs_ = observedOrigin;
        windowMinNs_ = observedOrigin;
        windowCount_ = 0;
        // Messages that waited while the soundfont loaded keep their spacing and start now.
        if (const TimedMessage* m = scheduled_.Peek())
            catchUpNs_ = std::max<int64_t>(0, nowNs - m->dueNs);
        mapped_ = true;
        return;
    }
    if (observedOrigin < originNs_) originNs_ = observedOrigin;
    windowMinNs_ = std::min(windowMinNs_, observedOrigin);
    if (++windowCount_ >= kMappingWindow) {
        // With the origin at 100 and the window's earliest at 130, the origin moves to 130; one
        // callback in the window showing 100 would have kept it there.
        originNs_ = std::max(originNs_, windowMinNs_);
        windowMinNs_ = INT64_MAX;
        windowCount_ = 0;
    }
}

void SynthEngine::Apply(uint32_t message, int64_t dueFrame) {
    int status = MidiStatus(message);
    int ch = status & 0x0F;
    int d1 = MidiData1(message) & 0x7F;
    int d2 = MidiData2(message) & 0x7F;
    switch (status & 0xF0) {
        case 0x80:
            fluid_->noteoff(synth_, ch, d1);
            break;
        case 0x90:
            // In MIDI a note-on with velocity 0 is a note-off. Taking it out here also keeps it
            // from the trace, which records note starts.
            if (d2 == 0) {
                fluid_->noteoff(synth_, ch, d1);
                break;
            }
            fluid_->noteon(synth_, ch, d1, d2);
            if (trace_) {
                size_t i = trace_->count.load(std::memory_order_relaxed);
                if (i < trace_->capacity) {
                    trace_->dueFrame[i] = dueFrame;
                    trace_->appliedFrame[i] = frames_;
                    // Stored after the entry is filled, with release order, so a reader that
                    // acquires the count finds that many complete entries. A full trace takes no
                    // more.
                    trace_->count.store(i + 1, std::memory_order_release);
                }
            }
            break;
        case 0xA0:
            fluid_->keyPressure(synth_, ch, d1, d2);
            break;
        case 0xB0:
            fluid_->cc(synth_, ch, d1, d2);
            break;
        case 0xC0:
            fluid_->programChange(synth_, ch, d1);
            break;
        case 0xD0:
            fluid_->channelPressure(synth_, ch, d1);
            break;
        case 0xE0:
            // Two 7-bit halves, low one first: 0 and 64 give 8192, the centre of the wheel.
            fluid_->pitchBend(synth_, ch, d1 | (d2 << 7));
            break;
        default:
            break;
    }
    lastAppliedFrame_ = frames_;
}

// At a block boundary: everything immediate, then every scheduled message whose frame lies
// nearer this boundary than the next one.
void SynthEngine::ApplyDue() {
    uint32_t message;
    while (immediate_.Pop(message))
        Apply(message, frames_);
    // Read once per boundary, so a cancel that arrives during the loop takes effect at the next
    // one.
    uint32_t generation = generation_.load(std::memory_order_acquire);
    while (const TimedMessage* m = scheduled_.Peek()) {
        if (m->generation != generation) {
            scheduled_.Pop();
            continue;
        }
        int64_t frame = FrameForTime(m->dueNs + catchUpNs_);
        // Overdue messages pass and are applied now; one due exactly half a block ahead waits for
        // the next boundary. The loop stops at the first message that must wait, so those behind
        // it wait too, whatever their due times.
        if (frame >= frames_ + kBlockFrames / 2) break;
        Apply(m->message, frame);
        scheduled_.Pop();
    }
    // The delay is dropped only in a pause: nothing queued and more than a second of frames since
    // the last message. Dropping it in mid-piece would make the remaining messages come early by
    // that amount.
    if (catchUpNs_ != 0 && scheduled_.Size() == 0 &&
        frames_ - lastAppliedFrame_ > options_.sampleRate)
        catchUpNs_ = 0;
}

void SynthEngine::Render(int frames, float** out, int nout) {
    nout = std::min(nout, kMaxOutputs);
    float* o[kMaxOutputs];
    int done = 0;
    while (done < frames) {
        // The pieces below are cut to end on block boundaries whatever buffer size the caller
        // uses. If a call ends 10 frames short of one, the next call renders those 10 frames
        // before messages are applied again.
        if (frames_ % kBlockFrames == 0) ApplyDue();
        int n =
            std::min<int>(frames - done, kBlockFrames - static_cast<int>(frames_ % kBlockFrames));
        for (int i = 0; i < nout; ++i)
            o[i] = out[i] + done;
        if (options_.effects && nout >= 2) {
            // FluidSynth adds effects into the buffers it is given. Naming the first stereo pair
            // twice puts both the reverb and the chorus on top of its dry sound.
            float* fx[4] = {o[0], o[1], o[0], o[1]};
            fluid_->process(synth_, n, 4, fx, nout, o);
        } else {
            fluid_->process(synth_, n, 0, nullptr, nout, o);
        }
        frames_ += n;
        done += n;
    }
    // Read once per call and applied after the whole buffer is rendered, so a change never falls
    // in the middle of a buffer.
    const float gain = outputGain_.load(std::memory_order_relaxed);
    if (gain != 1.0f)
        for (int i = 0; i < nout; ++i)
            for (int f = 0; f < frames; ++f)
                out[i][f] *= gain;
}

void SynthEngine::RenderRealtime(int frames, float** out, int nout, int64_t nowNs) {
    if (!loaded_.load(std::memory_order_acquire)) return;
    UpdateMapping(nowNs);
    Render(frames, out, nout);
}

void SynthEngine::RenderOffline(int frames, float** out, int nout) {
    if (!loaded_.load(std::memory_order_acquire)) return;
    // Counts as mapped with the origin at 0, so a message due at 500,000,000 ns sounds half a
    // second into the output, and no clock is read.
    mapped_ = true;
    originNs_ = 0;
    Render(frames, out, nout);
}

int SynthEngine::AudioCallback(void* data, int len, int, float*[], int nout, float* out[]) {
    auto* self = static_cast<SynthEngine*>(data);
    self->RenderRealtime(len, out, nout, MonotonicNowNs());
    return FLUID_OK;
}

std::optional<std::string> SynthEngine::StartAudio(const std::vector<std::string>& drivers) {
    if (driver_) return std::nullopt;
    AudioLibraryMessageScope messages;
    if (!Loaded()) return "the synthesizer is not loaded";
    std::string tried;
    for (const std::string& name : drivers) {
        if (name == "jack") {
            // A skipped JACK is left out of the list of tried drivers, so with JACK as the sole
            // entry the error says there was nothing to try.
            if (!JackServerRunning()) continue;
            QuietenAudioLibraries();
        }
        if (!tried.empty()) tried += ", ";
        tried += name;
        // A driver name that FluidSynth refuses still appears in the error text, and the next one
        // is tried.
        if (fluid_->settingsSetstr(settings_, "audio.driver", name.c_str()) != FLUID_OK) continue;
        driver_ = fluid_->newAudioDriver2(settings_, &SynthEngine::AudioCallback, this);
        if (driver_) {
            audioDriver_ = name;
            return std::nullopt;
        }
    }
    return tried.empty() ? "no audio driver to try"
                         : "no audio output opened (tried " + tried + ")";
}

void SynthEngine::StopAudio() {
    if (driver_) fluid_->deleteAudioDriver(driver_);
    // Cleared so that StartAudio() can open a driver again and a second StopAudio(), such as the
    // destructor's, does nothing.
    driver_ = nullptr;
}

}  // namespace vl
