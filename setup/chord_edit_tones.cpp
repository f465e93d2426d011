/*
 * Keeps the chord editor's tones as a list sorted by pitch, without duplicates. Add holds these
 * rules, and Reset fills the list through it, so loaded tones obey them too. The other methods
 * rely on that order or leave it as it is.
 */
#include "setup/chord_edit_tones.h"

#include <algorithm>

namespace vl {

void ChordEditTones::Reset(std::span<const tToneDef> tones) {
    tones_.clear();
    for (const tToneDef& t : tones)
        if (Add(t.pitch, t.spelling)) {
            // Add puts the tone at its sorted place, not at the end, so it is looked up by its
            // pitch, which is unique. Its info starts at 0 and is filled in here.
            auto it = std::find_if(tones_.begin(), tones_.end(),
                                   [&](const tToneRec& r) { return r.pitch == t.pitch; });
            it->info = t.info;
            it->guitarString = t.weight;
        }
}

bool ChordEditTones::Add(int pitch, int spelling) {
    if (pitch < kLowest || pitch > kHighest) return false;
    if (static_cast<int>(tones_.size()) >= kMaxTones) return false;
    if (std::any_of(tones_.begin(), tones_.end(),
                    [&](const tToneRec& r) { return r.pitch == pitch; }))
        return false;
    tToneRec rec;
    // The range check above comes first, so this cast cannot lose anything.
    rec.pitch = static_cast<int8_t>(pitch);
    rec.spelling = static_cast<int8_t>(spelling);
    rec.info = 0;
    rec.noteValue = 0;
    rec.occurrence = 0;
    rec.displayState = tToneRec::kQuestion;
    rec.groupMarker = tToneRec::kInGroup;
    rec.addedBass = 0;
    rec.loudness = 3;
    // Finds the first higher tone: with 60 and 67 present, 64 goes in before 67. With no higher
    // tone this is the end of the list.
    auto at = std::find_if(tones_.begin(), tones_.end(),
                           [&](const tToneRec& r) { return r.pitch > pitch; });
    tones_.insert(at, rec);
    return true;
}

bool ChordEditTones::Remove(int pitch) {
    for (auto it = tones_.rbegin(); it != tones_.rend(); ++it)
        if (it->pitch == pitch) {
            // The base of a reverse iterator is one element further on, so it is advanced once to
            // erase the tone that was found.
            tones_.erase(std::next(it).base());
            return true;
        }
    return false;
}

std::vector<int> ChordEditTones::Pitches() const {
    std::vector<int> out;
    for (const tToneRec& r : tones_)
        out.push_back(r.pitch);
    return out;
}

std::vector<tToneDef> ChordEditTones::Words() const {
    std::vector<tToneDef> out;
    for (const tToneRec& r : tones_)
        out.push_back(r.Def());
    return out;
}

void ChordEditTones::SetStrings(std::span<const uint8_t> strings) {
    // Strings are matched by position, so they must come in ascending pitch order. If the list is
    // shorter, the remaining tones keep their strings.
    for (size_t i = 0; i < tones_.size() && i < strings.size(); ++i)
        tones_[i].guitarString = strings[i];
}

}  // namespace vl
