// The display widgets: they paint where the geometry says, at 100% and 200%, and turn mouse
// input into tones. Screenshots of each display with a sample chord go to build/screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPointingDevice>
#include <optional>
#include <vector>

#include "display/display_art.h"
#include "display/guitar_view.h"
#include "display/music_glyphs.h"
#include "display/piano_view.h"
#include "display/staff_tone_data.h"
#include "display/staff_view.h"
#include "music/names.h"

namespace vl {
namespace {

// One application for the whole run, gone before static destruction begins.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "display_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

  private:
    QApplication* app_ = nullptr;
};
::testing::Environment* const gQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Mouse events sent straight to a widget (the widgets need not be shown).
void Send(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(p), QPointF(w.mapToGlobal(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}
void Press(QWidget& w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    Send(w, QEvent::MouseButtonPress, p, b, b);
}
void Release(QWidget& w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    Send(w, QEvent::MouseButtonRelease, p, b, Qt::NoButton);
}
void Click(QWidget& w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    Press(w, p, b);
    Release(w, p, b);
}
void Move(QWidget& w, QPoint p) {
    Send(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
}

class DisplayWidgets : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ResetMusicNames(); }
};

QString ScreenshotDir() {
    QString dir = QStringLiteral(VL_BIN_DIR "/../screenshots");
    QDir().mkpath(dir);
    return dir;
}

void Save(const QImage& image, const char* name) {
    image.save(ScreenshotDir() + "/" + name);
}

// The colour at a logical point of an image rendered at any device pixel ratio.
QColor At(const QImage& image, double x, double y) {
    double r = image.devicePixelRatio();
    return image.pixelColor(int(x * r), int(y * r));
}

bool Dark(const QColor& c) {
    return qGray(c.rgb()) < 110;
}

bool Near(const QColor& a, const QColor& b, int tolerance = 40) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

int DarkPixels(const QImage& image, QRect logical) {
    int n = 0;
    for (int y = logical.top(); y <= logical.bottom(); ++y)
        for (int x = logical.left(); x <= logical.right(); ++x)
            if (Dark(At(image, x, y))) ++n;
    return n;
}

tToneRec Tone(int pitch, int spelling = 0, int state = 2, int string = 0) {
    tToneRec r;
    r.pitch = int8_t(pitch);
    r.spelling = int8_t(spelling);
    r.displayState = uint8_t(state);
    r.guitarString = uint8_t(string);
    return r;
}

TEST_F(DisplayWidgets, MusicFontIsInstalled) {
    EXPECT_TRUE(MusicFontAvailable());
    QPainterPath clef = SymbolPath(MusicSymbol::kTrebleClef, QRectF(0, 0, 0, 70));
    EXPECT_NEAR(clef.boundingRect().height(), 70, 0.5);
    EXPECT_GT(clef.boundingRect().width(), 15);
}

TEST_F(DisplayWidgets, PianoPaintsTonesAndHoverWhereTheGeometrySays) {
    PianoView piano;
    piano.resize(22 * 29 + 39, 214);
    std::vector<tToneRec> chord = {Tone(60, 0, 2), Tone(64, 0, 2), Tone(67, 0, 3), Tone(64, 0, 1)};
    piano.SetTones(chord);
    piano.SetHoverPitch(62);
    piano.SetInstrument(0, "Acoustic Grand Piano");
    const PianoGeometry& g = piano.Geometry();
    EXPECT_EQ(piano.Tones()[3].occurrence, 1);  // the second E is stacked above the first
    for (qreal dpr : {1.0, 2.0}) {
        QImage image = piano.Render(dpr);
        EXPECT_EQ(image.width(), int(piano.width() * dpr));
        auto iconCentre = [&](int pitch, int repeat) {
            PianoGeometry::Point p = g.ToneBox(pitch, repeat);
            return QPointF(g.KeyBox.x + p.x + 10, g.KeyBox.y + p.y + 3);
        };
        QPointF c = iconCentre(67, 0);
        EXPECT_TRUE(Near(At(image, c.x(), c.y()), StateColour(3))) << dpr;
        c = iconCentre(64, 1);
        EXPECT_TRUE(Near(At(image, c.x(), c.y()), StateColour(1))) << dpr;
        PixelBox lit = g.HighlightBoxes(62)[0];
        EXPECT_TRUE(Near(At(image, g.KeyBox.x + lit.x + lit.w / 2, g.KeyBox.y + lit.y + lit.h / 2),
                         QColor(0x87, 0xCE, 0xEB), 10))
            << dpr;
        // A black key is dark, a white key below it light.
        int bx = g.KeyBox.x + g.KeyCentreX(61);
        EXPECT_TRUE(Dark(At(image, bx, g.KeyBox.y + 60)));
        EXPECT_FALSE(Dark(At(image, bx, g.KeyBox.y + g.WhiteBottom - 30)));
    }
    Save(piano.Render(1.0), "piano.png");
    Save(piano.Render(2.0), "piano@2x.png");
}

TEST_F(DisplayWidgets, PianoNumbersNineTonesAndLeavesTheTenthBlank) {
    PianoView piano;
    piano.resize(22 * 29 + 39, 214);
    std::vector<tToneRec> run;
    for (int p : {48, 50, 52, 53, 55, 57, 59, 60, 62, 64})
        run.push_back(Tone(p, 0, 1));
    piano.SetTones(run);
    piano.SetNumbering(true);
    QImage image = piano.Render(1.0);
    const PianoGeometry& g = piano.Geometry();
    auto ink = [&](int pitch) {
        PianoGeometry::Point b = g.ToneBox(pitch, 0);
        int n = 0;
        for (int y = b.y + 3; y < b.y + 15; ++y)
            for (int x = b.x + 4; x < b.x + 16; ++x)
                if (qGray(At(image, g.KeyBox.x + x, g.KeyBox.y + y).rgb()) < 60) ++n;
        return n;
    };
    EXPECT_GT(ink(62), 5);  // "9"
    EXPECT_EQ(ink(64), 0);  // the tenth: no number
}

TEST_F(DisplayWidgets, PianoMouseGivesKeysAndStepsTheInstrument) {
    PianoView piano;
    piano.resize(22 * 22 + 39, 214);
    const PianoGeometry& g = piano.Geometry();
    std::vector<std::pair<int, bool>> released;
    QObject::connect(&piano, &PianoView::pointerReleased,
                     [&](const DisplayHit& hit, Qt::MouseButton) {
                         released.push_back({hit.tone.pitch, hit.valid});
                     });
    std::vector<int> programs;
    QObject::connect(&piano, &PianoView::instrumentStepped, [&](int p) { programs.push_back(p); });
    Click(piano, QPoint(g.KeyBox.x + g.KeyCentreX(64), g.KeyBox.y + g.WhiteBottom - 5));
    Click(piano, QPoint(g.KeyBox.x + g.KeyCentreX(66), g.KeyBox.y + g.BlackKeyBottom - 10));
    Click(piano, QPoint(4, g.KeyBox.y + 100));  // the frame
    ASSERT_EQ(released.size(), 3u);
    EXPECT_EQ(released[0], std::make_pair(64, true));
    EXPECT_EQ(released[1], std::make_pair(66, true));
    EXPECT_FALSE(released[2].second);

    piano.SetInstrument(5, "Electric Piano 2");
    Click(piano, QPoint(g.KeyBox.x + g.CaptionX + 5, g.KeyBox.y + 6));    // previous
    Click(piano, QPoint(g.KeyBox.x + g.CaptionX + 125, g.KeyBox.y + 6));  // next
    EXPECT_EQ(programs, (std::vector<int>{4, 5}));
    EXPECT_EQ(released.size(), 3u);  // caption presses and releases are no keys
}

TEST_F(DisplayWidgets, GuitarPaintsTonesOnTheirStringsAndFrets) {
    for (bool left : {false, true}) {
        FretboardTuning tuning;
        ApplyTuning(tuning, 0);
        tuning.LeftHanded = left;
        GuitarView guitar(nullptr, &tuning);
        guitar.resize(713, 172);
        const GuitarGeometry& g = guitar.Geometry();
        // C major in the first position: C on string 5, E on 4, G on 3, C on 2, E on 1.
        std::vector<tToneRec> chord = {Tone(48, 0, 2), Tone(52, 0, 2), Tone(55, 0, 3),
                                       Tone(60, 0, 2), Tone(64, 0, 1)};
        for (tToneRec& t : chord)
            AssignString(t, -12, tuning);
        SpreadOverStrings(chord, g);
        guitar.SetOctaveShift(-12);
        guitar.SetTones(chord);
        QImage image = guitar.Render(left ? 2.0 : 1.0);
        for (const tToneRec& t : chord) {
            int f = g.FretOf(t.pitch + 12, t.guitarString);
            ASSERT_GE(f, 0);
            int x = g.BoardBox.x + g.ToneBoxX(f, 0) + 10;
            int y = g.BoardBox.y + g.StringY[t.guitarString] - 9 + 3;
            EXPECT_TRUE(Near(At(image, x, y), StateColour(t.displayState)))
                << "pitch " << int(t.pitch) << (left ? " left-handed" : "");
        }
        // The sixth string is not played: its mark sits beside the nut.
        int xs = g.BoardBox.x + g.FretX[0] - (left ? -15 : 15);
        int ys = g.BoardBox.y + g.StringY[6];
        EXPECT_GT(DarkPixels(image, QRect(xs - 5, ys - 5, 10, 10)), 3);
        Save(image, left ? "guitar-left@2x.png" : "guitar.png");
    }
}

// Without tones the open strings are named at the nut: light letters on a dark ground, wholly
// on the board, for either hand.
TEST_F(DisplayWidgets, GuitarNamesItsOpenStringsReadably) {
    for (bool left : {false, true}) {
        FretboardTuning tuning;
        ApplyTuning(tuning, 0);
        tuning.LeftHanded = left;
        GuitarView guitar(nullptr, &tuning);
        guitar.resize(713, 172);
        const GuitarGeometry& g = guitar.Geometry();
        QImage image = guitar.Render(left ? 2.0 : 1.0);
        const int x0 = g.BoardBox.x + (left ? g.BoardWidth - 26 : 0);
        for (int s = 1; s <= 6; ++s) {
            const QRect box(x0, g.BoardBox.y + g.StringY[size_t(s)] - 6, 26, 12);
            int light = 0, dark = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const int grey = qGray(At(image, x, y).rgb());
                    light += grey > 225;
                    dark += grey < 60;
                }
            EXPECT_GT(light, 8) << "string " << s << (left ? " left-handed" : "");
            EXPECT_GT(dark, 30) << "string " << s << (left ? " left-handed" : "");
        }
        Save(image, left ? "guitar-open-strings-left@2x.png" : "guitar-open-strings.png");
    }
}

TEST_F(DisplayWidgets, GuitarMouseGivesPitchAndString) {
    FretboardTuning tuning;
    ApplyTuning(tuning, 0);
    GuitarView guitar(nullptr, &tuning);
    guitar.resize(713, 172);
    guitar.SetOctaveShift(-12);
    const GuitarGeometry& g = guitar.Geometry();
    std::optional<DisplayHit> pressed;
    QObject::connect(&guitar, &GuitarView::pointerPressed,
                     [&](const DisplayHit& hit, Qt::MouseButton) { pressed = hit; });
    int x = g.BoardBox.x + (g.FretX[2] + g.FretX[3]) / 2;  // third fret
    int y = g.BoardBox.y + g.StringY[5];
    Press(guitar, QPoint(x, y));
    ASSERT_TRUE(pressed && pressed->valid);
    EXPECT_EQ(pressed->tone.pitch, 60 - 12);  // C on the A string, sounding an octave lower
    EXPECT_EQ(pressed->tone.weight, 5);
    Release(guitar, QPoint(x, y));
}

TEST_F(DisplayWidgets, StaffPaintsNotesLedgerLinesAndSigns) {
    SheetView staff;
    staff.resize(693, 210);
    staff.SetClefLayout(kGrandUpper);
    staff.SetStackedChords(true);
    std::vector<tToneRec> chord = {Tone(60), Tone(64), Tone(67, 0, 3)};
    SetStaffBarLine(chord[2], kSingleBarLine);
    std::vector<tToneRec> sharp = {Tone(66, -1), Tone(69), Tone(74)};  // F# A D
    SetStaffBarLine(sharp[2], kSingleBarLine);
    chord.insert(chord.end(), sharp.begin(), sharp.end());
    staff.SetTones(chord);
    const StaffPicture& p = staff.Picture();
    PixelBox area = staff.DrawingArea();
    ASSERT_EQ(p.notes.size(), 6u);
    for (qreal dpr : {1.0, 2.0}) {
        QImage image = staff.Render(dpr);
        const StaffNote& c = p.notes[0];
        // The head is drawn at the note's place; middle C's ledger line runs through it.
        QRect cHead(area.x + c.x - 7, area.y + c.y - 4, 14, 9);
        EXPECT_GT(DarkPixels(image, cHead), 40) << dpr;
        EXPECT_EQ(DarkPixels(image, cHead.translated(30, 0)), 0) << dpr;
        EXPECT_TRUE(Dark(At(image, area.x + c.x - 9, area.y + 95))) << dpr;
        EXPECT_FALSE(Dark(At(image, area.x + c.x - 9, area.y + 100))) << dpr;
        // A staff line and the gap between staves.
        EXPECT_TRUE(Dark(At(image, area.x + 300, area.y + 45)));
        EXPECT_FALSE(Dark(At(image, area.x + 300, area.y + 106)));
        // The wrong G is red.
        const StaffNote& g = p.notes[2];
        int red = 0;
        for (int y = g.y - 4; y <= g.y + 4; ++y)
            for (int x = g.x - 7; x <= g.x + 7; ++x) {
                QColor px = At(image, area.x + x, area.y + y);
                if (px.red() > 150 && px.green() < 90) ++red;
            }
        EXPECT_GT(red, 30) << dpr;
        // The sharp of F# sits left of its slot.
        const StaffNote& f = p.notes[3];
        EXPECT_EQ(f.sign.sign, AccidentalSign::kSharp);
        EXPECT_GT(DarkPixels(image, QRect(area.x + f.slot - 12, area.y + f.y - 8, 11, 17)), 12);
        // Clefs: the treble clef on the upper staff, the bass clef on the lower.
        EXPECT_GT(DarkPixels(image, QRect(area.x + 18, area.y + 30, 28, 70)), 100);
        EXPECT_GT(DarkPixels(image, QRect(area.x + 18, area.y + 128, 28, 34)), 60);
    }
    Save(staff.Render(1.0), "staff.png");
    Save(staff.Render(2.0), "staff@2x.png");
}

TEST_F(DisplayWidgets, ChordLabelsStandFramedAboveTheirChords) {
    SheetView staff;
    staff.resize(693, 210);
    staff.SetClefLayout(kTrebleClef);
    staff.SetStackedChords(true);
    staff.SetRange(60, 91);  // leaves room above the highest note
    // A fifth on middle C, then an octave reaching far above the staff.
    std::vector<tToneRec> tones = {Tone(60), Tone(67), Tone(79), Tone(91)};
    SetStaffBarLine(tones[1], kSingleBarLine);
    staff.SetTones(tones);
    const QColor green(0x7C, 0xD3, 0x7C), red(0xD6, 0x85, 0x85);
    staff.SetChordLabels({{"5", green}, {"10", red}, {"never drawn", Qt::blue}});
    const StaffPicture& p = staff.Picture();
    ASSERT_EQ(p.notes.size(), 4u);
    const std::vector<QRect> frames = staff.ChordLabelFrames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(frames[2].isNull());  // a label without a chord
    const int staffTop = staff.Sheet().SystemTop(0);
    for (int c = 0; c < 2; ++c) {
        const StaffNote& low = p.notes[size_t(2 * c)];
        const StaffNote& high = p.notes[size_t(2 * c + 1)];
        EXPECT_NEAR(frames[size_t(c)].center().x(), low.x, 1) << c;
        EXPECT_LT(frames[size_t(c)].bottom(), std::min(staffTop, high.y - 5)) << c;
        EXPECT_GE(frames[size_t(c)].top(), 1) << c;
    }
    EXPECT_LT(frames[0].right(), frames[1].left());
    PixelBox area = staff.DrawingArea();
    QImage image = staff.Render(1.0);
    // Each frame is drawn in its colour.
    for (int c = 0; c < 2; ++c) {
        const QRect f = frames[size_t(c)].translated(area.x, area.y);
        EXPECT_TRUE(Near(At(image, f.left() + 8, f.top()), c == 0 ? green : red, 60)) << c;
    }
    staff.SetChordLabels({});
    EXPECT_TRUE(staff.ChordLabelFrames().empty());
}

TEST_F(DisplayWidgets, StaffKeySignatureAndEnteredNote) {
    SheetView staff;
    staff.resize(693, 210);
    staff.SetClefLayout(kTrebleClef);
    staff.SetKey(-3, kMinor);
    staff.SetShowKeySignature(true);
    staff.SetShowKeyName(true);
    std::vector<tToneRec> melody = {Tone(60, 0, 2), Tone(62, 0, 2), Tone(63, 1, 2), Tone(65, 0, 1),
                                    Tone(67, 0, 1), Tone(68, 1, 3), Tone(71, 0, 2), Tone(72, 0, 2)};
    int values[] = {3, 4, 4, 3, 5, 5, 5, 5};
    int groups[] = {0, 1, 1, 0, 2, 2, 2, 2};
    for (size_t i = 0; i < melody.size(); ++i) {
        melody[i].noteValue = uint8_t(values[i]);
        SetStaffBeam(melody[i], groups[i], false);
    }
    SetStaffBarLine(melody[3], kSingleBarLine);
    staff.SetTones(melody);
    staff.SetEnteredNote(tToneDef{74, 0, 0, 0}, 3, true, true);
    PixelBox area = staff.DrawingArea();
    QImage image = staff.Render(1.0);
    // Three flats start at x = 51, 59 and 67 (B on the middle line, E, A).
    const SheetGeometry& s = staff.Sheet();
    for (int i = 0; i < 3; ++i) {
        int y = s.KeySignatureY(i, s.StaffTop, kTrebleClef);
        EXPECT_GT(DarkPixels(image, QRect(area.x + s.KeySignatureX(i), area.y + y - 6, 8, 10)), 6)
            << "flat " << i;
    }
    // The B natural shows its natural sign; Eb (in the key) shows none.
    EXPECT_EQ(staff.Picture().notes[6].sign.sign, AccidentalSign::kNatural);
    EXPECT_FALSE(staff.Picture().notes[2].sign.Shown());
    // The entered note is drawn grey at the cursor.
    int ex = s.CursorX + 8, ey = s.NoteY(74, 0);
    QColor head = At(image, area.x + ex - 1, area.y + ey);
    EXPECT_TRUE(Near(head, QColor(0x80, 0x80, 0x80), 30));
    Save(image, "staff-melody.png");
}

TEST_F(DisplayWidgets, StaffMouseGivesTheNoteUnderThePointer) {
    SheetView staff;
    staff.resize(693, 210);
    staff.SetClefLayout(kTrebleClef);
    PixelBox area = staff.DrawingArea();
    std::vector<DisplayHit> hits;
    QObject::connect(&staff, &SheetView::pointerReleased,
                     [&](const DisplayHit& hit, Qt::MouseButton) { hits.push_back(hit); });
    int top = staff.Sheet().StaffTop;
    Click(staff, QPoint(area.x + 200, area.y + top + 30));
    Click(staff, QPoint(area.x + 200, area.y + top + 25), Qt::RightButton);
    Click(staff, QPoint(2, 2));  // on the frame
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_TRUE(hits[0].valid);
    EXPECT_EQ(hits[0].tone.pitch, 67);  // the G line
    EXPECT_EQ(hits[1].tone.pitch, 69);  // the A space
    EXPECT_FALSE(hits[2].valid);
    // With accidentals by mouse position, moving right raises the note.
    staff.SetMouseAccidentals(true);
    Move(staff, QPoint(area.x + 100, area.y + top + 30));
    Move(staff, QPoint(area.x + 150, area.y + top + 30));
    Click(staff, QPoint(area.x + 150, area.y + top + 30));
    EXPECT_EQ(hits.back().tone.pitch, 68);
    EXPECT_EQ(hits.back().tone.spelling, -1);
}

// A note clicked on either staff of a grand staff is drawn where it was clicked, whatever
// staff the clef layout gives the question: G on the second line of the treble staff stays
// there when the question sits on the bass staff, and a B4 is not drawn where a D4 would be.
TEST_F(DisplayWidgets, StaffNoteIsDrawnWhereItWasClicked) {
    struct Case {
        int layout;
        int pitch;
        bool lowerStaff;  // the staff clicked
    };
    const Case cases[] = {
        {kGrandLower, 67, false}, {kGrandLower, 71, false}, {kGrandLower, 48, true},
        {kGrandUpper, 48, true},  {kGrandUpper, 67, false}, {kGrandSplit, 59, false},
        {kGrandSplit, 62, true},
    };
    for (const Case& c : cases) {
        SheetView staff;
        staff.resize(693, 260);
        staff.SetClefLayout(c.layout);
        staff.SetRange(40, 76);
        PixelBox area = staff.DrawingArea();
        std::optional<DisplayHit> released;
        QObject::connect(&staff, &SheetView::pointerReleased,
                         [&](const DisplayHit& hit, Qt::MouseButton) { released = hit; });
        const int y = staff.Sheet().NoteYOnStaff(c.pitch, 0, 0, c.lowerStaff);
        const QPoint at(area.x + 200, area.y + y - staff.ScrollPosition());
        Move(staff, at);
        Click(staff, at);
        ASSERT_TRUE(released && released->valid) << c.pitch;
        const tToneDef tone = released->tone;
        ASSERT_EQ(tone.pitch, c.pitch) << "layout " << c.layout;
        // The preview under the pointer stands on the staff clicked.
        EnteredNotePlacement preview = PlaceEnteredNote(staff.Sheet(), tone, 1, 0, 14, false);
        EXPECT_EQ(preview.lowerStaff, c.lowerStaff) << "layout " << c.layout << " " << c.pitch;
        EXPECT_EQ(preview.y, y);
        // Entered as an answer (the tone record keeps the staff mark) and shown again with the
        // question's layout, it is drawn at the same place.
        tToneRec entered = Tone(tone.pitch, tone.spelling, 1);
        SetStaffMark(entered, tone.info);
        // The question's given tone, a G2, goes where the layout puts it.
        staff.SetClefLayout(c.layout);
        staff.SetTones(std::vector<tToneRec>{Tone(43, 0, 2), entered});
        ASSERT_EQ(staff.Picture().notes.size(), 2u);
        const StaffNote& note = staff.Picture().notes[1];
        EXPECT_EQ(note.lowerStaff, c.lowerStaff) << "layout " << c.layout << " " << c.pitch;
        EXPECT_EQ(note.y, y) << "layout " << c.layout << " " << c.pitch;
        if (c.layout == kGrandLower && c.pitch == 67) {
            // No ledger line: G4 sits on the treble staff's second line.
            EXPECT_EQ(note.ledger.count, 0);
            Save(staff.Render(1.0), "staff-entered-on-treble.png");
        }
    }
}

TEST_F(DisplayWidgets, StaffScrollsWhenTheRangeDoesNotFit) {
    SheetView staff;
    staff.resize(693, 150);
    staff.SetClefLayout(kGrandSplit);
    staff.SetRange(24, 100);
    EXPECT_EQ(staff.Sheet().LineSpacing, 8);
    EXPECT_GT(staff.ContentHeight(), staff.DrawingArea().h);
    EXPECT_GT(staff.MaxScrollPosition(), 0);
    staff.SetScrollPosition(40);
    EXPECT_EQ(staff.ScrollPosition(), 40);
    staff.SetClefLayout(kTrebleClef);
    staff.SetRange(60, 72);
    EXPECT_EQ(staff.Sheet().LineSpacing, 10);
    EXPECT_EQ(staff.MaxScrollPosition(), 0);
    EXPECT_EQ(staff.ScrollPosition(), 0);
}

TEST_F(DisplayWidgets, MiniatureFretboard) {
    FretboardTuning tuning;
    ApplyTuning(tuning, 0);
    MicroGuitarGeometry board(&tuning);
    board.LayoutMini(0, 120, 5);
    QImage image(140, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    std::vector<tToneDef> chord = {{60, 0, 0, 0}, {64, 0, 0, 0}, {67, 0, 0, 0}};
    SpreadOverStrings(chord, board);
    DrawMiniGuitar(painter, board, 10, 5, chord);
    painter.end();
    EXPECT_TRUE(Near(image.pixelColor(10 + 60, 5 + 1), QColor(0x5E, 0x3A, 0x0D), 10));
    // Each tone is a yellow dot left of its fret on its string.
    for (const tToneDef& t : chord) {
        int f = board.FretOf(t.pitch, t.weight);
        ASSERT_GE(f, 0);
        QColor dot = image.pixelColor(10 + board.FretX[size_t(f)] - 4, 5 + board.StringY[t.weight]);
        EXPECT_GT(dot.red(), 200) << int(t.pitch);
        EXPECT_GT(dot.green(), 180) << int(t.pitch);
        EXPECT_LT(dot.blue(), 120) << int(t.pitch);
    }
    Save(image, "mini-guitar.png");
}

}  // namespace
}  // namespace vl
