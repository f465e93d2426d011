// The rules of the rhythm options page, without widgets: which time signatures and note entries
// are chosen and which of their buttons can be pressed, so that every choice the page allows can
// fill the bars it asks for. The page shows this state and forwards the user's clicks.
//
// Loading keeps the stored choices as they are; the rules act on what the user changes. A choice
// from a file that the rules would not allow stays pressable until it is cleared, so the user can
// always take it back. Saving writes only the values that differ from the target record, so a
// record loaded and saved unchanged keeps every byte.
#pragma once

#include <cstdint>

#include "setup/note_values.h"
#include "setup/setup_record.h"

namespace vl {

// What the page shows for a rhythm exercise: the bar limit and which of the ties and the
// corrections choices exist. The strictness is never shown (it keeps its stored value).
struct RhythmPageLayout {
    int maxBars = 12;
    bool ties = true;
    bool corrections = false;
};

// The layout for rhythm exercise 4, 5, 6 or 11 (4 and 11: up to 6 bars and ties; 5: up to 12
// bars and ties; 6: up to 12 bars, corrections, no ties). Other numbers get the layout of 5.
RhythmPageLayout RhythmPageLayoutFor(int exercise);

// The time signatures swing eighths allows: 3/4, 4/4 and 5/4.
bool SwingAllowsTimeSignature(int signature);
// The note entries swing eighths takes away: the thirty-second, the dotted sixteenth and the
// thirty-second pairs and fours (21, 22).
bool SwingExcludesNoteEntry(int entry);

class RhythmOptionsRules {
  public:
    static constexpr int kMinSpeed = tRhythmExSetup::kMinSpeed;
    static constexpr int kMaxSpeed = tRhythmExSetup::kMaxSpeed;
    static constexpr int kSpeedStep = 2;

    // Takes the options of `record` as the page shows them for `exercise` (4, 5, 6 or 11).
    void Load(const tRhythmExSetup& record, int exercise);
    // Writes the page's values into `record`, leaving every byte whose value is already the
    // page's as it is. Swing sixteenths, which the page never shows, keeps its stored state
    // while the sixteenth stays chosen and is cleared with it.
    void Save(tRhythmExSetup& record) const;

    // ---- the user's changes, each followed by the rules ----
    // A time signature chosen or cleared: entries longer than the shortest chosen bar go, then
    // the entries are fitted to the signatures.
    void SetTimeSignature(int signature, bool on);
    // A note entry chosen or cleared: an empty choice gets the eighth (the quarter when the
    // eighth was cleared), then the entries are fitted; a dotted-group entry that the bars
    // cannot hold is completed by its plain third instead of being dropped.
    void SetNoteEntry(int entry, bool on);
    // Swing eighths: on clears and locks the entries and signatures it does not allow.
    void SetSwingEighths(bool on);
    void SetBars(int bars);      // clamped to 1..layout's maximum
    void SetSpeed(int tempo);    // clamped to 30..300
    void SetCorrections(int n);  // clamped to 1..5
    void SetRests(bool on) { rests_ = on; }
    void SetTies(bool on) { ties_ = on; }

    // ---- what the page shows ----
    const RhythmPageLayout& Layout() const { return layout_; }
    int Exercise() const { return exercise_; }
    bool TimeSignatureChosen(int signature) const { return signatures_.test(Index(signature)); }
    bool TimeSignatureEnabled(int signature) const;
    bool NoteEntryChosen(int entry) const { return entries_.test(Index(entry)); }
    bool NoteEntryEnabled(int entry) const;
    const TimeSignatureSet& TimeSignatures() const { return signatures_; }
    const NoteEntrySet& NoteEntries() const { return entries_; }
    bool SwingEighths() const { return swingEighths_; }
    int Bars() const { return bars_; }
    int Speed() const { return speed_; }
    int Corrections() const { return corrections_; }
    bool Rests() const { return rests_; }
    bool Ties() const { return ties_; }

  private:
    static size_t Index(int n) { return n < 0 ? 0 : static_cast<size_t>(n); }
    // The shortest bar in 32nds among the chosen signatures, 4/4 when none is.
    int ShortestBar() const;
    // Rule of the time signatures: clear what the shortest bar cannot hold, then fit.
    void AfterSignatureChange();
    // FitNoteValues, and under swing eighths without the entries swing excludes.
    void Fit(FitMode mode);

    RhythmPageLayout layout_;
    int exercise_ = 5;
    TimeSignatureSet signatures_;
    NoteEntrySet entries_;
    bool swingEighths_ = false;
    bool swingSixteenths_ = false;  // as stored; never shown
    // Bars, tempo and corrections are shown within their ranges; a stored value outside them
    // is written back only when the user sets one.
    int bars_ = 1;
    bool barsChanged_ = false;
    int speed_ = 90;
    bool speedChanged_ = false;
    int corrections_ = 1;
    bool correctionsChanged_ = false;
    bool rests_ = false;
    bool ties_ = false;
};

}  // namespace vl
