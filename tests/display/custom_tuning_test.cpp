// The custom strings: the rules of the editor and the dialog that shows them.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "display/custom_tuning.h"

namespace vl {
namespace {

TEST(CustomTuning, RowsFromTheStoredStrings) {
    CustomStrings stored;  // six strings, sounding an octave below the stored pitches
    CustomTuningEditor editor(stored);
    EXPECT_EQ(editor.Count(), 6);
    EXPECT_EQ(editor.Pitch(1), 52 - 12);  // the lowest string first
    EXPECT_EQ(editor.Pitch(6), 76 - 12);
    CustomStrings back = editor.Result();
    EXPECT_EQ(back.count, 6);
    EXPECT_EQ(back.pitches, (std::array<uint8_t, 8>{76, 71, 67, 62, 57, 52, 0, 0}));
    EXPECT_TRUE(back.octaveLower);

    editor.SetOctaveFlag(false);
    EXPECT_EQ(editor.Result().pitches[0], 64);
}

TEST(CustomTuning, EveryStringStaysBetweenItsNeighbours) {
    CustomTuningEditor editor(CustomStrings{});  // rows 40 45 50 55 59 64
    EXPECT_EQ(editor.SetPitch(3, 70), 55);
    EXPECT_EQ(editor.SetPitch(3, 30), 45);
    EXPECT_EQ(editor.SetPitch(1, 10), 24);
    EXPECT_EQ(editor.SetPitch(6, 99), 84);
    EXPECT_EQ(editor.SetPitch(3, 48), 48);
    EXPECT_EQ(editor.SetPitch(7, 60), editor.Pitch(7));  // a hidden row does not change
    editor.SetCount(7);  // the new top string (69) pulls the one below it down
    EXPECT_EQ(editor.Pitch(7), 69);
    EXPECT_EQ(editor.Pitch(6), 69);
    editor.SetCount(2);
    EXPECT_EQ(editor.Count(), 3);
    editor.SetCount(20);
    EXPECT_EQ(editor.Count(), 8);

    // A damaged record in the wrong order is put in order.
    CustomStrings wrong;
    wrong.count = 4;
    wrong.pitches = {50, 60, 70, 80, 0, 0, 0, 0};
    wrong.octaveLower = false;
    CustomTuningEditor fixed(wrong);
    for (int r = 1; r < 4; ++r)
        EXPECT_LE(fixed.Pitch(r), fixed.Pitch(r + 1));
    EXPECT_EQ(fixed.Pitch(4), 50);
}

TEST(CustomTuning, DialogRowsPlayAndResult) {
    std::vector<std::pair<std::vector<int>, int>> played;
    CustomTuningDialog dialog(nullptr, CustomStrings{}, [&](const std::vector<int>& p, int ticks) {
        played.push_back({p, ticks});
    });
    EXPECT_EQ(dialog.NameButton(1)->text(), "E1");
    dialog.CountBox()->setValue(4);
    EXPECT_FALSE(dialog.PitchBox(4)->isHidden());
    EXPECT_TRUE(dialog.PitchBox(5)->isHidden());
    dialog.PitchBox(2)->setValue(46);  // A1 up to Bb1: it sounds for 500 ticks
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], (std::make_pair(std::vector<int>{46}, 500)));
    EXPECT_EQ(dialog.NameButton(2)->text(), "Bb1");
    dialog.PitchBox(2)->setValue(80);  // beyond the next string: held there, not played
    EXPECT_EQ(dialog.PitchBox(2)->value(), 50);
    EXPECT_EQ(played.size(), 1u);
    dialog.NameButton(1)->click();
    EXPECT_EQ(played.back(), (std::make_pair(std::vector<int>{40}, 300)));
    dialog.PlayAllButton()->click();
    EXPECT_EQ(played.back(), (std::make_pair(std::vector<int>{40, 50, 50, 55}, 300)));
    dialog.OctaveBox()->setChecked(false);
    CustomStrings result = dialog.Editor().Result();
    EXPECT_EQ(result.count, 4);
    EXPECT_EQ(result.pitches, (std::array<uint8_t, 8>{55, 50, 50, 40, 0, 0, 0, 0}));
    EXPECT_FALSE(result.octaveLower);
}

}  // namespace
}  // namespace vl
