// Which accidental a note on the staff shows: the key signature, the signs already shown in
// the bar (the bar memory) and the note being entered with the mouse.
#pragma once

#include <bitset>
#include <cstdint>

namespace vl {

enum class AccidentalSign : uint8_t {
    kNone,
    kNatural,
    kSharp,
    kFlat,
    kDoubleSharp,
    kDoubleFlat,  // drawn as two flats
    kUnknown,     // an offset beyond two semitones, drawn as "?"
};

struct ShownAccidental {
    AccidentalSign sign = AccidentalSign::kNone;
    bool naturalFirst = false;  // a natural is drawn before the sign

    bool Shown() const { return sign != AccidentalSign::kNone; }
    // Double flats and natural-plus-sign take two columns.
    bool Wide() const { return sign == AccidentalSign::kDoubleFlat || naturalFirst; }
    friend bool operator==(const ShownAccidental&, const ShownAccidental&) = default;
};

// The sign of an alteration A (actual pitch minus natural pitch) shown by itself.
ShownAccidental SignOfAlteration(int alteration);

// The signs shown in the current bar, by natural pitch: last shown with a natural, a sharp or
// a flat. Emptied before the first tone and after every bar line.
class BarAccidentals {
  public:
    void Clear();
    // The sign a tone (pitch, spelling offset) shows; previousPitch is the pitch of the tone
    // just before it in the same bar, -1 when there is none.
    ShownAccidental Decide(int pitch, int spelling, int key, bool keySignatureShown,
                           int previousPitch) const;
    // Remembers a drawn sign for the natural pitch (double signs change nothing).
    void Record(int natural, AccidentalSign sign);

  private:
    static constexpr int kOffset = 16;  // natural pitches from -16 on
    static size_t Index(int natural);
    std::bitset<160> natural_, sharp_, flat_;
};

// The accidental a note shows in a fresh bar of the given key.
ShownAccidental AccidentalShown(int pitch, int spelling, int key, bool keySignatureShown);

// The sign of the note being entered, without the bar memory: a letter altered by the shown key
// signature shows nothing for the key's own alteration, a natural for the natural pitch, and
// any other alteration with a natural before a single sign; other letters show their
// alteration.
ShownAccidental EnteredNoteAccidental(int pitch, int spelling, int key, bool keySignatureShown);

}  // namespace vl
