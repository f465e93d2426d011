// drill: runs questions of an exercise through the real kernel and exercise with the headless
// window, answering each once it is answerable, and prints one JSON line per question and a
// summary. --render plays the run into a WAV file; --data stores it as a result of the user.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/random.h"
#include "core/kernel/headless_kernel.h"
#include "devices/wav_render.h"
#include "exercises/intervalcomp/interval_comparison.h"
#include "exercises/tones/tones_exercise.h"
#include "music/names.h"
#include "store/login.h"
#include "store/user_store.h"
#include "tool/command.h"
#include "tool/tool_json.h"

namespace {

using vltool::Args;
using vltool::JsonString;

// Passes everything on to another port and keeps the note-ons it sees.
class TapPort : public vl::MidiOutPort {
  public:
    explicit TapPort(vl::MidiOutPort& to) : to_(to) {}
    bool SendNow(uint32_t m) override { return to_.SendNow(m); }
    void SendAt(uint32_t m, int64_t dueNs) override {
        // The mask drops the channel, so 0x93 counts as 0x90, a note-on. A note-on with velocity 0
        // means note-off in MIDI and is left out.
        if ((m & 0xF0) == 0x90 && vl::MidiData2(m) > 0) noteOns.push_back(vl::MidiData1(m));
        to_.SendAt(m, dueNs);
    }
    void CancelPending() override { to_.CancelPending(); }
    // Pitches in the order SendAt received them. The list grows until Drill::Question clears it.
    std::vector<int> noteOns;

  private:
    // Not owned: the target must outlive the tap, so RunDrill declares both possible targets
    // before it.
    vl::MidiOutPort& to_;
};

// A port that only counts (the drill without a WAV).
class NullPort : public vl::MidiOutPort {
  public:
    bool SendNow(uint32_t) override { return true; }
    void SendAt(uint32_t, int64_t) override {}
    void CancelPending() override {}
};

// The separator goes before each element but the first: {60, 64} gives [60, 64] and an empty
// vector gives [].
std::string IntList(const std::vector<int>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i)
        s += (i ? ", " : "") + std::to_string(v[i]);
    return s + "]";
}

std::string StringList(const std::vector<std::string>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i)
        s += (i ? ", " : "") + JsonString(v[i]);
    return s + "]";
}

struct DrillOptions {
    int exercise = 1;
    int questions = 10;
    std::string answer = "right";
    std::string input = "buttons";
};

// Asks and answers one question per call of Question. Tones or Comparison gives the answer and
// returns the middle fields of the JSON line, without braces; Question adds the number and the
// result around them.
class Drill {
  public:
    // The same seed repeats the same random choices. The XOR starts this generator from another
    // value than the seed RunDrill hands to the kernel.
    Drill(const DrillOptions& o, vl::HeadlessKernel& h, TapPort& tap, uint64_t seed)
        : o_(o), h_(h), tap_(tap), choice_(seed ^ 0x5DEECE66Dull) {}

    // Runs one question and prints its line; false when no question could be asked.
    bool Question(int number) {
        vl::tKelKernel& k = h_.K();
        vl::TExerciseBaseClass* ex = k.Active();
        // Cleared before the question is triggered, so that the tones reported are this question's
        // and not those of an earlier one.
        tap_.noteOns.clear();
        const int before = ex->QuestionCount;
        if (!h_.window.Trigger(vl::ActionId::Action_ExCtrl_NewQuestion))
            throw std::runtime_error("the exercise offers no new question (is anything selected?)");
        // The question is played out before the answer, so its note-ons are already in the tap
        // when Tones or Comparison copies them.
        h_.PlayToEnd();
        // The generator is drawn from here only for "random"; 0 of the two values 0 and 1 means a
        // right answer.
        const bool right =
            o_.answer == "right" || (o_.answer == "random" && choice_.Random(2) == 0);
        std::string line = o_.exercise == 3 ? Comparison(right) : Tones(right);
        // The exercise itself must have counted the answer: with 4 questions before, anything but
        // 5 now ends the run. This also catches an answer that was given but not accepted.
        if (ex->QuestionCount != before + 1)
            throw std::runtime_error("question " + std::to_string(number) + " was not answered");
        std::printf("{\"n\": %d, %s, \"correct\": %s, \"score\": %d, \"questions\": %d}\n", number,
                    line.c_str(), ex->LastCorrect ? "true" : "false", ex->Score, ex->QuestionCount);
        return true;
    }

