// The numbers of the exercise panel, the status bar, the tool-window layout entries and the
// welcome board.
#include <gtest/gtest.h>

#include "exercises/base/window_ids.h"
#include "ui/panel_layout.h"
#include "ui/tool_layout.h"
#include "ui/welcome_text.h"

namespace vl {
namespace {

TEST(PanelLayout, ThirteenAnswerButtonsOfWidth75MakeTwoRowsOfSeven) {
    PanelLayoutInput in;
    in.panelWidth = 693;
    in.panelHeight = 493;
    in.viewFlags = view::kAnswerButtons | view::kShapeCorrect;
    in.answerButtonCount = 13;
    in.answerButtonWidth = 75;
    in.correctMarkButton = 9;
    PanelLayoutResult r = LayoutExercisePanel(in);
    EXPECT_EQ(r.answersPerRow, 7);  // (693 - 16) div 86
    EXPECT_EQ(r.answerArea, 80);    // one more row of 35 on the 45 of the first
    ASSERT_EQ(r.answerButtons.size(), 13u);
    const int width = (693 - 7 * 11 - 5) / 7;  // 87
    EXPECT_EQ(r.answerButtons[0], (PanelRect{8, 93 + 10, width, 25}));
    EXPECT_EQ(r.answerButtons[6].x, 6 * (width + 11) + 8);
    EXPECT_EQ(r.answerButtons[7], (PanelRect{8, 93 + 35 + 10, width, 25}));
    // The highlight shape lies 2 pixels around button 9.
    EXPECT_EQ(r.shapeCorrect,
              (PanelRect{r.answerButtons[8].x - 2, r.answerButtons[8].y - 2, width + 4, 29}));
    EXPECT_FALSE(r.tooSmall);
}

TEST(PanelLayout, AnswerRowsFollowTheButtonWidth) {
    struct Case {
        int panel, buttonWidth, count, perRow, area;
    } cases[] = {
        {693, 75, 1, 7, 45},    {693, 75, 7, 7, 45},   {693, 75, 8, 7, 80},
        {693, 150, 13, 4, 150}, {100, 500, 3, 1, 115}, {693, 75, 0, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.panel << " " << c.buttonWidth << " " << c.count);
        const int per = AnswerButtonsPerRow(c.panel, c.buttonWidth);
        EXPECT_EQ(per, c.perRow);
        EXPECT_EQ(AnswerButtonArea(c.count, per), c.area);
    }
}

TEST(PanelLayout, StaffAndInstrumentsShareTheHeight) {
    PanelLayoutInput in;
    in.panelWidth = 693;
    in.panelHeight = 493;
    // Staff alone takes everything below the information line.
    in.viewFlags = view::kStaff;
    PanelLayoutResult r = LayoutExercisePanel(in);
    EXPECT_EQ(r.staff.y, 95);
    EXPECT_EQ(r.staff.h, 210 + (493 - 93 - 210));
    // It fits: the gaps around a part filling the rest do not make the panel too small.
    EXPECT_FALSE(r.tooSmall);
    in.viewFlags = view::kStaff | view::kPiano | view::kAnswerButtons;
    in.answerButtonCount = 2;
    in.staffTall = true;
    in.panelHeight = 640;
    EXPECT_FALSE(LayoutExercisePanel(in).tooSmall);
    in.staffTall = false;
    in.answerButtonCount = 0;
    // Piano alone: a multiple of 6 between 149 and 214.
    in.viewFlags = view::kPiano;
    r = LayoutExercisePanel(in);
    EXPECT_EQ(r.piano.h, 214 - 4);
    in.panelHeight = 93 + 160;
    r = LayoutExercisePanel(in);
    EXPECT_EQ(r.piano.h, 156 - 4);
    // Staff, guitar (6 strings) and piano: the instruments take half of the rest each, within
    // their limits, and the staff what is left.
    in.panelHeight = 700;
    in.viewFlags = view::kStaff | view::kGuitar | view::kPiano;
    r = LayoutExercisePanel(in);
    const int h = 700 - 93 - 210;  // 397
    EXPECT_EQ(r.piano.h, std::min(214, std::max(149, h / 2)) - 4);
    EXPECT_EQ(r.guitar.h, std::min(6 * 26 + 16, std::max(6 * 18 + 16, h / 2)) - 4);
    EXPECT_EQ(r.staff.h, std::max(90, 210 + h - 198 - 172));
    EXPECT_LT(r.staff.Bottom(), r.guitar.y);
    EXPECT_LT(r.guitar.Bottom(), r.piano.y);
    // A small panel never makes the staff lower than 90 and says the layout does not fit.
    in.panelHeight = 300;
    r = LayoutExercisePanel(in);
    EXPECT_EQ(r.staff.h, 90);
    EXPECT_TRUE(r.tooSmall);
}

TEST(PanelLayout, ButtonsAAndBAreCentredWithTheirShapes) {
    PanelLayoutInput in;
    in.panelWidth = 693;
    in.viewFlags = view::kButtonsAB | view::kShapeA;
    PanelLayoutResult r = LayoutExercisePanel(in);
    const int left = (693 - 2 * 183 - 26) / 2;
    EXPECT_EQ(r.buttonA, (PanelRect{left, 93 + 28, 183, 70}));
    EXPECT_EQ(r.buttonB.x, left + 183 + 26);
    EXPECT_EQ(r.shapeA, (PanelRect{left - 8, 93 + 20, 199, 86}));
    EXPECT_EQ(r.contentBottom, 93 + 120);
}

TEST(PanelLayout, InformationLineMovesPastClapPadAndIcon) {
    EXPECT_EQ(PlaceInfoLine(false, 64, false).iconLeft, 8);
    EXPECT_EQ(PlaceInfoLine(false, 64, true).labelLeft, 54);
    EXPECT_EQ(PlaceInfoLine(true, 64, true).iconLeft, 82);
    EXPECT_EQ(PlaceInfoLine(true, 64, true).labelLeft, 128);
    // The information text is made smaller until it fits, down to 9.
    EXPECT_EQ(FitInfoTextSize(300, [](int size) { return size * 30; }), 10);
    EXPECT_EQ(FitInfoTextSize(1000, [](int size) { return size * 30; }), 15);
    EXPECT_EQ(FitInfoTextSize(10, [](int size) { return size * 30; }), 9);
}

TEST(PanelLayout, ChordQualityLabelShowsOnlyWithRoom) {
    ChordQualityLayout wide = LayoutChordQuality(693, 60, 4, 29);
    EXPECT_TRUE(wide.labelShown);
    EXPECT_EQ(wide.buttons[0].x, 73);
    ChordQualityLayout narrow = LayoutChordQuality(300, 60, 4, 29);
    EXPECT_FALSE(narrow.labelShown);
    EXPECT_EQ(narrow.buttons[0].x, 8);
    for (const auto& b : wide.buttons)
        EXPECT_LE(b.w, 120);
}

TEST(PanelLayout, OctaveShiftBringsARangeOntoAnInstrument) {
    EXPECT_EQ(InstrumentOctaveShift(48, 72, 41, 95), 0);
    EXPECT_EQ(InstrumentOctaveShift(48, 96, 41, 95), 12);
    EXPECT_EQ(InstrumentOctaveShift(48, 108, 41, 95), 24);
    EXPECT_EQ(InstrumentOctaveShift(40, 60, 41, 95), -12);
    EXPECT_EQ(InstrumentOctaveShift(28, 60, 41, 95), -24);
}

TEST(PanelLayout, KeyRangeIsWhatTheShownInstrumentsCanShow) {
    const InstrumentKeys piano{true, 36, 96}, guitar{true, 40, 88}, hidden{false, 40, 88};
    struct Case {
        int low, high;
        InstrumentKeys p, g;
        int lowest, highest;
    } cases[] = {
        {48, 84, hidden, hidden, 1, 127},   // nothing shown: every key
        {48, 84, piano, hidden, 36, 96},    // fits: the piano's own keys
        {48, 100, piano, hidden, 48, 108},  // above: shifted an octave up
        {30, 60, piano, guitar, 28, 76},    // below both: each an octave down
        {48, 84, piano, guitar, 40, 88},    // both narrow it
    };
    for (const Case& c : cases) {
        const KeyRangeResult r = ComputeKeyRange(c.low, c.high, c.p, c.g);
        EXPECT_EQ(r.lowestKey, c.lowest) << c.low << ".." << c.high;
        EXPECT_EQ(r.highestKey, c.highest) << c.low << ".." << c.high;
    }
}

TEST(StatusLayout, ItemsAreLeftOutWhenTheBarIsNarrow) {
    StatusLayoutInput in;
    in.clientWidth = 421;
    in.correctTotalWidth = 110;
    in.scoreWidth = 90;
    in.timeWidth = 80;
    StatusLayoutResult r = LayoutStatusBar(in);
    EXPECT_TRUE(r.scoreShown);
    EXPECT_FALSE(r.lessonShown);
    EXPECT_EQ(r.correctTotal.x, 0);
    EXPECT_EQ(r.progress.x, r.correctTotal.x + 5);
    EXPECT_EQ(r.separators.size(), 1u);
    // The rest is shared: the items fill the bar.
    EXPECT_NEAR(r.score.Right(), 421 + 34 - 44, 2);

    in.tutorMode = true;
    in.tutorHead = true;
    in.clientWidth = 700;
    r = LayoutStatusBar(in);
    EXPECT_TRUE(r.lessonShown);
    EXPECT_EQ(r.lesson.x, 34);

    in.clientWidth = 200;
    in.timeInfoShown = true;
    r = LayoutStatusBar(in);
    EXPECT_FALSE(r.lessonShown);
    EXPECT_FALSE(r.scoreShown);
    EXPECT_GT(r.time.w, 0);
}

std::array<ToolWindowLayout, kToolWindowCount> DefaultEntries() {
    std::array<ToolWindowLayout, kToolWindowCount> e;
    for (int k = 0; k < kToolWindowCount; ++k)
        e[size_t(k)] = DefaultToolWindow(k);
    return e;
}

TEST(ToolLayout, DefaultsPlaceTheWindowsInTheirDocksAndRows) {
    auto plans = PlanToolWindows(DefaultEntries());
    ASSERT_EQ(plans.size(), 3u);
    EXPECT_EQ(plans[0].dock, kDockTop);
    ASSERT_EQ(plans[0].rows.size(), 1u);
    EXPECT_EQ(plans[0].rows[0].windows, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(plans[1].dock, kDockBottom);
    EXPECT_EQ(plans[1].rows[0].windows, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(plans[2].dock, kDockRight);
    EXPECT_EQ(plans[2].rows[0].windows, (std::vector<int>{7}));
}

TEST(ToolLayout, EntryThreeAndForeignDocksAreNotPlaced) {
    auto e = DefaultEntries();
    e[3].dock = kDockBottom;  // entry 3 has no window
    e[3].visible = 1;
    e[5].dock = kDockSetupTop;  // not a dock of the main window: back to its default
    e[6].dockRow = 1;           // a row of its own
    e[4].dock = kDockTop;
    e[4].dockRow = 2;
    auto plans = PlanToolWindows(e);
    for (const auto& p : plans)
        for (const auto& row : p.rows)
            for (int k : row.windows)
                EXPECT_NE(k, 3);
    EXPECT_EQ(plans[0].rows.size(), 2u);
    EXPECT_EQ(plans[0].rows[1].windows, (std::vector<int>{4}));
    ASSERT_EQ(plans[1].dock, kDockBottom);
    ASSERT_EQ(plans[1].rows.size(), 2u);
    EXPECT_EQ(plans[1].rows[0].windows, (std::vector<int>{5}));
    EXPECT_EQ(plans[1].rows[1].windows, (std::vector<int>{6}));
    SettingsRecord r = DefaultSettingsBlock();
    EXPECT_EQ(ReadToolWindows(r)[3].visible, 0);
}

TEST(ToolLayout, ResultsRowPacksLeftAndRight) {
    auto e = DefaultEntries();
    // Put the speed window before the results window.
    e[5].position = -5;
    e[5].clientWidth = 174;
    ArrangeResultsRow(e);
    EXPECT_EQ(e[5].position, 0);
    EXPECT_EQ(e[6].position, 999);
    e = DefaultEntries();
    ArrangeResultsRow(e);
    EXPECT_EQ(e[5].position, 998);
    EXPECT_EQ(e[6].position, 999);
    EXPECT_LT(e[5].position, e[6].position);  // the order stays
}

TEST(WelcomeText, WrapsWordsAndKeepsForcedBreaks) {
    auto measure = [](const std::string& s) { return int(s.size()) * 10; };
    auto lines = WrapParagraph("one two three four<br>five", 100, measure);
    EXPECT_EQ(lines, (std::vector<std::string>{"one two", "three four", "five"}));
    // A word longer than the line stands alone.
    lines = WrapParagraph("extraordinarily long", 50, measure);
    EXPECT_EQ(lines, (std::vector<std::string>{"extraordinarily", "long"}));

    std::vector<std::string> p(10);
    p[0] = "first";
    p[2] = "third";
    p[7] = "eighth";
    WelcomeText w = BuildWelcomeText("Hello", p, 200, measure);
    EXPECT_EQ(w.lines, (std::vector<std::string>{"Hello", "", "first", "", "third", "", "eighth"}));
    EXPECT_EQ(w.lastIntroLine, 6);
}

TEST(WelcomeText, ScrollsAPixelATickUntilTheIntroEnds) {
    BoardScroll s;
    s.Start(177, 2, 14);
    EXPECT_EQ(s.lineOffset, 118);
    int ticks = 0;
    while (s.Tick())
        ++ticks;
    // Up to the top (118), then two whole lines (14 each) until line 2 is first.
    EXPECT_EQ(ticks + 1, 118 + 14 + 14);
    EXPECT_EQ(s.firstLine, 2);
    EXPECT_TRUE(s.IntroOver());
}

}  // namespace
}  // namespace vl
