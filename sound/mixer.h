// The mixer service: the levels of the lines the program may set while it runs, and giving the
// user's own levels back at the end. A `Mixer` names three lines: the synthesizer, the wave
// output (the answer sounds) and the microphone's capture level. The program's mixer sets the
// first two through the program's own gains and the capture level through the sound card's
// capture controls; it never touches the system's speaker levels or mute.
//
// Every level found before the program changes it is kept in a `LevelStore` at once, so that a
// run that ends in a crash still gives it back: the next start finds it there and restores it
// (RecoverLevels).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vl {

enum class MixerLine : int { Synth = 0, Wave = 1, Capture = 2 };

class Mixer {
  public:
    virtual ~Mixer() = default;
    // Whether there is a mixer device at all.
    virtual bool Available() const = 0;
    // Whether the line has a level control (false: the line is missing, "control -1").
    virtual bool HasLine(MixerLine line) const = 0;
    // Levels are 0..65535. False when the line is missing or the device refused.
    virtual bool GetLevel(MixerLine line, uint16_t& level) = 0;
    virtual bool SetLevel(MixerLine line, uint16_t level) = 0;
};

// No mixer device: every call fails.
class NullMixer : public Mixer {
  public:
    bool Available() const override { return false; }
    bool HasLine(MixerLine) const override { return false; }
    bool GetLevel(MixerLine, uint16_t&) override { return false; }
    bool SetLevel(MixerLine, uint16_t) override { return false; }
};

// Where the levels found at start are kept until they are given back (per computer).
class LevelStore {
  public:
    virtual ~LevelStore() = default;
    virtual std::optional<uint16_t> Load(MixerLine line) const = 0;
    virtual void Save(MixerLine line, uint16_t level) = 0;
    virtual void Clear(MixerLine line) = 0;
};

// The text shown when there is no mixer device.
inline constexpr int kTextNoMixer = 5023;

class MixerService {
  public:
    // `report` shows an interface text to the user (once for a missing mixer); `store` keeps
    // the levels found (may be null: then nothing survives a crash).
    MixerService(Mixer& mixer, std::function<void(int text)> report, LevelStore* store);

    // Finds the lines; without a mixer device the user is told once (text 5023).
    void OpenMixer();
    void CloseMixer();
    bool SetLineVolume(uint16_t value, MixerLine line);
    bool GetLineVolume(MixerLine line, uint16_t& value);
    bool HasLine(MixerLine line) const { return open_ && mixer_.HasLine(line); }

    // Levels a crashed run left changed are given back from the store (start-up, before
    // anything is set).
    void RecoverLevels();

    // The volumes for the program's run. Start: with a stored MIDI volume (not 0) the
    // synthesizer level found is kept and the stored one set; when that level cannot be read
    // the MIDI volume goes through `setMidiVolume` (controller 7) instead. With a wave line its
    // level is kept and, when the stored wave volume is not 0, set.
    void BeginRun(uint16_t storedMidiVolume, uint16_t storedWaveVolume,
                  const std::function<void(uint16_t)>& setMidiVolume);
    struct RunVolumes {
        uint16_t midi = 0;  // the MIDI output volume to store
        uint16_t wave = 0;  // the wave volume to store (0 without a wave line)
        bool waveLine = false;
    };
    // End: the levels to store (the MIDI output's own volume when it is set by controller),
    // then every level kept is given back.
    RunVolumes EndRun(uint16_t midiOutVolume);
    // The two halves of EndRun: what to store (the record is saved before the program knows
    // that it really ends), and giving the levels back (when it does).
    RunVolumes RunVolumesNow(uint16_t midiOutVolume);
    void GiveBackLevels();
    bool MidiVolumeByController() const { return midiByController_; }

    // The capture level the user sets (the microphone wizard): the level found is kept before
    // the first change of the run and given back by RestoreCapture.
    bool SetCaptureLevel(uint16_t level);
    bool GetCaptureLevel(uint16_t& level) { return GetLineVolume(MixerLine::Capture, level); }
    void RestoreCapture();

  private:
    // Keeps the level found on `line` (in memory and in the store); false when unreadable.
    bool Keep(MixerLine line, uint16_t& saved);
    void GiveBack(MixerLine line, uint16_t& saved);

    Mixer& mixer_;
    std::function<void(int)> report_;
    LevelStore* store_;
    bool open_ = false;
    bool reported_ = false;
    bool midiByController_ = false;
    uint16_t savedSynth_ = 0, savedWave_ = 0, savedCapture_ = 0;
    bool captureKept_ = false;
};

}  // namespace vl