  private:
    std::string Tones(bool right) {
        auto* ex = dynamic_cast<vl::tExTonesID*>(h_.K().Active());
        // Copied before answering, as are the spelled tones and the item, so that nothing the
        // answer sets off can change what is reported as the question.
        const std::vector<int> played = tap_.noteOns;
        std::vector<std::string> spelled;
        std::vector<int> tones;
        for (const vl::tToneRec& t : ex->QuestionTones) {
            spelled.push_back(vl::SpelledNameWithOctave(t.Def()));
            tones.push_back(t.pitch);
        }
        const int item = ex->Item;
        if (o_.input == "buttons") {
            int answer = item;
            // Draws until the item differs from the asked one. With a single item that loop could
            // not end, hence the check of the count.
            if (!right && ex->ItemCount() > 1) {
                do {
                    answer = ex->Items[static_cast<size_t>(choice_.Random(ex->ItemCount()))];
                } while (answer == item);
            } else if (!right) {
                answer = 0;  // one item only: a wrong answer needs tones
            }
            // Item numbers index ItemRecs directly; 0 serves here as the mark for an answer
            // without a button.
            if (answer != 0)
                h_.window.ClickAnswerButton(ex->ItemRecs[static_cast<size_t>(answer)].Button);
            else
                PointTones(tones);
        } else {
            EnterTones(tones, !right);
        }
        // The answer has been given by now, so LastAnswerItem belongs to this question.
        std::string s = "\"item\": " + std::to_string(item) +
                        ", \"item_name\": " + JsonString(ex->ItemRecs[item].Name) +
                        ", \"root\": " + std::to_string(ex->Root) +
                        ", \"key\": " + std::to_string(ex->KeyFifths()) +
                        ", \"mode\": " + std::to_string(ex->KeyMode()) +
                        ", \"style\": " + std::to_string(ex->PlayStyle) +
                        ", \"tones\": " + IntList(played) +
                        ", \"spelled\": " + StringList(spelled) +
                        ", \"answer_item\": " + std::to_string(ex->LastAnswerItem);
        return s;
    }

    // Plays the tones on the MIDI keyboard as one chord (wrong: the top tone a semitone up),
    // then asks for the evaluation.
    void EnterTones(std::vector<int> tones, bool wrong) {
        // back() needs at least one tone. Without any, no answer is entered here and the count
        // check in Question decides.
        if (tones.empty()) return;
        // A last tone of 67 becomes 68, while 108, the top key of a piano, goes down to 107. The
        // vector is a copy, so the caller's tones stay as they were.
        if (wrong) tones.back() = tones.back() < 108 ? tones.back() + 1 : tones.back() - 1;
        // Every note-on is sent before the first note-off, so the tones sound together as a chord.
        for (int t : tones)
            h_.SendMidi(vl::PackMidi(0x90, t, 100));
        for (int t : tones)
            h_.SendMidi(vl::PackMidi(0x80, t, 0));
        // The tones alone may already have completed the answer; the evaluation is asked for only
        // if they have not.
        if (!h_.K().Active()->Answered) h_.window.Trigger(vl::ActionId::Action_ExCtrl_Button4);
    }

    // A wrong answer on the piano: the question's tones with the top one a semitone up.
    void PointTones(std::vector<int> tones) {
        if (tones.empty()) return;
        tones.back() = tones.back() < 108 ? tones.back() + 1 : tones.back() - 1;
        for (int t : tones) {
            const vl::tToneDef tone{static_cast<int8_t>(t), 0, 0, 0};
            h_.window.Pointer(vl::DisplayId::Piano, 0, tone);
            h_.window.Pointer(vl::DisplayId::Piano, 2, tone);
        }
        if (!h_.K().Active()->Answered) h_.window.Trigger(vl::ActionId::Action_ExCtrl_Button4);
    }

