// The chord editor: the tones of a chord of the user's own, entered on the staff, the piano or
// the guitar (at most 12, from 52 to 91, ascending, no pitch twice), its name and a preview.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "setup/chord_edit_tones.h"

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolBar;

namespace vl {

class GuitarView;
class PianoView;
class SheetView;
struct DisplayHit;

class TChordEdit : public QDialog {
    Q_OBJECT
  public:
    enum : uint8_t { kPiano = 1, kGuitar = 2, kStaff = 3 };

    explicit TChordEdit(QWidget* parent);

    // Runs the editor modally on an entry's tones and name; true with OK, and then `tones` and
    // `name` hold the entry's new tones (pitch, spelling, info byte and guitar string) and name.
    bool EditChord(std::vector<tToneDef>& tones, std::string& name, uint8_t previewStyle,
                   uint8_t display);
    // The parts of EditChord around the modal loop.
    void Begin(const std::vector<tToneDef>& tones, const std::string& name, uint8_t previewStyle,
               uint8_t display);
    void Take(std::vector<tToneDef>& tones, std::string& name) const;

    // The adding and removing rules of the entry area (and of MIDI input).
    bool AddTone(int pitch, int spelling);
    bool RemoveTone(int pitch);
    // A message from the MIDI keyboard while the editor listens: a note-on from 52 to 91 sounds
    // the note and adds it, spelled with the chosen accidental; a note-off silences it.
    void MidiIn(uint32_t message);
    // The chosen accidental: -2 double flat .. +2 double sharp, 0 none.
    int Accidental() const { return accidental_; }
    void SetAccidental(int accidental);

    const ChordEditTones& Tones() const { return tones_; }
    QLineEdit* NameField() const { return name_; }
    QPushButton* PlayButton() const { return play_; }
    QAction* EraserTool() const { return eraser_; }
    QToolBar* StaffTools() const { return tools_; }

    std::function<void(const std::vector<tToneDef>& tones, int style, bool guitar)> playTones;
    std::function<void(int topic)> showHelp;
    // Sounds (on) or silences a note on the piano or the guitar sound.
    std::function<void(int note, bool on, bool guitar)> soundNote;
    // Starts (true) and stops the MIDI input for the editor around its modal run.
    std::function<void(bool listen)> listenMidi;

  private:
    void ShowTones();
    void AssignStrings();
    void Released(const DisplayHit& hit, Qt::MouseButton button);
    void StaffReleased(const DisplayHit& hit, Qt::MouseButton button);

    ChordEditTones tones_;
    uint8_t previewStyle_ = 0;
    uint8_t display_ = kPiano;
    int accidental_ = 0;
    QLabel *nameCaption_ = nullptr, *structureCaption_ = nullptr;
    QLineEdit* name_ = nullptr;
    QToolBar* tools_ = nullptr;
    QAction *eraser_ = nullptr, *wholeNote_ = nullptr;
    QActionGroup* accidentals_ = nullptr;
    QStackedWidget* area_ = nullptr;
    PianoView* piano_ = nullptr;
    GuitarView* guitar_ = nullptr;
    SheetView* staff_ = nullptr;
    QPushButton *play_ = nullptr, *ok_ = nullptr, *cancel_ = nullptr, *help_ = nullptr;
};

}  // namespace vl
