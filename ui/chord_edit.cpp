/*
 * Runs a modal dialog that edits the tones and name of one item on a piano, a guitar or a staff.
 * EditChord loads the caller's values with Begin, runs the dialog and copies the result back with
 * Take only on acceptance. Mouse releases and MIDI notes lead to AddTone or RemoveTone, which
 * change tones_ and redraw through ShowTones. A tone's spelling is the step from its pitch back to
 * the natural note it is written on, so pitch 61 with spelling -1 is 60 raised by one.
 */
#include "ui/chord_edit.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "display/guitar_geometry.h"
#include "display/guitar_view.h"
#include "display/piano_geometry.h"
#include "display/piano_view.h"
#include "display/staff_view.h"
#include "setup/item_page.h"
#include "ui/exercise_window_qt.h"
#include "ui/setup_texts.h"
#include "ui/ui_texts.h"

namespace vl {

namespace {

constexpr int kEditorHelpTopic = 10020;

QString Caption(int n, const char* fallback) {
    return QString::fromStdString(CaptionPart(SetupText(n, fallback))).remove('&');
}

}  // namespace

TChordEdit::TChordEdit(QWidget* parent) : QDialog(parent) {
    setObjectName("TChordEdit");
    setModal(true);
    setWindowTitle(Caption(setuptxt::kEditItem, "Edit").remove("..."));
    auto* layout = new QVBoxLayout(this);

    auto* nameRow = new QHBoxLayout;
    nameCaption_ = new QLabel(Caption(setuptxt::kEditorName, "Name"), this);
    name_ = new QLineEdit(this);
    name_->setObjectName("Edit1");
    name_->setMaxLength(kEditorNameLength);
    nameCaption_->setBuddy(name_);
    nameRow->addWidget(nameCaption_);
    nameRow->addWidget(name_, 1);
    layout->addLayout(nameRow);

    structureCaption_ = new QLabel(Caption(setuptxt::kEditorStructure, "Tones"), this);
    layout->addWidget(structureCaption_);

    // The staff's tools: eraser or whole note, and the accidental the next note takes.
    tools_ = new QToolBar(this);
    auto* noteTools = new QActionGroup(this);
    eraser_ = tools_->addAction("Eraser");
    wholeNote_ = tools_->addAction("Whole note");
    for (QAction* a : {eraser_, wholeNote_}) {
        a->setCheckable(true);
        noteTools->addAction(a);
    }
    wholeNote_->setChecked(true);
    tools_->addSeparator();
    accidentals_ = new QActionGroup(this);
    // ExclusiveOptional lets a click on the checked accidental release it again, which a plain
    // exclusive group would not; the handler below then stores 0.
    accidentals_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const std::pair<const char*, int> accidentalTools[] = {{"\xF0\x9D\x84\xAB", -2},
                                                           {"\xE2\x99\xAD", -1},
                                                           {"\xE2\x99\xAF", 1},
                                                           {"\xF0\x9D\x84\xAA", 2}};
    for (auto [symbol, value] : accidentalTools) {
        QAction* a = tools_->addAction(QString::fromUtf8(symbol));
        a->setCheckable(true);
        a->setData(value);
        accidentals_->addAction(a);
    }
    // triggered comes from user clicks and not from setChecked, so SetAccidental can update the
    // buttons without running this handler.
    connect(accidentals_, &QActionGroup::triggered, this,
            [this](QAction* a) { accidental_ = a->isChecked() ? a->data().toInt() : 0; });
    layout->addWidget(tools_);

    area_ = new QStackedWidget(this);
    area_->setObjectName("PaintBox1");
    piano_ = new PianoView(area_);
    guitar_ = new GuitarView(area_);
    staff_ = new SheetView(area_);
    staff_->SetRange(ChordEditTones::kLowest, ChordEditTones::kHighest);
    staff_->SetStackedChords(true);
    // The order of the pages matters: Begin picks the page by display_ - 1, so it has to follow
    // the values of the display constants.
    for (QWidget* w : {static_cast<QWidget*>(piano_), static_cast<QWidget*>(guitar_),
                       static_cast<QWidget*>(staff_)})
        area_->addWidget(w);
    area_->setFixedSize(640, 220);
    layout->addWidget(area_);
    connect(piano_, &PianoView::pointerReleased, this, &TChordEdit::Released);
    connect(guitar_, &GuitarView::pointerReleased, this, &TChordEdit::Released);
    connect(staff_, &SheetView::pointerReleased, this, &TChordEdit::StaffReleased);
    connect(staff_, &SheetView::pointerPressed, this,
            [this](const DisplayHit&, Qt::MouseButton button) {
                // The right button switches between the eraser and the whole note.
                if (button == Qt::RightButton)
                    (eraser_->isChecked() ? wholeNote_ : eraser_)->setChecked(true);
            });

    auto* buttons = new QHBoxLayout;
    play_ = new QPushButton(Caption(setuptxt::kPlayItem, "Play"), this);
    ok_ = new QPushButton(Caption(setuptxt::kOk, "OK"), this);
    ok_->setDefault(true);
    cancel_ = new QPushButton(Caption(setuptxt::kCancel, "Cancel"), this);
    help_ = new QPushButton(Caption(uitxt::kMenuHelp, "Help"), this);
    buttons->addWidget(play_);
    buttons->addStretch(1);
    for (QPushButton* b : {ok_, cancel_, help_})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(help_, &QPushButton::clicked, this, [this] {
        if (showHelp) showHelp(kEditorHelpTopic);
    });
    connect(play_, &QPushButton::clicked, this, [this] {
        if (playTones && !tones_.Tones().empty())
            playTones(tones_.Words(), previewStyle_, display_ == kGuitar);
    });
    // Keeps the dialog at its size hint, so it shrinks or grows when Begin hides or shows the
    // staff tools.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Resets what an earlier run left behind, as one dialog can serve several edits. The strings must
// be assigned before ShowTones, which hands the tones to the guitar view. A display value out of
// range falls back to the piano.
void TChordEdit::Begin(const std::vector<tToneDef>& tones, const std::string& name,
                       uint8_t previewStyle, uint8_t display) {
    previewStyle_ = previewStyle;
    display_ = display >= kPiano && display <= kStaff ? display : uint8_t{kPiano};
    name_->setText(QString::fromStdString(name));
    tones_.Reset(tones);
    AssignStrings();
    SetAccidental(0);
    tools_->setVisible(display_ == kStaff);
    wholeNote_->setChecked(true);
    area_->setCurrentIndex(display_ - 1);
    ShowTones();
}

void TChordEdit::Take(std::vector<tToneDef>& tones, std::string& name) const {
    // The field limits the name in UTF-16 units, but the std::string is UTF-8, where one such unit
    // can take up to three bytes, so the limit is applied again here.
    name = CutToCharacters(name_->text().toStdString(), kEditorNameLength);
    tones = tones_.Words();
}

// On cancel the caller's tones and name stay as they were. MIDI listening is switched on only
// while exec runs, so both calls must stay around it.
bool TChordEdit::EditChord(std::vector<tToneDef>& tones, std::string& name, uint8_t previewStyle,
                           uint8_t display) {
    Begin(tones, name, previewStyle, display);
    if (listenMidi) listenMidi(true);
    const bool ok = exec() == QDialog::Accepted;
    if (listenMidi) listenMidi(false);
    SetAccidental(0);
    if (ok) Take(tones, name);
    return ok;
}

void TChordEdit::AssignStrings() {
    // Every tone gets its string, then the chord is spread over neighbouring strings as the
    // editor's fretboard plays it.
    std::vector<tToneRec> recs = tones_.Tones();
    for (tToneRec& r : recs)
        AssignString(r, 0);
    SpreadOverStrings(recs, guitar_->Geometry());
    std::vector<uint8_t> strings;
    for (const tToneRec& r : recs)
        strings.push_back(r.guitarString);
    tones_.SetStrings(strings);
}

// When tones_ refuses the tone, false is returned and nothing is redrawn. Otherwise the strings of
// the whole chord are worked out again, since one more tone can shift the others.
bool TChordEdit::AddTone(int pitch, int spelling) {
    if (!tones_.Add(pitch, spelling)) return false;
    AssignStrings();
    ShowTones();
    return true;
}

// No strings are assigned here; the chord is spread anew at the next AddTone or Begin.
bool TChordEdit::RemoveTone(int pitch) {
    if (!tones_.Remove(pitch)) return false;
    ShowTones();
    return true;
}

// Takes a short MIDI message packed with the status in the low byte: 0x643C90 is status 0x90, note
// 60, velocity 100. The channel in the low four status bits is ignored. Unlike a mouse release, a
// MIDI note leaves the chosen accidental set for the next one.
void TChordEdit::MidiIn(uint32_t message) {
    int status = message & 0xFF;
    const int note = (message >> 8) & 0x7F;
    const int velocity = (message >> 16) & 0x7F;
    // A note-on with velocity 0 is a note-off.
    if ((status & 0xF0) == 0x90 && velocity == 0) status = 0x80;
    // Applies to note-offs as well, which is consistent because the matching note-on was never
    // sounded.
    if (note < ChordEditTones::kLowest || note > ChordEditTones::kHighest) return;
    if ((status & 0xF0) == 0x90) {
        if (soundNote) soundNote(note, true, display_ == kGuitar);
        // Black keys are written sharp unless the chosen accidental spells them.
        int spelling = !IsBlackKey(note) ? 0 : -1;
        // The accidental counts only if undoing it lands on a white key. With 1 chosen, note 65
        // gives 64 and is spelled -1; with -1 chosen, 66 is black and 65 keeps spelling 0.
        if (accidental_ != 0 && !IsBlackKey(note - accidental_)) spelling = -accidental_;
        AddTone(note, spelling);
    } else if ((status & 0xF0) == 0x80) {
        if (soundNote) soundNote(note, false, display_ == kGuitar);
    }
}

// Keeps the value and the buttons in step; 0 leaves no button checked.
void TChordEdit::SetAccidental(int accidental) {
    accidental_ = std::clamp(accidental, -2, 2);
    for (QAction* a : accidentals_->actions())
        a->setChecked(accidental_ != 0 && a->data().toInt() == accidental_);
}

void TChordEdit::ShowTones() {
    const std::vector<tToneRec>& tones = tones_.Tones();
    piano_->SetTones(tones);
    guitar_->SetTones(tones);
    // Copied because the staff needs note values and a chord end that must not get into tones_.
    std::vector<tToneRec> notes = tones;
    // One chord of whole notes on the staff.
    for (tToneRec& r : notes)
        r.noteValue = 1;
    if (!notes.empty()) notes.back().groupMarker = tToneRec::kChordEnd;
    staff_->SetTones(notes);
}

void TChordEdit::Released(const DisplayHit& hit, Qt::MouseButton button) {
    if (hit.valid) {
        const int pitch = hit.tone.pitch;
        int spelling = hit.tone.spelling;
        // The chosen accidental spells the key from the natural note it raises or lowers.
        if (accidental_ != 0 && !IsBlackKey(pitch - accidental_)) spelling = -accidental_;
        if (button == Qt::LeftButton) AddTone(pitch, spelling);
        if (button == Qt::RightButton) RemoveTone(pitch);
    }
    // An accidental serves one release, even one that missed or removed a tone.
    SetAccidental(0);
}

void TChordEdit::StaffReleased(const DisplayHit& hit, Qt::MouseButton button) {
    if (button == Qt::LeftButton && hit.valid) {
        if (eraser_->isChecked()) {
            RemoveTone(hit.tone.pitch);
        } else {
            int pitch = hit.tone.pitch;
            int spelling = hit.tone.spelling;
            if (accidental_ != 0) {
                // The accidental alters the note written on that line or space.
                pitch = pitch + spelling + accidental_;
                spelling = -accidental_;
            }
            AddTone(pitch, spelling);
        }
    }
    SetAccidental(0);
}

}  // namespace vl
