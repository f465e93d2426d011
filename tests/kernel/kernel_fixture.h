// A headless kernel with the English texts, a recording message sink and helpers that drive the
// question cycle the way a user does: through the window's actions and buttons.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "base/messages.h"
#include "base/texts.h"
#include "core/kernel/headless_kernel.h"
#include "core/language/language_loader.h"
#include "exercises/intervalcomp/interval_comparison.h"
#include "exercises/rhythm/rhythm_reading.h"
#include "exercises/tones/tones_exercise.h"

namespace vltest {

class KernelFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        vl::LoadLanguageFile(std::string(VL_SOURCE_DIR) + "/Language/English.lan", vl::kMainTexts);
    }
    void SetUp() override {
        vl::SetMessageSink(&messages);
        Make({});
    }
    void TearDown() override {
        h.reset();
        vl::SetMessageSink(nullptr);
    }
    void Make(vl::HeadlessKernel::Options options) {
        h.reset();
        h = std::make_unique<vl::HeadlessKernel>(std::move(options));
    }

    vl::tKelKernel& K() { return h->K(); }
    vl::HeadlessWindow& W() { return h->window; }
    vl::SettingsRecord& Settings() { return h->settings.record; }
    vl::tExTonesID& Tones() { return dynamic_cast<vl::tExTonesID&>(*K().Active()); }
    vl::TIntervalSam& Comparison() { return dynamic_cast<vl::TIntervalSam&>(*K().Active()); }

    // Puts a changed copy of the default setup in place, as loading a setup file does.
    void UseSetup(const std::function<void(vl::tExSetupV5&)>& change) {
        vl::tExSetupV5 s = vl::DefaultSetup();
        change(s);
        K().SetCurrentSetup(s);
        for (int n = 1; n <= vl::kExerciseCount; ++n)
            if (vl::TExerciseBaseClass* e = K().Exercise(n)) e->Reset(true);
        K().SetExerciseOption(0xFFF, 0);
        if (K().ActiveExercise() > 0) K().ApplyExerciseOptions();
    }
    // Selects an exercise with only the given answer inputs and no automatic new question.
    void Select(int n, int screenInputs = 0x01, bool autoNew = false) {
        Settings().Set(vl::setting::kAnswerInput[static_cast<size_t>(n) - 1],
                       static_cast<uint8_t>(screenInputs));
        Settings().SetOn(vl::setting::kAutoNewQuestion, autoNew);
        K().SelectExercise(n);
    }
    // New question, played to its end.
    void Ask() {
        ASSERT_TRUE(W().Trigger(vl::ActionId::Action_ExCtrl_NewQuestion));
        h->PlayToEnd();
    }
    void Midi(int status, int key, int velocity) {
        h->SendMidi(vl::PackMidi(status, key, velocity));
    }
    void Chord(const std::vector<int>& keys) {
        for (int k : keys)
            Midi(0x90, k, 100);
        for (int k : keys)
            Midi(0x80, k, 0);
    }
    std::vector<int> Pitches(const std::vector<vl::tToneRec>& tones) {
        std::vector<int> p;
        for (const auto& t : tones)
            p.push_back(t.pitch);
        return p;
    }
    // Note-ons the output received since the last call: (key, due moment in ms).
    std::vector<std::pair<int, int64_t>> NoteOns() {
        std::vector<std::pair<int, int64_t>> out;
        for (const auto& s : h->port.Take())
            if ((s.message & 0xF0) == 0x90 && vl::MidiData2(s.message) > 0 && s.dueNs >= 0)
                out.emplace_back(vl::MidiData1(s.message), s.dueNs / 1'000'000);
        return out;
    }

    vl::RecordingMessageSink messages;
    std::unique_ptr<vl::HeadlessKernel> h;
};

}  // namespace vltest
