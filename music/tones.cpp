#include "music/tones.h"

#include "base/messages.h"

namespace vl {

int ToneLetter(const tToneDef& tone) {
    int natural = Mod(tone.pitch + tone.spelling, 12);
    const Spelling& sp = FlatSpelling[static_cast<size_t>(natural)];
    if (sp.altered) ShowErrorBox("Error in tone definition");
    return sp.letter;
}

int SpellInKey(int p, int& degree, int k, int mode, bool simplify) {
    int tonic = TonicLetterOfKey(k, mode);
    int letter = Mod(tonic + degree, 7);
    int pc = Mod(p, 12);
    int s = Mod(NaturalPc[static_cast<size_t>(letter)] + 17 - pc, 12) - 5;
    if (!simplify || s == 0) return s;
    const Spelling& white = FlatSpelling[static_cast<size_t>(pc)];
    if (white.altered) return s;
    // A tone of the key's scale keeps the letter the key signature gives it.
    if (KeySignatureAlteration(letter, k) == -s) return s;
    // A white key is written with its own letter. For offsets of one or two semitones this is
    // the neighbouring letter (one degree down for flats, one up for sharps); taking the
    // key's own letter also names the rare wider offsets correctly.
    degree = Mod(white.letter - tonic, 7);
    return 0;
}

int ScaleDegreeInKey(const tToneDef& tone, int k, int mode) {
    int natural = Mod(tone.pitch + tone.spelling, 12);
    return Mod(FlatSpelling[static_cast<size_t>(natural)].letter - TonicLetterOfKey(k, mode), 7);
}

}  // namespace vl
