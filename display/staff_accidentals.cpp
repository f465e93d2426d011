/*
 * Works out which accidental a note shows from its natural letter, the key signature and the signs
 * already shown in the bar. A caller walking a bar asks Decide about a note first and then passes
 * the drawn sign to Record, because Decide changes nothing itself; Clear starts the next bar. The
 * note being entered takes a separate route that ignores this memory.
 */
#include "display/staff_accidentals.h"

#include <algorithm>

#include "display/staff_geometry.h"
#include "music/tones.h"

namespace vl {

namespace {

bool LetterAltered(int letter, int key, bool keySignatureShown) {
    return keySignatureShown && (KeySignatureLetters(key) >> letter & 1u) != 0;
}

}  // namespace

ShownAccidental SignOfAlteration(int alteration) {
    switch (alteration) {
        case 0:
            return {};
        case 1:
            return {AccidentalSign::kSharp, false};
        case -1:
            return {AccidentalSign::kFlat, false};
        case 2:
            return {AccidentalSign::kDoubleSharp, false};
        case -2:
            return {AccidentalSign::kDoubleFlat, false};
        default:
            return {AccidentalSign::kUnknown, false};
    }
}

void BarAccidentals::Clear() {
    natural_.reset();
    sharp_.reset();
    flat_.reset();
}

size_t BarAccidentals::Index(int natural) {
    // Natural pitch -16 lands in slot 0 and 143 in slot 159; anything beyond shares the end slot
    // instead of indexing outside the bitsets.
    return size_t(std::clamp(natural + kOffset, 0, 159));
}

ShownAccidental BarAccidentals::Decide(int pitch, int spelling, int key, bool keySignatureShown,
                                       int previousPitch) const {
    StaffLetter sl = LetterOnStaff(pitch, spelling, key);
    size_t q = Index(sl.natural);
    int a = pitch - sl.natural;
    bool altered = LetterAltered(sl.letter, key, keySignatureShown);
    bool inN = natural_[q], inS = sharp_[q], inF = flat_[q];

    // Neither the key nor an earlier sign bends this letter now, so the note is judged against its
    // plain natural.
    if ((!altered || inN) && !inS && !inF) {
        if (pitch == previousPitch) return {};
        if (a == 0) return {};
        return SignOfAlteration(a);
    }
    switch (a) {
        case -1: {
            // A flat key covers the note until a natural is recorded in the bar; an earlier flat
            // covers it in any key. In F major a first B flat shows nothing, while after a B
            // natural the branch above draws the flat again.
            bool none = key <= 0 ? (altered && !inN) || inF : inF;
            if (none) return {};
            return {AccidentalSign::kFlat, inS};
        }
        case 0:
            return {AccidentalSign::kNatural, false};
        case 1: {
            bool none = key >= 0 ? (altered && !inN) || inS : inS;
            if (none) return {};
            return {AccidentalSign::kSharp, inF};
        }
        default:
            return SignOfAlteration(a);
    }
}

// A slot is set in at most one of the three sets, so the latest sign replaces the earlier one.
void BarAccidentals::Record(int natural, AccidentalSign sign) {
    size_t q = Index(natural);
    switch (sign) {
        case AccidentalSign::kNatural:
            natural_.set(q);
            sharp_.reset(q);
            flat_.reset(q);
            break;
        case AccidentalSign::kSharp:
            sharp_.set(q);
            flat_.reset(q);
            natural_.reset(q);
            break;
        case AccidentalSign::kFlat:
            flat_.set(q);
            sharp_.reset(q);
            natural_.reset(q);
            break;
        default:
            break;
    }
}

ShownAccidental AccidentalShown(int pitch, int spelling, int key, bool keySignatureShown) {
    return BarAccidentals().Decide(pitch, spelling, key, keySignatureShown, -1);
}

ShownAccidental EnteredNoteAccidental(int pitch, int spelling, int key, bool keySignatureShown) {
    StaffLetter sl = LetterOnStaff(pitch, spelling, key);
    int a = pitch - sl.natural;
    if (!LetterAltered(sl.letter, key, keySignatureShown)) return SignOfAlteration(a);
    int own = key < 0 ? -1 : 1;
    if (a == own) return {};
    if (a == 0) return {AccidentalSign::kNatural, false};
    ShownAccidental sign = SignOfAlteration(a);
    sign.naturalFirst = a == -own;  // a single sign against the key is cancelled first
    return sign;
}

}  // namespace vl
