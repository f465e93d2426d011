// The rhythm options page on the offscreen platform: it shows a setup's rhythm options, keeps
// every byte it was not told to change, follows the rules on clicks, and the rhythm reading
// exercise's generator makes its rhythms from what the page stored. Screenshots of the page at
// 100 % and 200 % go to build/screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <set>
#include <span>

#include "base/random.h"
#include "rhythm/basic_rhythm.h"
#include "setup/setup_file.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"
#include "ui/rhythm_page.h"

namespace vl {
namespace {

QApplication& App() {
    return vltest::TestApp();
}

bool SameBytes(const tExSetupV5& a, const tExSetupV5& b) {
    return std::equal(a.Bytes().begin(), a.Bytes().end(), b.Bytes().begin());
}

class RhythmPage : public ::testing::Test {
  protected:
    QApplication& app_ = App();  // before the page
    TRytmeOps page{nullptr};
};

TEST_F(RhythmPage, LoadThenSaveKeepsEveryByte) {
    tExSetupV5 s = DefaultSetup();
    // Values the page shows otherwise: a bar count beyond its limit, an odd tempo, swing
    // sixteenths, a signature flag of 2, a choice that does not fit a 3/8 bar.
    tRhythmExSetup& r = s.RhythmEx(5);
    r.SetBars(40);
    r.SetSpeed(91);
    r.SetSwing(2);
    r.SetNoteEntry(5, true);
    r.Bytes()[4] = 2;  // 3/8
    s.RhythmEx(4).SetBars(9);
    const tExSetupV5 before = s;
    for (int exercise : {4, 6, 5}) {
        page.LoadPage(s, exercise);
        page.SavePage(s);
        EXPECT_TRUE(SameBytes(s, before)) << "exercise " << exercise;
    }
    EXPECT_EQ(page.BarsBox()->maximum(), 12);
    EXPECT_EQ(page.BarsBox()->value(), 12);

    // A tone exercise has no rhythm page: nothing is shown or written.
    page.LoadPage(s, 1);
    EXPECT_FALSE(page.isEnabled());
    page.SavePage(s);
    EXPECT_TRUE(SameBytes(s, before));
}

TEST_F(RhythmPage, ControlsShownPerExerciseType) {
    const tExSetupV5& s = DefaultSetup();
    page.show();
    struct Case {
        int exercise, maxBars;
        bool ties, corrections;
    };
    for (const Case& c : {Case{4, 6, true, false}, Case{5, 12, true, false},
                          Case{6, 12, false, true}, Case{11, 6, true, false}}) {
        page.LoadPage(s, c.exercise);
        EXPECT_EQ(page.BarsBox()->maximum(), c.maxBars) << c.exercise;
        EXPECT_EQ(page.TiesBox()->isVisible(), c.ties) << c.exercise;
        EXPECT_EQ(page.CorrectionsBox()->isVisible(), c.corrections) << c.exercise;
    }
    // Signatures and entries that only files carry have no buttons.
    for (int n : {9, 10, 11, 12, 14})
        EXPECT_EQ(page.TimeSignatureButton(n), nullptr) << n;
    for (int n : {6, 15, 19, 21, 22})
        EXPECT_EQ(page.NoteEntryButton(n), nullptr) << n;
    EXPECT_NE(page.NoteEntryButton(23), nullptr);
}

TEST_F(RhythmPage, ClicksFollowTheRulesAndSaveOnlyWhatChanged) {
    tExSetupV5 s = DefaultSetup();  // 4/4, half and quarter
    page.LoadPage(s, 5);
    page.NoteEntryButton(2)->click();
    page.NoteEntryButton(3)->click();  // the last one: the eighth comes in
    EXPECT_TRUE(page.NoteEntryButton(4)->isChecked());
    page.NoteEntryButton(4)->click();  // clearing the eighth gives the quarter
    EXPECT_TRUE(page.NoteEntryButton(3)->isChecked());
    EXPECT_FALSE(page.NoteEntryButton(4)->isChecked());

    page.TimeSignatureButton(5)->click();  // 3/8: nothing longer than 12 32nds
    EXPECT_FALSE(page.NoteEntryButton(2)->isEnabled());
    EXPECT_FALSE(page.NoteEntryButton(23)->isEnabled());
    EXPECT_TRUE(page.NoteEntryButton(4)->isChecked());  // quarters need eighths in 3/8

    page.SwingBox()->click();  // swing eighths: 3/8 goes, the other metres are locked
    EXPECT_FALSE(page.TimeSignatureButton(5)->isChecked());
    EXPECT_FALSE(page.TimeSignatureButton(5)->isEnabled());
    EXPECT_TRUE(page.TimeSignatureButton(3)->isEnabled());
    EXPECT_TRUE(page.NoteEntryButton(2)->isEnabled());

    page.BarsBox()->setValue(3);
    page.RestsBox()->click();
    const tExSetupV5 before = s;
    page.SavePage(s);
    const tRhythmExSetup& r = s.RhythmEx(5);
    EXPECT_EQ(r.Bars(), 3);
    EXPECT_TRUE(r.Rests());
    EXPECT_EQ(r.Swing(), 1);
    EXPECT_TRUE(r.TimeSignature(4));
    EXPECT_FALSE(r.TimeSignature(5));
    EXPECT_FALSE(r.NoteEntry(2));
    EXPECT_TRUE(r.NoteEntry(3));
    EXPECT_TRUE(r.NoteEntry(4));
    EXPECT_EQ(r.Speed(), 90);
    // The other exercises' records are untouched.
    for (int ex : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}) {
        std::span<const uint8_t> a = s.ExercisePart(ex), b = before.ExercisePart(ex);
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << ex;
    }
}

TEST_F(RhythmPage, TheGeneratorMakesItsRhythmsFromWhatThePageStored) {
    tExSetupV5 s = DefaultSetup();
    page.LoadPage(s, 5);
    page.TimeSignatureButton(3)->click();  // 3/4 beside 4/4
    page.TimeSignatureButton(4)->click();  // 3/4 alone
    page.NoteEntryButton(2)->click();      // the half goes
    page.NoteEntryButton(4)->click();      // eighths beside quarters
    page.BarsBox()->setValue(2);
    page.SavePage(s);

    SeededRandom random(7);
    tBasicRhythm rhythm(random);
    rhythm.PrepareRhythm(s.RhythmEx(5));
    std::set<int> values;
    for (int q = 0; q < 20; ++q) {
        rhythm.GenerateRhythm();
        ASSERT_GT(rhythm.NoteCount(0), 0);
        int ticks = 0;
        for (int i = 0; i < rhythm.NoteCount(0); ++i) {
            values.insert(rhythm.Note(i).NoteValue);
            ticks += rhythm.Note(i).Duration;
        }
        EXPECT_EQ(ticks, 2 * 3 * 672);  // two bars of 3/4
    }
    EXPECT_EQ(values, (std::set<int>{kQuarterNote, kEighthNote}));
}

// A setup the page saved, as a file: the tool shows its rhythm options and generates from them.
TEST_F(RhythmPage, ASavedSetupCanBeCheckedFromOutside) {
    tExSetupV5 s = DefaultSetup();
    page.LoadPage(s, 5);
    page.TimeSignatureButton(6)->click();  // 6/8 beside 4/4
    page.TimeSignatureButton(4)->click();  // 6/8 alone
    page.NoteEntryButton(3)->click();      // half alone cannot fill 6/8: the eighth comes
    EXPECT_TRUE(page.NoteEntryButton(4)->isChecked());
    page.NoteEntryButton(2)->click();  // eighths alone
    page.BarsBox()->setValue(3);
    page.SavePage(s);
    vltest::TempDir tmp{"vl_rhythm_page"};
    const std::string file = (tmp.path() / "page.kel").string();
    ASSERT_TRUE(WriteSetupFile(file, s, false));

    vltest::ToolRun r = vltest::RunToolArgs({"setup", "show", file, "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    const QJsonObject options = QJsonDocument::fromJson(QByteArray::fromStdString(r.out))
                                    .object()["exercises"]
                                    .toObject()["5"]
                                    .toObject()["rhythmOptions"]
                                    .toObject();
    EXPECT_EQ(options["timeSignatures"].toArray(),
              (QJsonArray{QJsonObject{{"number", 6}, {"name", "6/8"}}}));
    EXPECT_EQ(options["noteEntries"].toArray(),
              (QJsonArray{QJsonObject{{"number", 4}, {"name", "eighth"}}}));
    EXPECT_EQ(options["bars"].toInt(), 3);

    r = vltest::RunToolArgs({"rhythm", "generate", "--setup", file, "--seed", "3", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    const QJsonObject rhythm = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    EXPECT_EQ(rhythm["signature"].toString(), "6/8");
    EXPECT_EQ(rhythm["bars"].toInt(), 3);
    const QJsonArray notes = rhythm["notes"].toArray();
    EXPECT_EQ(notes.size(), 18);
    for (const QJsonValue& n : notes)
        EXPECT_EQ(n.toObject()["value"].toInt(), kEighthNote);
}

QString ScreenshotDir() {
    QString dir = QStringLiteral(VL_BIN_DIR "/../screenshots");
    QDir().mkpath(dir);
    return dir;
}

TEST_F(RhythmPage, Screenshots) {
    tExSetupV5 s = DefaultSetup();
    tRhythmExSetup& r = s.RhythmEx(5);
    r.SetTimeSignature(3, true);
    r.SetNoteEntry(4, true);
    r.SetNoteEntry(13, true);
    r.SetNoteEntry(9, true);
    r.SetNoteEntry(16, true);
    r.SetBars(4);
    page.LoadPage(s, 5);
    page.resize(page.sizeHint());
    page.show();
    const QImage one = page.grab().toImage();
    EXPECT_EQ(one.size(), page.size());
    QImage two(page.size() * 2, QImage::Format_ARGB32_Premultiplied);
    two.setDevicePixelRatio(2.0);
    two.fill(Qt::white);
    page.render(&two);
    // The chosen note-value buttons are drawn: some dark pixels inside the dotted quarter's
    // button at both scales.
    for (const QImage* image : {&one, static_cast<const QImage*>(&two)}) {
        const QRect b = page.NoteEntryButton(13)->geometry();
        const qreal dpr = image->devicePixelRatio();
        int dark = 0;
        for (int y = int(b.top() * dpr); y < int(b.bottom() * dpr); ++y)
            for (int x = int(b.left() * dpr); x < int(b.right() * dpr); ++x)
                dark += qGray(image->pixel(x, y)) < 80;
        EXPECT_GT(dark, int(20 * dpr * dpr));
    }
    one.save(ScreenshotDir() + "/setup-rhythm.png");
    two.save(ScreenshotDir() + "/setup-rhythm@2x.png");
}

}  // namespace
}  // namespace vl
