// Chord and interval identification: the question bag, roots and keys, position filters,
// spelling, and what a question queues on the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "music/names.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

using namespace vl;

class TonesQuestion : public vltest::KernelFixture {
  protected:
    // An exercise record with advanced roots: the given keys, order, position and limits.
    static void Roots(tToneExSetup& t, std::vector<int> fifths, RootOrder order,
                      RootPosition position, int lower, int upper) {
        t.SetRootByte(0x10);
        tRootsSetup& r = t.Roots();
        r.ClearKeyFlags();
        for (int f : fifths)
            r.SetKeyFlag(f, true);
        r.SetOrder(order);
        r.SetChoosesRootTones(false);
        r.SetPosition(position);
        r.SetLimits(upper, lower);
    }
    static void OnlyItems(tToneExSetup& t, std::vector<int> items) {
        for (int i = 1; i <= tToneExSetup::kItemCount; ++i)
            t.SetItem(i, false);
        for (int i : items)
            t.SetItem(i, true);
    }
    static bool InMajorScale(int pc) {
        return std::set<int>{0, 2, 4, 5, 7, 9, 11}.count(Mod(pc, 12)) != 0;
    }
};

TEST_F(TonesQuestion, DefaultChordQuestionsAreScaleTriadsAndMinorChordsAskedInMinorKeys) {
    Select(1);
    std::set<int> keys;
    for (int q = 0; q < 300; ++q) {
        Ask();
        tExTonesID& t = Tones();
        ASSERT_TRUE(t.Item == 1 || t.Item == 2);
        ASSERT_EQ(t.ToneCount(), 3);
        EXPECT_EQ(t.KeyMode(), t.Item == 2 ? kMinor : kMajor);
        const int majorTonic = KeyTonicPc(kMajor, t.KeyFifths());
        for (const tToneRec& tone : t.QuestionTones)
            EXPECT_TRUE(InMajorScale(tone.pitch - majorTonic))
                << "tone " << int(tone.pitch) << " in key " << t.KeyFifths();
        EXPECT_GE(t.Root, 55);
        EXPECT_LE(t.Root, 66);
        const int third = t.QuestionTones[1].pitch - t.QuestionTones[0].pitch;
        EXPECT_EQ(third, t.Item == 1 ? 4 : 3);
        keys.insert(t.KeyFifths());
        W().ClickAnswerButton(1);
    }
    EXPECT_EQ(keys.size(), 12u);  // all twelve keys of the built-in roots
}

TEST_F(TonesQuestion, BagAsksNoItemThriceAndRefillsAfterTheThirdQuestion) {
    Select(1);
    UseSetup([](tExSetupV5& s) { OnlyItems(s.ToneEx(1), {1, 2, 4}); });
    tExTonesID& t = Tones();
    ASSERT_EQ(t.QuestionBag.size(), 6u);
    std::map<int, int> asked;
    for (int q = 0; q < 3; ++q) {
        Ask();
        ++asked[t.Item];
        W().ClickAnswerButton(1);
    }
    for (auto [item, n] : asked)
        EXPECT_LT(n, 3) << "item " << item;
    EXPECT_EQ(t.QuestionBag.size(), 6u);

    // A tutor lesson of 10 questions fills the bag for the whole lesson and never refills it.
    K().SetExerciseOption(1, 10);
    EXPECT_EQ(t.QuestionBag.size(), 12u);
    std::map<int, int> drawn;
    for (int i = 0; i < 12; ++i)
        ++drawn[t.DrawFromBag()];
    EXPECT_TRUE(t.QuestionBag.empty());
    for (auto [item, n] : drawn)
        EXPECT_EQ(n, 4);
}

TEST_F(TonesQuestion, RootMovesThroughTheKeysInOrder) {
    struct Case {
        RootOrder order;
        std::vector<int> keys;
    };
    for (const Case& c :
         {Case{RootOrder::Next, {0, 1, -1, 0}}, Case{RootOrder::Previous, {1, 0, -1, 1}}}) {
        Select(1);
        UseSetup([&](tExSetupV5& s) {
            OnlyItems(s.ToneEx(1), {1});
            Roots(s.ToneEx(1), {-1, 0, 1}, c.order, RootPosition::AnyTone, 55, 66);
        });
        std::vector<int> keys;
        for (int q = 0; q < 4; ++q) {
            Ask();
            keys.push_back(Tones().KeyFifths());
        }
        EXPECT_EQ(keys, c.keys);
        K().SelectExercise(0);
    }
}

TEST_F(TonesQuestion, OneItemWithTwoCandidateRootsNeverRepeatsTheRoot) {
    Select(1);
    UseSetup([](tExSetupV5& s) {
        OnlyItems(s.ToneEx(1), {1});
        Roots(s.ToneEx(1), {0}, RootOrder::Random, RootPosition::AnyTone, 60, 61);
    });
    int previous = -1;
    for (int q = 0; q < 20; ++q) {
        Ask();
        EXPECT_NE(Tones().Root, previous);
        previous = Tones().Root;
    }
}

