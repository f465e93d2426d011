// Rhythm commands: generate a rhythm from a setup, score a file of taps against it, measure the
// latency of taps against clicks, and (with the player) render it to a WAV file.
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/random.h"
#include "base/texts.h"
#include "rhythm/clap_rhythm.h"
#include "rhythm/tap_calibration.h"
#include "setup/setup_file.h"
#include "tool/command.h"
#include "tool/rhythm_render.h"
#include "tool/tool_json.h"

namespace {

using vltool::Args;

// The rhythm of a command: the setup's rhythm options (a file, or the built-in setup), a seed.
struct RhythmSource {
    // Defaults used when an option is absent: the built-in setup, no seed, and exercise 5, whose
    // rhythm options Options then picks from the setup.
    vl::tExSetupV5 setup = vl::DefaultSetup();
    std::optional<vl::SeededRandom> seeded;
    int exercise = 5;

    // Reads --setup, --exercise and --seed. exerciseOption is true only for "rhythm generate"; the
    // other commands pass false and stay with exercise 5. Bad input throws, so a constructed
    // source can be used at once.
    explicit RhythmSource(const Args& a, bool exerciseOption) {
        if (auto file = a.get("--setup")) {
            vl::SetupFileContents c = vl::LoadSetupFile(*file);
            if (c.status != vl::SetupReadStatus::Ok)
                throw std::runtime_error(*file + ": not a readable setup file (" + c.detail + ")");
            setup = c.setup;
        }
        if (exerciseOption) {
            exercise = static_cast<int>(a.getInt("--exercise", 5, 1, 12));
            // The range 1 to 12 only limits the number; this check narrows it to the exercises
            // that are recorded as rhythms. Exercise 3, for example, passes the range and is
            // refused here.
            if (vl::RecordKindOf(exercise) != vl::ExerciseRecordKind::Rhythm)
                throw vltool::UsageError("--exercise must be a rhythm exercise: 4, 5, 6 or 11");
        }
        if (a.get("--seed"))
            seeded.emplace(static_cast<uint64_t>(a.getInt("--seed", 0, 0, INT64_MAX)));
    }
    // With a seed the reference points to the generator inside this struct, so the source must
    // outlive the tClapRhythm that is given it. The commands declare the source first for that
    // reason. Repeated calls return the same generator, which goes on from where it was and does
    // not restart at the seed.
    vl::RandomSource& Random() {
        return seeded ? static_cast<vl::RandomSource&>(*seeded) : vl::DefaultRandom();
    }
    vl::RhythmOptions Options() const {
        return vl::RhythmOptions::FromSetup(setup.RhythmEx(exercise));
    }
};

std::string SignatureName(const vl::tBasicRhythm& r) {
    return std::to_string(r.Signature().numerator) + "/" +
           std::to_string(r.Signature().denominator);
}

// Index 0 is kept for values outside 1 to 6. Value 4 gives "eighth", while 0 and 9 both give "?".
const char* ValueName(int value) {
    static const char* const kNames[] = {"?",      "whole",     "half",         "quarter",
                                         "eighth", "sixteenth", "thirty-second"};
    return kNames[value >= 1 && value <= 6 ? value : 0];
}

// The names end in a space so that they can be put directly in front of a value name, as in
// "dotted quarter"; a plain note gives an empty text and leaves no gap.
const char* ModifierName(int modifier) {
    return modifier == vl::kDottedNote ? "dotted " : modifier == vl::kTripletNote ? "triplet " : "";
}

vltool::ToolCommand rhythmGenerate(
    "rhythm generate", "[--setup FILE.kel] [--exercise 5] [--seed S] [--json]", {"--json"},
    [](const Args& a) {
        a.expectAtMost(0);
        RhythmSource source(a, true);
        // Generating needs a clock object but no passing time, so a manual clock that is left
        // alone is enough.
        vl::ManualClock clock;
        vl::tClapRhythm r(clock, source.Random());
        // The order matters: the options are set first, the notes are generated from them, and the
        // onsets are computed last, from the finished notes and the tempo. Without the last step
        // the onset fields printed below would not be set for this tempo.
        r.PrepareRhythm(source.Options());
        r.GenerateRhythm();
        r.ComputeOnsets(r.Speed());

        // Both forms are collected here and written in one go at the end, so an exception on the
        // way leaves no half-written JSON on stdout.
        std::ostringstream out;
        if (a.flag("--json")) {
            out << "{\"time_signature\":" << r.TimeSignatureNumber() << ",\"signature\":\""
                << SignatureName(r) << "\",\"bars\":" << r.Bars() << ",\"tempo\":" << r.Speed()
                << ",\"starts_with_bar_rest\":" << (r.StartsWithBarRest() ? "true" : "false")
                << ",\"notes\":[";
            for (int i = 0; i < r.NoteCount(); ++i) {
                const vl::tRhythmNote& n = r.Note(i);
                // The int{...} makes a field of a character-sized type print as a number; sent to
                // the stream directly, it would come out as a character.
                out << (i ? "," : "") << "{\"value\":" << int{n.NoteValue}
                    << ",\"modifier\":" << int{n.Modifier}
                    << ",\"rest\":" << (n.IsRest ? "true" : "false")
                    << ",\"tied\":" << (n.Tied ? "true" : "false") << ",\"duration\":" << n.Duration
                    << ",\"play_duration\":" << n.PlayDuration << ",\"bar\":" << int{n.Bar}
                    << ",\"bar_end\":" << int{n.BarEnd} << ",\"beam_group\":" << int{n.BeamGroup}
                    << ",\"weight\":" << int{n.Weight} << ",\"triplet_pos\":" << int{n.TripletPos}
                    << ",\"pulse_end\":" << (n.PulseEnd ? "true" : "false")
                    << ",\"stub_right\":" << (n.StubRight ? "true" : "false")
                    << ",\"onset_ms\":" << n.Onset << "}";
            }
            out << "]}\n";
        } else {
            out << "rhythm in " << SignatureName(r) << " (time signature "
                << r.TimeSignatureNumber() << "), " << r.Bars() << " bar"
                << (r.Bars() == 1 ? "" : "s") << ", " << r.NoteCount() << " notes, tempo "
                << r.Speed() << "\n";
            for (int i = 0; i < r.NoteCount(); ++i) {
                const vl::tRhythmNote& n = r.Note(i);
                char line[160];
                // The beam text is a temporary string whose c_str() is used as an argument. It
                // lives until the end of this whole statement, so the pointer is valid during the
                // call. The bar mark distinguishes the end of the rhythm from other bar ends, and
                // a note that ends no bar gets none. The output is cut at the size of line, not
                // written past it.
                std::snprintf(
                    line, sizeof line,
                    "%3d  bar %2d  %6d ms  %s%s%s%s  %d ticks (plays %d)  weight %d%s%s\n", i + 1,
                    n.Bar, n.Onset, n.Tied ? "tied " : "", ModifierName(n.Modifier),
                    ValueName(n.NoteValue), n.IsRest ? " rest" : "", n.Duration, n.PlayDuration,
                    n.Weight, n.BeamGroup ? (" beam " + std::to_string(n.BeamGroup)).c_str() : "",
                    n.BarEnd == vl::kRhythmEnd ? "  |end"
                    : n.BarEnd                 ? "  |"
                                               : "");
                out << line;
            }
        }
        std::fputs(out.str().c_str(), stdout);
        return 0;
    });

// Both times are milliseconds from the start reference and may be negative, for a tap before it.
// An absent release means that the line had one number only, which differs from a release at 0.
struct TapLine {
    long long time;
    std::optional<long long> release;
};

// One tap a line: milliseconds from the start reference, optionally the release; blank lines
// and lines starting with # are skipped.
std::vector<TapLine> ReadTaps(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot open " + file);
    std::vector<TapLine> taps;
    std::string line;
    // The number goes up for skipped lines as well, so the line named in a message is the one an
    // editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string first, second, more;
        if (!(words >> first) || first[0] == '#') continue;
        // Words that are not there leave their strings empty, which is how a missing release is
        // recognised. "1200 1450" gives a tap at 1200 and a release at 1450; a third word is
        // refused, so a # comment after both numbers is an error, not a comment.
        words >> second >> more;
        const std::string where = file + " line " + std::to_string(number);
        if (!more.empty()) throw std::runtime_error(where + ": more than a time and a release");
        TapLine t;
        // The limits are one hour either side of the reference: 3600000 ms is 60 minutes. They
        // also keep the later conversion to nanoseconds far inside 64 bits.
        t.time = vltool::ParseInt(first, (where + ": tap time").c_str(), -3600000, 3600000);
        if (!second.empty())
            t.release =
                vltool::ParseInt(second, (where + ": release time").c_str(), -3600000, 3600000);
        taps.push_back(t);
    }
    return taps;
}

