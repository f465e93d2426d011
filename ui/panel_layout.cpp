/*
 * Turns panel sizes, counts and flags into rectangles, with no widget calls and no state kept
 * between calls. The exercise panel is laid out in two passes over one running y: the first takes
 * the fixed blocks off the panel height and shares out the remainder, the second places the parts
 * from the top down. Answer-button rows must be counted before the staves get their height, yet
 * the buttons are placed last because they sit below everything else. The chord-quality row, the
 * key range and the status bar are separate calculations, each with its own rule for what gives
 * way when room is short.
 */
#include "ui/panel_layout.h"

#include <algorithm>

#include "exercises/base/window_ids.h"

namespace vl {

namespace {

constexpr int kInfoLineBottom = 93;  // below the information panel and the control buttons
constexpr int kInfo2Height = 18;
constexpr int kAnswerRowPitch = 35;
constexpr int kAnswerButtonHeight = 25;
constexpr int kStaffBase = 210;
constexpr int kTallStaffBase = 300;
constexpr int kMinStaffHeight = 90;
constexpr int kPianoMax = 214;
constexpr int kPianoMin = 149;
constexpr int kDisplayMargin = 4;  // left and right of every display

bool Has(uint32_t flags, uint32_t bit) {
    return (flags & bit) != 0;
}

}  // namespace

// Each button is counted with an 11-pixel gap: a width of 693 and a wish of 75 give 677 / 86 = 7.
// Both max calls guard divisions, here and in the callers that divide by the result.
int AnswerButtonsPerRow(int panelWidth, int buttonWidth) {
    return std::max(1, (panelWidth - 16) / (std::max(1, buttonWidth) + 11));
}

// The division comes first, so it yields whole extra rows: 8 buttons at 7 per row need 7 / 7 * 35
// + 45 = 80. The 45 covers one 25-pixel button with 10 pixels above and below.
int AnswerButtonArea(int count, int perRow) {
    if (count <= 0) return 0;
    return (count - 1) / std::max(1, perRow) * kAnswerRowPitch + 45;
}

PanelRect HighlightAround(const PanelRect& b) {
    constexpr int m = 2;
    return {b.x - m, b.y - m, b.w + 2 * m, b.h + 2 * m};
}

InfoLinePlace PlaceInfoLine(bool clapPadShown, int clapPadWidth, bool iconShown) {
    int icon = clapPadShown ? clapPadWidth + 18 : 8;
    return {icon, iconShown ? icon + 46 : icon};
}

PanelLayoutResult LayoutExercisePanel(const PanelLayoutInput& in) {
    PanelLayoutResult r;
    const uint32_t f = in.viewFlags;
    const int W = in.panelWidth;

    // 1. Information line, second line and tip button.
    InfoLinePlace info = PlaceInfoLine(in.clapPadShown, in.clapPadWidth, in.infoIconShown);
    r.infoIconLeft = info.iconLeft;
    r.infoLabelLeft = info.labelLeft;
    int y = kInfoLineBottom;
    if (Has(f, view::kInfo2)) {
        r.info2 = {info.labelLeft, kInfoLineBottom, std::max(0, W - info.labelLeft - 8),
                   kInfo2Height};
        y = 111;
    }
    if (Has(f, view::kTipButton))
        r.tipButton = {W - 6 - in.tipButtonWidth, kInfoLineBottom, in.tipButtonWidth,
                       in.tipButtonWidth};

    // 2. Bar display.
    if (Has(f, view::kBars)) {
        r.bars = {10, y + 11, W - 20, 57};
        y += 68;
    }

    // 3. Buttons A and B with their shapes.
    if (Has(f, view::kButtonsAB)) {
        const int bw = in.buttonABWidth, bh = in.buttonABHeight;
        const int left = (W - 2 * bw - 26) / 2;
        r.buttonA = {left, y + 28, bw, bh};
        r.buttonB = {left + bw + 26, y + 28, bw, bh};
        r.shapeA = {r.buttonA.x - 8, y + 20, bw + 16, bh + 16};
        r.shapeB = {r.buttonB.x - 8, y + 20, bw + 16, bh + 16};
        y += 120;
    }

    // 4. Room for the answer buttons.
    int h = in.panelHeight - y;
    const bool answers = Has(f, view::kAnswerButtons) && in.answerButtonCount > 0;
    r.answersPerRow = AnswerButtonsPerRow(W, in.answerButtonWidth);
    if (answers) {
        r.answerArea = AnswerButtonArea(in.answerButtonCount, r.answersPerRow);
        h -= r.answerArea;
    }

    // 5. Chord-quality panel.
    if (Has(f, view::kChordQuality)) h -= in.chordQualityHeight;

    // 6. Staves and instruments share the rest.
    const bool staff = Has(f, view::kStaff), staff2 = Has(f, view::kStaff2);
    const bool guitar = Has(f, view::kGuitar), piano = Has(f, view::kPiano);
    const int base = in.staffTall ? kTallStaffBase : kStaffBase;
    // With the base heights taken off, h is the surplus or shortfall against normal staves. The
    // base is added back when the staff heights are set, so a negative h shrinks them, down to 90.
    if (staff) h -= base;
    if (staff2) h -= kStaffBase;
    const int s = in.guitarStrings > 0 ? in.guitarStrings : 6;
    int pianoH = 0, guitarH = 0;
    if (piano && guitar) {
        // Each instrument aims at half of h within its own limits; six strings allow the guitar
        // 124 to 172 pixels.
        pianoH = std::min(kPianoMax, std::max(kPianoMin, h / 2));
        guitarH = std::min(s * 26 + 16, std::max(s * 18 + 16, h / 2));
    } else if (guitar) {
        const int g = in.guitarBottomBorder + 7;
        guitarH = std::min(s * 26 + g, std::max(s * 16 + g, h));
    } else if (piano) {
        // Rounds down to a multiple of 6 before clamping; the staff picks up the pixels left over.
        // At 493 high with one normal staff, h is 190, the piano gets 186 and the staff 210 + 190
        // - 186 = 214.
        pianoH = std::min(kPianoMax, std::max(kPianoMin, h / 6 * 6));
    }
    int staffH = 0, staff2H = 0;
    if (staff && staff2) {
        const int l = (h - pianoH - guitarH) / 2;
        staffH = std::max(kMinStaffHeight, base + l);
        staff2H = std::max(kMinStaffHeight, l + kStaffBase);
    } else if (staff) {
        staffH = std::max(kMinStaffHeight, base + h - pianoH - guitarH);
    } else if (staff2) {
        staff2H = std::max(kMinStaffHeight, kStaffBase + h - pianoH - guitarH);
    }

    // What the parts themselves need; the few pixels between them may run into the margin
    // below the answer buttons (the staff takes all the rest, so counting them would call
    // every layout too small).
    const int needed = y + (answers ? r.answerArea : 0) +
                       (Has(f, view::kChordQuality) ? in.chordQualityHeight : 0) + staffH +
                       staff2H + guitarH + pianoH;

    // 7. Place them from the top down.
    const int dw = W - 2 * kDisplayMargin;
    // Advances the shared y, so the order of the calls below is the order on screen. Each part
    // costs 6 pixels beyond its height; the instruments are passed 4 less to win most of that
    // back.
    auto place = [&](PanelRect& rect, int height) {
        y += 2;
        rect = {kDisplayMargin, y, dw, height};
        y += height + 4;
    };
    if (staff) place(r.staff, staffH);
    if (staff2) place(r.staff2, staff2H);
    if (Has(f, view::kChordQuality)) place(r.chordQuality, in.chordQualityHeight);
    if (guitar) place(r.guitar, std::max(0, guitarH - 4));
    if (piano) place(r.piano, std::max(0, pianoH - 4));

    // 8. Answer buttons.
    if (answers) {
        const int per = r.answersPerRow;
        // The wished width decided the row length; the real width now fills the row. At 693 with 7
        // per row it is (693 - 77 - 5) / 7 = 87, and the last button ends at 683.
        const int bw = (W - per * 11 - 5) / per;
        for (int i = 1; i <= in.answerButtonCount; ++i)
            r.answerButtons.push_back({(i - 1) % per * (bw + 11) + 8,
                                       (i - 1) / per * kAnswerRowPitch + y + 10, bw,
                                       kAnswerButtonHeight});
        // Reads the rectangles just pushed, so it must run after the loop. Tags count from 1, and
        // one outside the row count gives an empty rectangle.
        auto mark = [&](int tag) {
            return tag >= 1 && tag <= in.answerButtonCount
                       ? HighlightAround(r.answerButtons[size_t(tag - 1)])
                       : PanelRect{};
        };
        if (Has(f, view::kShapeCorrect)) r.shapeCorrect = mark(in.correctMarkButton);
        if (Has(f, view::kShapeWrong)) r.shapeWrong = mark(in.wrongMarkButton);
        y += r.answerArea;
    }

    // 9.
    r.contentBottom = y;
    r.tooSmall = in.panelHeight < needed;
    return r;
}

ChordQualityLayout LayoutChordQuality(int panelWidth, int labelWidth, int buttonCount, int height) {
    ChordQualityLayout r;
    const int count = std::max(1, buttonCount);
    // The label width counts twice, keeping equal room free on the right. The label goes when a
    // button's share would be 80 pixels or less.
    r.labelShown = (panelWidth - 16 - 2 * labelWidth) / count > 80;
    int x = r.labelShown ? labelWidth + 13 : 8;
    int avail = panelWidth - 16 - (r.labelShown ? 2 * labelWidth + 10 : 0) - 5 * (count - 1);
    int each = std::min(120, std::max(0, avail) / count);
    // Hands the division's remainder out one pixel each from the left: 447 pixels for 5 buttons
    // give 90, 90, 89, 89, 89. At the 120 cap the spare room stays empty.
    int extra = each < 120 ? std::max(0, avail) - each * count : 0;
    for (int i = 0; i < buttonCount; ++i) {
        int w = each + (i < extra ? 1 : 0);
        r.buttons.push_back({x, 2, w, height - 4});
        x += w + 6;
    }
    return r;
}

int InstrumentOctaveShift(int low, int high, int lowest, int highest) {
    // Subtracting 1 first rounds up to whole octaves without overshooting: 12 keys too high shifts
    // by 12, 13 by 24. The upper end is tested first, so a range too wide at both ends shifts up.
    if (high > highest) return (high - highest - 1) / 12 * 12 + 12;
    if (low < lowest) return -((lowest - low - 1) / 12 * 12 + 12);
    return 0;
}

KeyRangeResult ComputeKeyRange(int low, int high, const InstrumentKeys& piano,
                               const InstrumentKeys& guitar) {
    KeyRangeResult r;
    for (const InstrumentKeys& k : {guitar, piano}) {
        if (!k.shown) continue;
        // The shift moves the instrument's range, not the question's. For 50..90, a guitar of
        // 40..88 becomes 52..100, which then cuts off keys 50 and 51.
        const int shift = InstrumentOctaveShift(low, high, k.lowest, k.highest);
        r.lowestKey = std::max(r.lowestKey, k.lowest + shift);
        r.highestKey = std::min(r.highestKey, k.highest + shift);
    }
    r.lowestKey = std::min(r.lowestKey, 108);
    r.highestKey = std::max(r.highestKey, 21);
    return r;
}

StatusLayoutResult LayoutStatusBar(const StatusLayoutInput& in) {
    StatusLayoutResult r;
    // Tracks the spare width. Time is taken off unconditionally, then the lesson and lastly the
    // score claim room, so a shown lesson can push the score out.
    int a = in.clientWidth + (in.tutorHead ? 0 : 34) - 44 - in.correctTotalWidth;
    if (in.timeInfoShown) a -= in.timeWidth + 10;
    r.lessonShown = in.tutorMode && a >= 200;
    if (r.lessonShown) a -= 200 + 10;
    r.scoreShown = a >= in.scoreWidth + 10;
    if (r.scoreShown) a -= in.scoreWidth + 10;

    const int shown = 1 + int(r.lessonShown) + int(r.scoreShown) + int(in.timeInfoShown);
    // The spare width is split evenly among the shown items. It can be negative, as when a lesson
    // is accepted at 200 but costs 210; the items then keep their base widths.
    const int share = a > 0 ? a / shown : 0;
    constexpr int kHeight = 34;
    int x = in.tutorHead ? 34 : 0;
    bool first = true;
    auto put = [&](PanelRect& rect, int width) {
        if (!first) r.separators.push_back(x - 6);
        first = false;
        rect = {x, 0, width + share, kHeight};
        x += rect.w + 10;
    };
    if (r.lessonShown) put(r.lesson, 200);
    put(r.correctTotal, in.correctTotalWidth);
    r.progress = {r.correctTotal.x + 5, 24, std::max(0, r.correctTotal.w - 5), 8};
    if (r.scoreShown) put(r.score, in.scoreWidth);
    if (in.timeInfoShown) put(r.time, in.timeWidth);
    return r;
}

}  // namespace vl
