/*
 * Keeps the state of the rhythm options page between Load, which copies a record in, and Save,
 * which writes differences back. Changes to signatures, entries or turning swing on end in Fit,
 * which runs FitNoteValues and enforces the swing exclusions. Bars, speed and corrections are only
 * clamped and flagged as changed. Load must come first, since it sets the layout that limits bars
 * and decides what Save writes.
 */
#include "setup/rhythm_options_rules.h"

#include <algorithm>

namespace vl {

namespace {

constexpr int kThreeFour = 3, kFiveFour = 12;
constexpr int kThirtySecondEntry = 6, kDottedSixteenthEntry = 15, kTwoThirtySecondsEntry = 21,
              kFourThirtySecondsEntry = 22;
constexpr uint8_t kSwingEighthsBit = 1, kSwingSixteenthsBit = 2;

}  // namespace

RhythmPageLayout RhythmPageLayoutFor(int exercise) {
    switch (exercise) {
        case 4:
        case 11:
            return {6, true, false};
        case 6:
            return {12, false, true};
        default:
            return {12, true, false};
    }
}

bool SwingAllowsTimeSignature(int signature) {
    // 5/4 passes here but is not offered in the table, so under swing it stays enabled only while
    // already chosen.
    return signature == kThreeFour || signature == kFourFour || signature == kFiveFour;
}

bool SwingExcludesNoteEntry(int entry) {
    return entry == kThirtySecondEntry || entry == kDottedSixteenthEntry ||
           entry == kTwoThirtySecondsEntry || entry == kFourThirtySecondsEntry;
}

void RhythmOptionsRules::Load(const tRhythmExSetup& record, int exercise) {
    exercise_ = exercise;
    layout_ = RhythmPageLayoutFor(exercise);
    signatures_ = record.TimeSignatures();
    entries_ = record.NoteEntries();
    swingEighths_ = (record.Swing() & kSwingEighthsBit) != 0;
    swingSixteenths_ = (record.Swing() & kSwingSixteenthsBit) != 0;
    // Needs layout_ set above. A stored 10 shows as 6 in exercise 4, and Save leaves the 10 alone
    // unless SetBars is called.
    bars_ = std::clamp(record.Bars(), tRhythmExSetup::kMinBars, layout_.maxBars);
    speed_ = record.Speed();
    corrections_ = record.Corrections();
    rests_ = record.Rests();
    ties_ = record.Ties();
    barsChanged_ = speedChanged_ = correctionsChanged_ = false;
}

void RhythmOptionsRules::Save(tRhythmExSetup& record) const {
    for (int s = 1; s <= kTimeSignatureCount; ++s)
        if (record.TimeSignature(s) != TimeSignatureChosen(s))
            record.SetTimeSignature(s, TimeSignatureChosen(s));
    for (int e = 1; e <= kNoteEntryCount; ++e)
        if (record.NoteEntry(e) != NoteEntryChosen(e)) record.SetNoteEntry(e, NoteEntryChosen(e));
    // The flag shows that the user set a value; without it, a clamped display value would
    // overwrite the stored one. Rests and ties are not clamped, so comparing them is enough.
    if (barsChanged_ && record.Bytes()[54] != bars_) record.SetBars(bars_);
    if (speedChanged_ && record.StoredSpeed() != speed_) record.SetSpeed(speed_);
    if (layout_.corrections && correctionsChanged_ && record.Bytes()[58] != corrections_)
        record.SetCorrections(corrections_);
    if (record.Rests() != rests_) record.SetRests(rests_);
    if (layout_.ties && record.Ties() != ties_) record.SetTies(ties_);
    // The sixteenth's note value, 5, is also its entry number, so this asks whether that entry is
    // still chosen.
    const uint8_t swing =
        (swingEighths_ ? kSwingEighthsBit : 0) |
        (swingSixteenths_ && NoteEntryChosen(kSixteenthNote) ? kSwingSixteenthsBit : 0);
    // Only the two low bits are replaced: a byte of 0x13 with a new swing of 1 becomes 0x11.
    if (record.Swing() != swing)
        record.SetSwing(static_cast<uint8_t>((record.Bytes()[64] & ~0x03) | swing));
}

int RhythmOptionsRules::ShortestBar() const {
    int bar = 255;
    for (int s = 1; s <= kTimeSignatureCount; ++s)
        if (signatures_.test(s)) bar = std::min(bar, TimeSignatureNo(s).Bar32nds());
    return bar == 255 ? TimeSignatureNo(kFourFour).Bar32nds() : bar;
}

bool RhythmOptionsRules::TimeSignatureEnabled(int signature) const {
    // The range check comes first because bitset::test throws past its end. A chosen signature
    // that is not offered, such as 7/8, stays enabled here, but once cleared it cannot be chosen
    // again.
    if (signature < 1 || signature > kTimeSignatureCount) return false;
    if (TimeSignatureChosen(signature)) return true;
    return TimeSignatureNo(signature).offered &&
           (!swingEighths_ || SwingAllowsTimeSignature(signature));
}

bool RhythmOptionsRules::NoteEntryEnabled(int entry) const {
    if (entry < 1 || entry > kNoteEntryCount) return false;
    if (NoteEntryChosen(entry)) return true;
    const NoteValueEntry& n = NoteEntryNo(entry);
    // The shortest bar decides: the dotted half (24) is enabled in 3/4 alone but not once 2/4 (16)
    // is also chosen.
    return n.hasButton && n.length32nds <= ShortestBar() &&
           !(swingEighths_ && SwingExcludesNoteEntry(entry));
}

void RhythmOptionsRules::SetTimeSignature(int signature, bool on) {
    if (signature < 1 || signature > kTimeSignatureCount) return;
    if (on && !TimeSignatureEnabled(signature)) return;
    signatures_.set(signature, on);
    AfterSignatureChange();
}

void RhythmOptionsRules::AfterSignatureChange() {
    const int bar = ShortestBar();
    for (int e = 1; e <= kNoteEntryCount; ++e) {
        const NoteValueEntry& n = NoteEntryNo(e);
        // Entries without a button come only from files and are left to the fitting below.
        if (n.hasButton && n.length32nds > bar) entries_.reset(e);
    }
    bool any = false;
    for (int e = 1; e <= kNoteEntryCount; ++e)
        any = any || entries_.test(e);
    if (!any) entries_.set(kEighthEntry);
    // In 4/4 with a quarter and a dotted quarter, the dotted one is dropped; in 3/4 it stays, as
    // 24 % 12 is 0.
    Fit(FitMode::DropDotted);
}

void RhythmOptionsRules::SetNoteEntry(int entry, bool on) {
    if (entry < 1 || entry > kNoteEntryCount) return;
    if (on && !NoteEntryEnabled(entry)) return;
    entries_.set(entry, on);
    bool any = false;
    for (int e = 1; e <= kNoteEntryCount; ++e)
        any = any || entries_.test(e);
    // Giving back the eighth would undo the click that cleared it. In 3/8 the fit still adds it
    // beside the quarter, because 12 is not a multiple of 8.
    if (!any) entries_.set(entry == kEighthEntry ? kQuarterEntry : kEighthEntry);
    // The clicked entry's own group picks the mode, so choosing a dotted quarter beside a quarter
    // in 4/4 adds the eighth rather than dropping the click.
    Fit(NoteEntryNo(entry).dottedGroup ? FitMode::AddPlain : FitMode::DropDotted);
}

void RhythmOptionsRules::Fit(FitMode mode) {
    FitNoteValues(entries_, signatures_, mode);
    if (!swingEighths_) return;
    // Completing a dotted sixteenth from a file would add the thirty-second swing excludes.
    bool dropped = false;
    for (int e = 1; e <= kNoteEntryCount; ++e)
        if (SwingExcludesNoteEntry(e) && entries_.test(e)) {
            entries_.reset(e);
            dropped = true;
        }
    // The removals may leave bars unfilled, so the fit runs again. DropDotted can add only the
    // eighth, so no excluded entry returns.
    if (dropped) FitNoteValues(entries_, signatures_, FitMode::DropDotted);
}

void RhythmOptionsRules::SetSwingEighths(bool on) {
    // Set before the rules run, because Fit reads it. Turning swing off restores nothing that was
    // cleared.
    swingEighths_ = on;
    if (!on) return;
    for (int e = 1; e <= kNoteEntryCount; ++e)
        if (SwingExcludesNoteEntry(e)) entries_.reset(e);
    for (int s = 1; s <= kTimeSignatureCount; ++s)
        if (!SwingAllowsTimeSignature(s)) signatures_.reset(s);
    // Without a signature the rhythm is in 4/4; the page shows it chosen.
    bool anySignature = false;
    for (int s = 1; s <= kTimeSignatureCount; ++s)
        anySignature = anySignature || signatures_.test(s);
    if (!anySignature) signatures_.set(kFourFour);
    AfterSignatureChange();
}

void RhythmOptionsRules::SetBars(int bars) {
    bars_ = std::clamp(bars, tRhythmExSetup::kMinBars, layout_.maxBars);
    // Set even when the value looks the same: with 10 stored and 6 shown, SetBars(6) makes Save
    // write 6.
    barsChanged_ = true;
}

void RhythmOptionsRules::SetSpeed(int tempo) {
    speed_ = std::clamp(tempo, kMinSpeed, kMaxSpeed);
    speedChanged_ = true;
}

void RhythmOptionsRules::SetCorrections(int n) {
    // Accepted for any exercise, but Save writes it only when the layout has corrections.
    corrections_ = std::clamp(n, tRhythmExSetup::kMinCorrections, tRhythmExSetup::kMaxCorrections);
    correctionsChanged_ = true;
}

}  // namespace vl