    std::string Comparison(bool right) {
        auto* ex = dynamic_cast<vl::TIntervalSam*>(h_.K().Active());
        const std::vector<int> played = tap_.noteOns;
        std::vector<std::string> spelled;
        // The tones of A come first, then those of B, in one flat list.
        for (const auto* v : {&ex->TonesA, &ex->TonesB})
            for (const vl::tToneRec& t : *v)
                spelled.push_back(vl::SpelledNameWithOctave(t.Def()));
        // Spans of 4 for A and 7 for B give 2, that is B; equal spans also give 2.
        const int larger =
            vl::TIntervalSam::Span(ex->TonesB) < vl::TIntervalSam::Span(ex->TonesA) ? 1 : 2;
        // 3 - larger swaps 1 and 2, which makes the wrong choice.
        const int click = right ? larger : 3 - larger;
        // The button index counts from 0, while larger and click count from 1.
        h_.window.ClickButtonAB(click - 1);
        // ItemA and ItemB count from 1, so item 1 is Items[0].
        const vl::TSessionData& a = ex->Items[ex->ItemA - 1u];
        const vl::TSessionData& b = ex->Items[ex->ItemB - 1u];
        const vl::TSessionData& big = larger == 1 ? a : b;
        // The fields follow those of Tones, with key and mode fixed at 0. The item is the larger
        // interval as worked out here, whereas "larger" at the end is the exercise's own verdict.
        // TonesA must not be empty, since its first tone gives the root.
        return "\"item\": " + std::to_string(big.Entry) +
               ", \"item_name\": " + JsonString(big.Name) +
               ", \"root\": " + std::to_string(ex->TonesA.front().pitch) +
               ", \"key\": 0, \"mode\": 0, \"style\": " + std::to_string(ex->PlayStyle) +
               ", \"tones\": " + IntList(played) + ", \"spelled\": " + StringList(spelled) +
               ", \"answer_item\": " + JsonString(ex->LastChoice == 1 ? "A" : "B") +
               ", \"a\": " + std::to_string(a.Entry) + ", \"b\": " + std::to_string(b.Entry) +
               ", \"larger\": " + JsonString(ex->Larger == 1 ? "A" : "B");
    }

    DrillOptions o_;
    vl::HeadlessKernel& h_;
    TapPort& tap_;
    vl::SeededRandom choice_;
};