TEST_F(TonesQuestion, PositionFiltersChooseTheRootsOfTheKey) {
    // Fifths (interval 8) played at once in C major, roots 48..71.
    struct Case {
        RootPosition position;
        std::set<int> pcs;
    };
    const Case cases[] = {
        {RootPosition::AnyTone, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {RootPosition::ScaleTone, {0, 2, 4, 5, 7, 9, 11}},
        {RootPosition::Step145, {0, 5, 7}},
        {RootPosition::DiatonicInterval, {0, 2, 4, 5, 7, 9}},  // B-F# leaves the scale
        {RootPosition::RootOfKey, {0}},
    };
    for (const Case& c : cases) {
        Select(2);
        UseSetup([&](tExSetupV5& s) {
            OnlyItems(s.ToneEx(2), {8});
            s.ToneEx(2).SetPlayStyles(true, false, false);
            Roots(s.ToneEx(2), {0}, RootOrder::Random, c.position, 48, 71);
        });
        std::set<int> pcs;
        for (int q = 0; q < 120; ++q) {
            Ask();
            pcs.insert(Tones().Root % 12);
        }
        EXPECT_EQ(pcs, c.pcs) << "position " << int(c.position);
        K().SelectExercise(0);
    }
}

TEST_F(TonesQuestion, NoRootUnderTheLimitsShowsTheMessageAndKeepsTheExerciseUsable) {
    Select(2);
    UseSetup([](tExSetupV5& s) {
        OnlyItems(s.ToneEx(2), {8});
        s.ToneEx(2).SetPlayStyles(true, false, false);
        // A fifth on the root of C major, but the only root allowed is D.
        Roots(s.ToneEx(2), {0}, RootOrder::Random, RootPosition::RootOfKey, 62, 62);
    });
    Ask();
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, kNoRootText);
    EXPECT_EQ(Tones().Item, 0);  // nothing asked
    EXPECT_TRUE(W().ActionEnabled(ActionId::Action_ExCtrl_NewQuestion));

    // With a usable range the next question is asked as usual.
    UseSetup([](tExSetupV5& s) {
        OnlyItems(s.ToneEx(2), {8});
        s.ToneEx(2).SetPlayStyles(true, false, false);
        Roots(s.ToneEx(2), {0}, RootOrder::Random, RootPosition::RootOfKey, 55, 66);
    });
    Ask();
    EXPECT_EQ(Tones().Item, 8);
    EXPECT_EQ(Tones().Root % 12, 0);
}

TEST_F(TonesQuestion, TonesAreSpelledInTheKey) {
    struct Case {
        int fifths;
        std::map<int, std::string> chordsByRootPc;
    };
    const Case cases[] = {
        {-3, {{3, "Eb G Bb"}, {8, "Ab C Eb"}, {10, "Bb D F"}}},
        {4, {{4, "E G# B"}, {9, "A C# E"}, {11, "B D# F#"}}},
        // The fourth degree of Gb major is Cb, and its chord Cb Eb Gb.
        {-6, {{6, "Gb Bb Db"}, {11, "Cb Eb Gb"}, {1, "Db F Ab"}}},
    };
    for (const Case& c : cases) {
        Select(1);
        UseSetup([&](tExSetupV5& s) {
            OnlyItems(s.ToneEx(1), {1});
            Roots(s.ToneEx(1), {c.fifths}, RootOrder::Random, RootPosition::DiatonicInterval, 48,
                  71);
        });
        std::set<int> seen;
        for (int q = 0; q < 40; ++q) {
            Ask();
            const tExTonesID& t = Tones();
            std::string names;
            for (const tToneRec& tone : t.QuestionTones)
                names += (names.empty() ? "" : " ") + LetterName(tone.pitch, tone.spelling);
            ASSERT_TRUE(c.chordsByRootPc.count(t.Root % 12)) << int(t.Root);
            EXPECT_EQ(names, c.chordsByRootPc.at(t.Root % 12));
            seen.insert(t.Root % 12);
        }
        EXPECT_EQ(seen.size(), 3u);
        K().SelectExercise(0);
    }
}

// A perfect fifth on the scale tone Cb of Gb major is written with Cb (Cb Gb, or Fb Cb when Cb
// is the upper tone), and a B entered on the keyboard is named Cb as well.
TEST_F(TonesQuestion, FifthsOnCbInGbMajorAreSpelledWithCb) {
    Settings().SetOn(setting::kMidiAnswerInput, true);
    Select(2);
    // The reference tone of the question lies on the given pitch.
    auto ask = [&](int reference) {
        UseSetup([&](tExSetupV5& s) {
            OnlyItems(s.ToneEx(2), {8});  // the perfect fifth
            Roots(s.ToneEx(2), {-6}, RootOrder::Random, RootPosition::AnyTone, reference,
                  reference);
        });
        Ask();
    };
    ask(59);
    const std::vector<tToneRec>& q = Tones().QuestionTones;
    ASSERT_EQ(q.size(), 2u);
    const std::string low = LetterName(q[0].pitch, q[0].spelling);
    const std::string high = LetterName(q[1].pitch, q[1].spelling);
    EXPECT_TRUE((low == "Cb" && high == "Gb") || (low == "Fb" && high == "Cb")) << low << high;

    // On Db the key B is no question tone: it is named as the key writes it.
    ask(61);
    for (const tToneRec& t : Tones().QuestionTones)
        ASSERT_NE(Mod(t.pitch, 12), 11);
    Midi(0x90, 71, 100);
    Midi(0x80, 71, 0);
    ASSERT_EQ(Tones().AnswerTones.size(), 1u);
    EXPECT_EQ(LetterName(71, Tones().AnswerTones[0].spelling), "Cb");
}