// The index is the Mark value of a note, so the order of the names must follow those values.
// Anything outside 0 to 4 gives "?".
const char* MarkName(int mark) {
    static const char* const kNames[] = {"late", "early", "missed", "in time", "not counted"};
    return mark >= 0 && mark <= 4 ? kNames[mark] : "?";
}

// Value 2 has an empty name on purpose of the layout: the line of such a note ends without a word
// on its length, while an unknown value shows "?".
const char* LengthMarkName(int mark) {
    static const char* const kNames[] = {"held too long", "released too early", "", "length right"};
    return mark >= 0 && mark <= 3 ? kNames[mark] : "?";
}

vltool::ToolCommand rhythmEvaluate(
    "rhythm evaluate",
    "[--setup FILE.kel] [--seed S] [--tempo T] [--strictness 0|1|2] [--length] --taps FILE "
    "[--json]",
    {"--json", "--length"}, [](const Args& a) {
        a.expectAtMost(0);
        if (!a.get("--taps")) throw vltool::UsageError("--taps FILE is needed");
        // The taps are read before the rhythm is made, so a faulty file is reported before any
        // other work.
        const std::vector<TapLine> taps = ReadTaps(*a.get("--taps"));
        RhythmSource source(a, false);
        vl::RhythmOptions options = source.Options();
        // The strictness of the setup serves as the default and is replaced only when the option
        // is given. It has to be settled before PrepareRhythm takes the options.
        options.strictness = static_cast<int>(a.getInt("--strictness", options.strictness, 0, 2));

        vl::ManualClock clock;
        // The clock stands at a fixed 1000 s (10^12 ns), so the result depends on the tap file and
        // the rhythm and not on when the command runs.
        clock.SetMonotonicNs(1'000'000'000'000);
        vl::tClapRhythm r(clock, source.Random());
        r.PrepareRhythm(options);
        r.GenerateRhythm();
        // Comes after generating, because the rhythm's own speed is the default when --tempo is
        // absent.
        r.SetTempo(static_cast<int>(a.getInt("--tempo", r.Speed(), 1, 1000)));
        r.EvaluateLength = a.flag("--length");
        // The call with true opens the recording; the calls with false in the loop add taps. The
        // reference is read after the opening call and before the first tap, since every tap time
        // is counted from it.
        r.RecordClap(true);
        const int64_t reference = r.StartReferenceNs();
        // Starts at the end of the rhythm, so even an empty tap file is evaluated as if the whole
        // rhythm had gone by.
        long long last = r.RhythmEndMs();
        for (const TapLine& t : taps) {
            // Milliseconds become nanoseconds: a tap at 250 is recorded at the reference plus
            // 250'000'000 ns. A false result means that no more taps are taken, and the command
            // stops instead of scoring a part of the file.
            if (!r.RecordClap(false, reference + t.time * 1'000'000))
                throw std::runtime_error("more than 770 taps");
            // RecordRelease is given no tap to belong to, so it is called right after its own tap
            // and before the next one.
            if (t.release) r.RecordRelease(reference + *t.release * 1'000'000);
            // Keeps the latest moment seen. With the rhythm ending at 4000, a tap at 4100 and its
            // release at 4300, last becomes 4300. A tap without a release counts with its own
            // time.
            last = std::max({last, t.time, t.release.value_or(t.time)});
        }
        clock.SetMonotonicNs(reference + last * 1'000'000);  // evaluated after the last event
        std::string verdict;
        const int score = r.Evaluate(0, verdict);
        const vl::ClapEvaluation& ev = r.LastEvaluation();
        // If there is no text for the verdict in the interface texts, its number is shown instead,
        // for example "(text 812)", so that the verdict can still be identified.
        if (!vl::HasInterfaceText(ev.verdictText))
            verdict = "(text " + std::to_string(ev.verdictText) + ")";

        std::ostringstream out;
        if (a.flag("--json")) {
            out << "{\"score\":" << score << ",\"verdict\":" << vltool::JsonString(verdict)
                << ",\"verdict_text\":" << ev.verdictText << ",\"tempo\":" << r.EvalTempo()
                << ",\"counted\":" << ev.counted << ",\"missed\":" << ev.missed
                << ",\"extra_claps\":" << ev.extraClaps << ",\"length_errors\":" << ev.lengthErrors
                << ",\"notes\":[";
            for (int i = 0; i < r.NoteCount(); ++i) {
                const vl::tRhythmNote& n = r.Note(i);
                out << (i ? "," : "") << "{\"onset_ms\":" << n.Onset << ",\"mark\":" << int{n.Mark}
                    << ",\"deviation\":";
                // A MatchedClap of 0 means that no tap was matched to the note. The deviation then
                // has no meaning and is written as null, so that it cannot be taken for a perfect
                // 0.
                if (n.MatchedClap != 0)
                    out << n.Deviation;
                else
                    out << "null";
                out << ",\"length_mark\":" << int{n.LengthMark}
                    << ",\"matched_clap\":" << n.MatchedClap << "}";
            }
            out << "]}\n";
        } else {
            out << "score " << score << ": " << verdict << "\n";
            out << "rhythm in " << SignatureName(r) << ", " << r.NoteCount() << " notes at tempo "
                << r.EvalTempo() << "; " << ev.counted << " counted, " << ev.missed << " missed, "
                << ev.extraClaps << " extra claps\n";
            for (int i = 0; i < r.NoteCount(); ++i) {
                const vl::tRhythmNote& n = r.Note(i);
                char line[160];
                // A plus sign is added for positive values only; the minus comes from the number
                // itself. So 35 gives "+35 ms", -20 gives "-20 ms" and 0 gives "0 ms". A note
                // without a matched tap leaves the column blank.
                std::string deviation = n.MatchedClap ? (n.Deviation > 0 ? "+" : "") +
                                                            std::to_string(n.Deviation) + " ms"
                                                      : "";
                std::snprintf(line, sizeof line, "%3d  %6d ms  %-11s %9s  %s\n", i + 1, n.Onset,
                              MarkName(n.Mark), deviation.c_str(), LengthMarkName(n.LengthMark));
                out << line;
            }
        }
        std::fputs(out.str().c_str(), stdout);
        return 0;
    });

