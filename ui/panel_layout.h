// The numbers of the exercise panel's layout: where the information line, the buttons A and B,
// the staves, the instruments and the answer buttons go for a panel size and a set of view
// flags. Plain arithmetic (truncating integer division as everywhere in the layout), so the
// widgets only apply it and the tests can pin it.
#pragma once

#include <cstdint>
#include <vector>

namespace vl {

struct PanelRect {
    int x = 0, y = 0, w = 0, h = 0;
    int Right() const { return x + w; }
    int Bottom() const { return y + h; }
    friend bool operator==(const PanelRect&, const PanelRect&) = default;
};

struct PanelLayoutInput {
    int panelWidth = 693;
    int panelHeight = 493;
    uint32_t viewFlags = 0;
    int answerButtonCount = 0;   // the buttons shown
    int answerButtonWidth = 75;  // the exercise's wish; decides how many go into a row
    bool clapPadShown = false;
    int clapPadWidth = 0;
    bool infoIconShown = false;
    bool staffTall = false;       // the staff's tall mode (two systems)
    int guitarStrings = 6;        // strings of the current tuning
    int guitarBottomBorder = 14;  // height of the guitar's bottom edge
    int buttonABWidth = 183;
    int buttonABHeight = 70;
    int tipButtonWidth = 24;
    int chordQualityHeight = 29;
    int correctMarkButton = 0;  // tags of the highlight shapes (0: none)
    int wrongMarkButton = 0;
};

struct PanelLayoutResult {
    int infoIconLeft = 8;
    int infoLabelLeft = 8;
    PanelRect info2;
    PanelRect tipButton;
    PanelRect bars;
    PanelRect buttonA, buttonB, shapeA, shapeB;
    PanelRect staff, staff2, chordQuality, guitar, piano;
    int answersPerRow = 1;
    int answerArea = 0;
    std::vector<PanelRect> answerButtons;  // button i at index i - 1
    PanelRect shapeCorrect, shapeWrong;    // empty when their tag names no button
    int contentBottom = 0;                 // y below the last part
    bool tooSmall = false;
};

// Lays the exercise panel out (the view flags are those of exercises/base/window_ids.h).
PanelLayoutResult LayoutExercisePanel(const PanelLayoutInput& in);

// Answer buttons in a row for a panel width and the exercise's button width (at least 1).
int AnswerButtonsPerRow(int panelWidth, int buttonWidth);
// Height of the answer-button area for `count` buttons.
int AnswerButtonArea(int count, int perRow);

// A highlight shape around a button: 2 pixels on every side.
PanelRect HighlightAround(const PanelRect& button);

// The information line: the icon's left edge past the clap pad, the label's after the icon.
struct InfoLinePlace {
    int iconLeft;
    int labelLeft;
};
InfoLinePlace PlaceInfoLine(bool clapPadShown, int clapPadWidth, bool iconShown);

// The font size (15 down to 9) at which a text of `widthAt` pixels fits into `available`.
// widthAt(size) measures the text at that size.
template <typename Measure>
int FitInfoTextSize(int available, Measure widthAt) {
    int size = 15;
    while (size > 9 && widthAt(size) > available)
        --size;
    return size;
}

// The chord-quality panel: the label shows when there is room; the buttons share the width.
struct ChordQualityLayout {
    bool labelShown = false;
    std::vector<PanelRect> buttons;
};
ChordQualityLayout LayoutChordQuality(int panelWidth, int labelWidth, int buttonCount, int height);

// The octave shift that brings a question range low..high onto an instrument that shows
// lowest..highest (a multiple of 12, 0 when it fits).
int InstrumentOctaveShift(int low, int high, int lowest, int highest);

// The keys the visible instruments can show for a question range low..high: each shown
// instrument (lowest..highest with its octave shift) narrows 1..127; the result is kept
// reaching into the piano's 21..108.
struct InstrumentKeys {
    bool shown = false;
    int lowest = 21, highest = 108;
};
struct KeyRangeResult {
    int lowestKey = 1, highestKey = 127;
};
KeyRangeResult ComputeKeyRange(int low, int high, const InstrumentKeys& piano,
                               const InstrumentKeys& guitar);

// The status bar of the results tool window: which items show and where.
struct StatusLayoutInput {
    int clientWidth = 421;
    bool tutorHead = false;      // the tutor is remembered as on
    bool tutorMode = false;      // lesson labels wanted
    bool timeInfoShown = false;  // a time limit or a play limit is in force
    int correctTotalWidth = 0;   // measured with sample texts
    int scoreWidth = 0;
    int timeWidth = 0;
};
struct StatusLayoutResult {
    bool lessonShown = false, scoreShown = false;
    PanelRect lesson, correctTotal, progress, score, time;
    std::vector<int> separators;  // x of each separator shown
};
StatusLayoutResult LayoutStatusBar(const StatusLayoutInput& in);

}  // namespace vl