// ---- what is played ----

class TonesPlayback : public TonesQuestion {
  protected:
    // C major on the root of C (60) only, one play style.
    void CMajorOnly(bool harmonic, bool up, bool down, uint8_t tonicByte = 0) {
        Select(1);
        UseSetup([&](tExSetupV5& s) {
            OnlyItems(s.ToneEx(1), {1});
            s.ToneEx(1).SetPlayStyles(harmonic, up, down);
            s.ToneEx(1).SetTonicByte(tonicByte);
            Roots(s.ToneEx(1), {0}, RootOrder::Random, RootPosition::RootOfKey, 60, 60);
        });
        NoteOns();  // forget what came before
    }
    // Ticks at the default tempo 120: 0.75 ms each.
    static int64_t Ms(int ticks) { return ticks * 3 / 4; }
};

TEST_F(TonesPlayback, PlayStylesQueueChordAndArpeggios) {
    CMajorOnly(true, false, false);
    Ask();
    auto on = NoteOns();
    ASSERT_EQ(on.size(), 3u);
    EXPECT_EQ(on[0].second, on[2].second);

    CMajorOnly(false, true, false);
    Ask();
    on = NoteOns();
    ASSERT_EQ(on.size(), 3u);
    EXPECT_EQ((std::vector<int>{on[0].first, on[1].first, on[2].first}),
              (std::vector<int>{60, 64, 67}));
    // Held arpeggios: each tone enters 622 ticks after the one before.
    EXPECT_EQ(on[1].second - on[0].second, Ms(622));
    EXPECT_EQ(on[2].second - on[0].second, Ms(1244));

    CMajorOnly(false, false, true);
    Ask();
    on = NoteOns();
    ASSERT_EQ(on.size(), 3u);
    EXPECT_EQ((std::vector<int>{on[0].first, on[1].first, on[2].first}),
              (std::vector<int>{67, 64, 60}));
}

TEST_F(TonesPlayback, TonicKindsPrecedeTheQuestion) {
    struct Case {
        int kind;
        std::vector<int> tonic;  // note-ons before the question
        int questionTicks;       // where the question starts
    };
    // The question C E G starts on 60, so the tonic is 60; cadence and root chord stay there.
    const Case cases[] = {
        {1, {60, 72}, 4032},
        {2, {60, 64, 67, 72, 53, 65, 69, 72, 55, 62, 65, 71, 60, 64, 67, 72}, 5376},
        {3, {60, 64, 67}, 2688},
    };
    for (const Case& c : cases) {
        CMajorOnly(true, false, false, static_cast<uint8_t>(c.kind << 4 | 1));
        W().ClearLog();
        Ask();
        const auto on = NoteOns();
        ASSERT_EQ(on.size(), c.tonic.size() + 3) << "kind " << c.kind;
        for (size_t i = 0; i < c.tonic.size(); ++i)
            EXPECT_EQ(on[i].first, c.tonic[i]) << "kind " << c.kind << " note " << i;
        EXPECT_EQ(on[c.tonic.size()].second - on[0].second, Ms(c.questionTicks))
            << "kind " << c.kind;
        if (c.kind == 1) {
            // Base tones: the tonic, then its octave shown as the tone under the pointer.
            const auto& log = W().Log();
            EXPECT_NE(std::find(log.begin(), log.end(), "SetHoverTone 72 0"), log.end());
            EXPECT_EQ(W().HoverTone().pitch, 0);  // released again by the mark after it
            EXPECT_FALSE(Tones().TonicPlaying);
        }
        K().SelectExercise(0);
    }
}

TEST_F(TonesPlayback, UnisonAtOnceSoundsOneToneAndNeedsTheKeyTwice) {
    Select(2, 0x01);
    UseSetup([](tExSetupV5& s) {
        OnlyItems(s.ToneEx(2), {1});
        s.ToneEx(2).SetPlayStyles(true, false, false);
        Roots(s.ToneEx(2), {0}, RootOrder::Random, RootPosition::RootOfKey, 60, 60);
    });
    Settings().SetOn(setting::kShowFirstTone, false);
    W().Trigger(ActionId::Action_AnswerInput_MidiIn);
    K().ApplyExerciseOptions();
    NoteOns();
    Ask();
    EXPECT_EQ(NoteOns().size(), 1u);
    Midi(0x90, 60, 90);
    Midi(0x90, 60, 90);
    EXPECT_EQ(Pitches(Tones().AnswerTones), (std::vector<int>{60, 60}));
    W().Trigger(ActionId::Action_ExCtrl_Button4);
    EXPECT_TRUE(Tones().LastCorrect);
}

}  // namespace