vltool::ToolCommand rhythmCalibrate(
    "rhythm calibrate", "--taps FILE [--tempo T] [--json]", {"--json"}, [](const Args& a) {
        a.expectAtMost(0);
        if (!a.get("--taps")) throw vltool::UsageError("--taps FILE is needed");
        const int tempo = static_cast<int>(a.getInt("--tempo", 120, 1, 1000));
        std::vector<double> times;
        // Only the tap times are used. A file with releases is accepted, and they are dropped
        // here.
        for (const TapLine& t : ReadTaps(*a.get("--taps")))
            times.push_back(static_cast<double>(t.time));
        const vl::TapCalibration c = vl::CalibrateTaps(times, tempo);
        char text[200];
        // Both forms report the same offset, spread and counts. The plain text adds the distance
        // between clicks, 60000 / tempo: the default of 120 gives 500.0 ms. It is computed in
        // floating point, so tempo 90 gives 666.7 and not 666.
        if (a.flag("--json"))
            std::snprintf(text, sizeof text,
                          "{\"offset_ms\":%.1f,\"spread_ms\":%.1f,\"tempo\":%d,\"taps\":%d,"
                          "\"strays\":%d}\n",
                          c.offsetMs, c.spreadMs, tempo, c.used, c.strays);
        else
            std::snprintf(text, sizeof text,
                          "offset_ms %.1f\nspread_ms %.1f\n%d taps against clicks every %.1f ms, "
                          "%d left out as strays\n",
                          c.offsetMs, c.spreadMs, c.used, 60000.0 / tempo, c.strays);
        std::fputs(text, stdout);
        return 0;
    });

