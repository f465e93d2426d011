/*
 * Changes mixer levels for the length of a run and puts back the ones found. Level access goes
 * through SetLineVolume and GetLineVolume, which fail while open_ is false, so the mixer must be
 * open from before RecoverLevels and BeginRun until the levels are given back. Each level found is
 * held in a member and, given a store, there too until it has been set again.
 */
#include "sound/mixer.h"

namespace vl {

MixerService::MixerService(Mixer& mixer, std::function<void(int text)> report, LevelStore* store)
    : mixer_(mixer), report_(std::move(report)), store_(store) {}

void MixerService::OpenMixer() {
    if (!mixer_.Available()) {
        // Said once: the volumes are then neither set nor given back.
        if (!reported_ && report_) report_(kTextNoMixer);
        reported_ = true;
        open_ = false;
        return;
    }
    open_ = true;
}

void MixerService::CloseMixer() {
    open_ = false;
}

bool MixerService::SetLineVolume(uint16_t value, MixerLine line) {
    return open_ && mixer_.HasLine(line) && mixer_.SetLevel(line, value);
}

bool MixerService::GetLineVolume(MixerLine line, uint16_t& value) {
    return open_ && mixer_.HasLine(line) && mixer_.GetLevel(line, value);
}

void MixerService::RecoverLevels() {
    // Must run before BeginRun or SetCaptureLevel, whose Save would replace the stored level with
    // the one a crashed run left.
    if (!store_) return;
    for (MixerLine line : {MixerLine::Synth, MixerLine::Wave, MixerLine::Capture}) {
        const std::optional<uint16_t> level = store_->Load(line);
        if (!level) continue;
        // Cleared only once given back: a mixer missing today keeps it for a later start.
        if (SetLineVolume(*level, line)) store_->Clear(line);
    }
}

bool MixerService::Keep(MixerLine line, uint16_t& saved) {
    uint16_t level = 0;
    if (!GetLineVolume(line, level)) {
        saved = 0;
        return false;
    }
    saved = level;
    // A level of 0 means "none kept", as the stored volumes do; it is not written either.
    if (store_ && level != 0) store_->Save(line, level);
    return true;
}

void MixerService::GiveBack(MixerLine line, uint16_t& saved) {
    // When setting fails, the store keeps its entry for RecoverLevels, while `saved` is zeroed
    // regardless, so a second call does nothing.
    if (saved != 0 && SetLineVolume(saved, line) && store_) store_->Clear(line);
    saved = 0;
}

void MixerService::BeginRun(uint16_t storedMidiVolume, uint16_t storedWaveVolume,
                            const std::function<void(uint16_t)>& setMidiVolume) {
    midiByController_ = false;
    if (storedMidiVolume != 0) {
        // With 30000 found and 40000 stored, Keep saves 30000 and the line is set to 40000;
        // GiveBackLevels later sets 30000 again.
        midiByController_ = !Keep(MixerLine::Synth, savedSynth_);
        if (midiByController_) {
            savedSynth_ = 0;
            if (setMidiVolume) setMidiVolume(storedMidiVolume);
        } else {
            SetLineVolume(storedMidiVolume, MixerLine::Synth);
        }
    }
    if (HasLine(MixerLine::Wave)) {
        // Kept even when no stored volume is set, so a change made later in the run is undone too.
        Keep(MixerLine::Wave, savedWave_);
        if (storedWaveVolume != 0) SetLineVolume(storedWaveVolume, MixerLine::Wave);
    }
}

MixerService::RunVolumes MixerService::RunVolumesNow(uint16_t midiOutVolume) {
    RunVolumes v;
    if (midiByController_ || !HasLine(MixerLine::Synth)) {
        v.midi = midiOutVolume;
    } else if (!GetLineVolume(MixerLine::Synth, v.midi)) {
        v.midi = 0;
    }
    v.waveLine = HasLine(MixerLine::Wave);
    if (v.waveLine && !GetLineVolume(MixerLine::Wave, v.wave)) v.wave = 0;
    return v;
}

void MixerService::GiveBackLevels() {
    GiveBack(MixerLine::Synth, savedSynth_);
    GiveBack(MixerLine::Wave, savedWave_);
    RestoreCapture();
}

MixerService::RunVolumes MixerService::EndRun(uint16_t midiOutVolume) {
    // Read first: once the levels are given back, the lines would report the user's own.
    const RunVolumes v = RunVolumesNow(midiOutVolume);
    GiveBackLevels();
    return v;
}

bool MixerService::SetCaptureLevel(uint16_t level) {
    if (!HasLine(MixerLine::Capture)) return false;
    if (!captureKept_) {
        // An unreadable level is not changed, since it could not be given back. Later calls skip
        // this block: with 20000 found, setting 30000 and then 50000 still restores 20000.
        if (!GetLineVolume(MixerLine::Capture, savedCapture_)) return false;
        if (store_) store_->Save(MixerLine::Capture, savedCapture_);
        captureKept_ = true;
    }
    return SetLineVolume(level, MixerLine::Capture);
}

void MixerService::RestoreCapture() {
    if (!captureKept_) return;
    // A capture level of 0 found at start is a real level here (a muted input), given back too.
    if (SetLineVolume(savedCapture_, MixerLine::Capture) && store_)
        store_->Clear(MixerLine::Capture);
    savedCapture_ = 0;
    // Dropped even when the restore failed, so the next SetCaptureLevel reads the level afresh.
    captureKept_ = false;
}

}  // namespace vl