// Checks the options, builds output, store and kernel, runs the questions and prints the summary.
// The objects the kernel is given pointers to are declared before it, so they are destroyed after
// it. An exception from a question ends the run before anything is stored or a WAV is written.
int RunDrill(const Args& a) {
    a.expectAtMost(0);
    DrillOptions o;
    o.exercise = static_cast<int>(a.getInt("--exercise", 1, 1, 3));
    o.questions = static_cast<int>(a.getInt("--questions", 10, 1, 1'000'000));
    o.answer = a.get("--answer", "right");
    o.input = a.get("--input", "buttons");
    if (o.answer != "right" && o.answer != "wrong" && o.answer != "random")
        throw vltool::UsageError("--answer is right, wrong or random");
    if (o.input != "buttons" && o.input != "midi")
        throw vltool::UsageError("--input is buttons or midi");
    if (o.exercise == 3 && o.input == "midi")
        throw vltool::UsageError("interval comparison is answered with the buttons A and B only");
    const uint64_t seed = static_cast<uint64_t>(a.getInt("--seed", 1, 0, INT64_MAX));

    // The output: a WAV render, or a port that keeps nothing.
    std::unique_ptr<vl::WavRender> render;
    NullPort null;
    vl::MidiOutPort* target = &null;
    const auto renderPath = a.get("--render");
    if (renderPath) {
        render = std::make_unique<vl::WavRender>();
        if (const std::optional<std::string> error = render->Open())
            throw std::runtime_error("cannot render: " + *error);
        target = &render->Port();
    }
    TapPort tap(*target);

    // The store of the run, with the user of this login.
    std::unique_ptr<vl::UserStore> store;
    if (auto dir = a.get("--data")) {
        store = std::make_unique<vl::UserStore>(std::filesystem::path(*dir) / "Data");
        if (!store->ChooseStartupUser(vl::CurrentLogin()))
            throw std::runtime_error("no user can be chosen in " + *dir);
    }

    vl::HeadlessKernel::Options ho;
    ho.seed = seed;
    ho.port = &tap;
    ho.store = store.get();
    // When rendering, the kernel takes its time from the renderer's clock and the renderer runs
    // the player, so both follow the same time.
    if (render) {
        ho.clock = &render->Clock();
        ho.playerOptions = vl::WavRender::PlayerOptions();
        vl::WavRender* r = render.get();
        ho.runPlayer = [r](vl::MidiBufferPlayer& p) { r->Run(p, 500'000'000); };
    }
    vl::HeadlessKernel h(ho);
    h.window.SetLogging(false);
    // Stored runs carry today's date.
    if (!render) h.Clock().SetNow(vl::SystemClock().Now());
    vl::tKelKernel& k = h.K();
    if (auto setup = a.get("--setup")) {
        if (!k.LoadExerciseSetup(*setup, false))
            throw std::runtime_error("cannot read the setup " + *setup);
    }
    k.SelectExercise(o.exercise);
    // Drill uses Active() without testing it, so a missing exercise has to be stopped here.
    if (!k.Active())
        throw std::runtime_error("exercise " + std::to_string(o.exercise) + " is missing");
    // Answers come from the chosen input.
    if (o.input == "midi") {
        if (!h.window.ActionEnabled(vl::ActionId::Action_AnswerInput_MidiIn))
            throw std::runtime_error("the setup does not allow MIDI input for this exercise");
        // Triggered only if MIDI input is not chosen yet, as a setup may already have selected it.
        if (!h.window.ActionChecked(vl::ActionId::Action_AnswerInput_MidiIn))
            h.window.Trigger(vl::ActionId::Action_AnswerInput_MidiIn);
    } else if (o.exercise != 3 &&
               !h.window.ActionChecked(vl::ActionId::Action_AnswerInput_Buttons)) {
        h.window.Trigger(vl::ActionId::Action_AnswerInput_Buttons);
    }

    Drill drill(o, h, tap, seed);
    for (int n = 1; n <= o.questions; ++n)
        drill.Question(n);

    vl::TExerciseBaseClass* ex = k.Active();
    const int percent = ex->ProgressValue();
    // The exercise is passed as a bit: exercise 3 gives 1 << 2 = 4. Without a store nothing is
    // attempted and stored stays false.
    const bool stored = store && k.StoreResults(1u << (o.exercise - 1), false, false);
    if (render) {
        render->WriteWav(*renderPath);
    }
    std::string extra;
    // Frames divided by frames per second: 441000 frames at 44100 Hz are 10 seconds. The cast
    // keeps the fraction.
    if (render)
        extra = ", \"wav_seconds\": " +
                vltool::JsonNumber(static_cast<double>(render->Frames()) / render->SampleRate());
    // Here "correct" is the exercise's Score and "score" is its progress value, whereas the
    // question lines print Score itself as "score".
    std::printf(
        "{\"summary\": {\"exercise\": %d, \"questions\": %d, \"correct\": %d, \"score\": %d, "
        "\"stored\": %s%s}}\n",
        o.exercise, ex->QuestionCount, ex->Score, percent, stored ? "true" : "false",
        extra.c_str());
    // Only a run that was given --data can fail this way. The summary has already been printed
    // with stored false, and the exit code 2 tells scripts about it.
    if (store && !stored) {
        std::fprintf(stderr, "virandole-tool: the run could not be stored\n");
        return 2;
    }
    return 0;
}

vltool::ToolCommand drillCommand(
    "drill",
    "--exercise 1|2|3 [--setup FILE.kel] [--questions N] [--seed S] [--answer right|wrong|random] "
    "[--input buttons|midi] [--data DIR] [--render OUT.wav]",
    {}, RunDrill);

}  // namespace