vltool::ToolCommand rhythmPlay(
    "rhythm play", "[--setup FILE.kel] [--seed S] [--lead-in] [--metronome] --render OUT.wav",
    {"--lead-in", "--metronome"}, [](const Args& a) {
        a.expectAtMost(0);
        const std::optional<std::string> wav = a.get("--render");
        // Unlike the play commands, this one has no live output, so the WAV file is required.
        if (!wav) throw vltool::UsageError("--render OUT.wav is needed");
        RhythmSource source(a, false);
        vl::ManualClock clock;
        vl::tClapRhythm r(clock, source.Random());
        r.PrepareRhythm(source.Options());
        r.GenerateRhythm();
        // Set before PlayRhythm runs inside the callback below.
        r.PlaySwitches.playWithMetronome = a.flag("--metronome");
        // RenderRhythm calls the function with the output to play into. That output is lent for
        // the call only, so it is attached, used and detached again within the function; otherwise
        // r would keep a pointer to it after the rendering. Capturing by reference works because r
        // and source outlive the call.
        const vltool::RhythmRenderResult result =
            vltool::RenderRhythm(*wav, r.Speed(), [&](vl::RhythmOutput& out) {
                r.SetOutput(&out);
                r.PlayRhythm(source.exercise, 0, a.flag("--lead-in"));
                r.SetOutput(nullptr);
            });
        std::printf("rendered %s: %.3f s at %d Hz\n", wav->c_str(), result.seconds,
                    result.sampleRate);
        std::printf("rhythm in %s, %d bar%s, %d notes, tempo %d\n", SignatureName(r).c_str(),
                    r.Bars(), r.Bars() == 1 ? "" : "s", r.NoteCount(), r.Speed());
        return 0;
    });

}  // namespace
