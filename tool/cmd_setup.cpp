// Setup file commands: write the default setup, show a setup file, convert between versions.
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "music/catalog.h"
#include "setup/setup_file.h"
#include "store/user_store.h"
#include "tool/command.h"
#include "tool/data_folder.h"
#include "tool/tool_json.h"

namespace {

using vl::tExOptionWords;
using vl::tExSetupV5;
using vl::tMelodyExSetup;
using vl::tRhythmExSetup;
using vl::tRootsSetup;
using vl::tToneExSetup;

// The fields of a setup as name/value pairs in order, printed either as text or as JSON.
// Values are the stored bytes as they are, so the command shows exactly what a file holds.
class FieldWriter {
  public:
    explicit FieldWriter(bool json) : json_(json) {}

    // Opens a group. JSON gets a brace, while the text form only indents what follows by two more
    // spaces. Each call needs a matching End.
    void Begin(const std::string& name) {
        // The key must be written before the push below: its comma belongs to the enclosing
        // object, not to the one being opened.
        Key(name, false);
        out_ << (json_ ? "{" : "");
        first_.push_back(true);
        if (!json_) ++depth_;
    }
    // Closes the innermost group. Calling it with no open group would pop an empty vector, which
    // is undefined.
    void End() {
        first_.pop_back();
        if (json_)
            out_ << "}";
        else
            --depth_;
    }
    void Number(const std::string& name, long long v) {
        Key(name);
        out_ << v;
    }
    // JSON has no hexadecimal numbers, so there the value is written in decimal. In text, 31 with
    // 8 digits becomes 0x0000001F.
    void Hex(const std::string& name, unsigned long v, int digits) {
        Key(name);
        if (json_) {
            out_ << v;
        } else {
            // A 32-bit value at 8 digits takes 11 bytes with the prefix and the terminator.
            char buf[16];
            std::snprintf(buf, sizeof buf, "0x%0*lX", digits, v);
            out_ << buf;
        }
    }
    // An empty list prints as [] in JSON and as the bare name in text.
    void Numbers(const std::string& name, const std::vector<int>& v) {
        Key(name);
        out_ << (json_ ? "[" : "");
        for (size_t i = 0; i < v.size(); ++i)
            out_ << (i ? (json_ ? "," : " ") : "") << v[i];
        out_ << (json_ ? "]" : "");
    }
    // The text form gets the JSON quoting and escaping too, so a line break inside a value cannot
    // split the output line.
    void Text(const std::string& name, const std::string& utf8) {
        Key(name);
        out_ << vltool::JsonString(utf8);
    }
    // A value already written as JSON (JSON output only).
    void Json(const std::string& name, const std::string& json) {
        Key(name);
        out_ << json;
    }
    bool json() const { return json_; }
    std::string str() const { return out_.str(); }

  private:
    // Starts a field or group. JSON puts a comma before it unless it is the first member of its
    // object; text puts a line break and the indent. Names go out unescaped, so they must not
    // contain quotes or backslashes. A false value leaves out the space after the name, as nothing
    // follows a group title on its line.
    void Key(const std::string& name, bool value = true) {
        if (json_) {
            if (first_.empty()) return;  // the outermost object has no name
            if (!first_.back()) out_ << ",";
            first_.back() = false;
            out_ << '"' << name << "\":";
        } else {
            out_ << "\n"
                 << std::string(2 * static_cast<size_t>(depth_), ' ') << name << (value ? " " : "");
        }
    }

    bool json_;
    // Number of open groups in text form; JSON output leaves it at 0.
    int depth_ = 0;
    // One entry for each open group, true until its first member is written. Both forms push and
    // pop it, but only JSON reads it.
    std::vector<bool> first_;
    std::ostringstream out_;
};

void WriteOptions(FieldWriter& w, const tExOptionWords& o) {
    w.Begin("options");
    w.Hex("allowed", o.AllowedOptions, 8);
    w.Hex("forced", o.ForcedOptions, 8);
    w.Hex("values1", o.OptionValues1, 8);
    w.Hex("values2", o.OptionValues2, 8);
    w.End();
}

// The keys come from the decoded selection and the rest are single bytes by position, so these
// indexes must follow the stored layout of the roots record.
void WriteRoots(FieldWriter& w, const tRootsSetup& r) {
    auto b = r.Bytes();
    w.Begin("roots");
    w.Numbers("keys", r.SelectedFifths());
    w.Number("reserved", b[12]);
    w.Number("order", b[13]);
    w.Number("rootTones", b[14]);
    w.Number("position", b[15]);
    w.Number("upper", b[16]);
    w.Number("lower", b[17]);
    w.End();
}

// The kind comes first so that a reader can tell the tone, rhythm and melody layouts apart. The
// byte indexes jump from 123 to 142, and the roots group is printed at that point through its own
// accessor. A change of the record layout has to be carried over here by hand.
void WriteTone(FieldWriter& w, const tToneExSetup& t) {
    auto b = t.Bytes();
    w.Text("kind", "tone");
    w.Numbers("items", t.SelectedItems());
    w.Number("harmonic", b[120]);
    w.Number("up", b[121]);
    w.Number("down", b[122]);
    w.Hex("rootByte", b[123], 2);
    WriteRoots(w, t.Roots());
    w.Number("commonRoot", b[142]);
    w.Hex("tonicByte", b[143], 2);
    w.Number("voicing", b[144]);
    w.Number("inversions", b[145]);
    w.Number("rootBass", b[146]);
    w.Number("removeFifth", b[147]);
    WriteOptions(w, t.Options());
}

// A JSON list of {"number": n, "name": "..."} objects.
std::string NumberedNames(const std::vector<std::pair<int, std::string>>& items) {
    // Only the name needs escaping. One item gives [{"number":3,"name":"..."}], and an empty list
    // gives [].
    std::string json = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) json += ",";
        json += "{\"number\":" + std::to_string(items[i].first) +
                ",\"name\":" + vltool::JsonString(items[i].second) + "}";
    }
    return json + "]";
}

std::string JsonBool(bool on) {
    return on ? "true" : "false";
}

// The catalogue name of item `item` of exercise `exercise` (progressions have no names).
std::string ItemName(const vl::tChordData& catalog, int exercise, int item) {
    // Exercises 2 and 3 share the interval section, while 12 needs its own lookup. A number
    // without a case gets an empty name, and its items are still listed by number.
    switch (exercise) {
        case 1:
            return catalog.Name(vl::CatalogSection::Chords, item);
        case 7:
            return catalog.Name(vl::CatalogSection::Inversions, item);
        case 2:
        case 3:
            return catalog.Name(vl::CatalogSection::Intervals, item);
        case 8:
            return catalog.Name(vl::CatalogSection::Scales, item);
        case 12:
            return vl::IntervalItemName(catalog, item);
        default:
            return {};
    }
}

// What a tone exercise asks, readably: the chosen items with their names, the play styles and
// the range of the roots the exercise works with.
void WriteToneChoices(FieldWriter& w, const tToneExSetup& t, int exercise,
                      const vl::tChordData& catalog) {
    std::vector<std::pair<int, std::string>> chosen;
    for (int item : t.SelectedItems())
        chosen.emplace_back(item, ItemName(catalog, exercise, item));
    w.Json("chosen", NumberedNames(chosen));
    std::vector<std::string> styles;
    // The styles carry their quotes already, so the loop below only has to join them: harmonic and
    // up give ["harmonic","up"], and no style gives [].
    if (t.PlayHarmonic()) styles.push_back("\"harmonic\"");
    if (t.PlayArpeggioUp()) styles.push_back("\"up\"");
    if (t.PlayArpeggioDown()) styles.push_back("\"down\"");
    std::string list = "[";
    for (size_t i = 0; i < styles.size(); ++i)
        list += (i ? "," : "") + styles[i];
    w.Json("playStyles", list + "]");
    // These are the roots in effect, where WriteTone prints the ones returned by Roots(). Keep the
    // two apart, as the readable range is meant to show what the exercise works with.
    const tRootsSetup roots = t.EffectiveRoots();
    w.Json("range", "{\"advancedRoots\":" + JsonBool(t.AdvancedRoots()) +
                        ",\"toneRange\":" + std::to_string(t.ToneRange()) +
                        ",\"upper\":" + std::to_string(roots.UpperLimit()) +
                        ",\"lower\":" + std::to_string(roots.LowerLimit()) + "}");
}

// Entries count from 1, so 1 is "whole" and 7 is "triplet halves". There is no range check; the
// caller loops from 1 to kNoteEntryCount. If that constant grows, a name must be added here,
// because a missing one would be a null pointer, which std::string cannot be built from.
std::string NoteEntryName(int entry) {
    static const char* const kNames[vl::kNoteEntryCount] = {
        "whole",
        "half",
        "quarter",
        "eighth",
        "sixteenth",
        "thirty-second",
        "triplet halves",
        "triplet quarters",
        "triplet eighths",
        "triplet sixteenths",
        "dotted whole",
        "dotted half",
        "dotted quarter",
        "dotted eighth",
        "dotted sixteenth",
        "two eighths",
        "three eighths",
        "two sixteenths",
        "three sixteenths",
        "four sixteenths",
        "two thirty-seconds",
        "four thirty-seconds",
        "syncopation",
    };
    return kNames[entry - 1];
}

// The rhythm options as the generator takes them, with names.
void WriteRhythmChoices(FieldWriter& w, const tRhythmExSetup& r) {
    std::vector<std::pair<int, std::string>> signatures, entries;
    for (int n = 1; n <= vl::kTimeSignatureCount; ++n)
        if (r.TimeSignature(n)) {
            // Numerator 3 and denominator 4 are listed as "3/4" next to the signature's number.
            const vl::tTimeSignature& t = vl::TimeSignatureNo(n);
            signatures.emplace_back(
                n, std::to_string(t.numerator) + "/" + std::to_string(t.denominator));
        }
    for (int n = 1; n <= vl::kNoteEntryCount; ++n)
        if (r.NoteEntry(n)) entries.emplace_back(n, NoteEntryName(n));
    // Swing holds two flags: bit 0 for eighths and bit 1 for sixteenths, so a value of 2 gives
    // false and true, and 3 sets both. The tempo comes from Speed(), whereas WriteRhythm prints
    // StoredSpeed().
    w.Json("rhythmOptions",
           "{\"timeSignatures\":" + NumberedNames(signatures) + ",\"noteEntries\":" +
               NumberedNames(entries) + ",\"bars\":" + std::to_string(r.Bars()) +
               ",\"rests\":" + JsonBool(r.Rests()) + ",\"ties\":" + JsonBool(r.Ties()) +
               ",\"swingEighths\":" + JsonBool((r.Swing() & 1) != 0) + ",\"swingSixteenths\":" +
               JsonBool((r.Swing() & 2) != 0) + ",\"tempo\":" + std::to_string(r.Speed()) +
               ",\"corrections\":" + std::to_string(r.Corrections()) +
               ",\"strictness\":" + std::to_string(r.Strictness()) + "}");
}

// Turns the per-entry flags into lists of the numbers that are switched on, counted from 1, and
// prints the other bytes undecoded. Swing therefore appears here as one number, not as two flags.
void WriteRhythm(FieldWriter& w, const tRhythmExSetup& r) {
    auto b = r.Bytes();
    std::vector<int> signatures, entries;
    for (int n = 1; n <= vl::kTimeSignatureCount; ++n)
        if (r.TimeSignature(n)) signatures.push_back(n);
    for (int n = 1; n <= vl::kNoteEntryCount; ++n)
        if (r.NoteEntry(n)) entries.push_back(n);
    w.Text("kind", "rhythm");
    w.Numbers("timeSignatures", signatures);
    w.Numbers("noteEntries", entries);
    w.Number("bars", b[54]);
    w.Number("rests", b[55]);
    w.Number("ties", b[56]);
    w.Number("corrections", b[58]);
    w.Number("strictness", b[59]);
    w.Number("swing", b[64]);
    w.Number("speed", r.StoredSpeed());
    WriteOptions(w, r.Options());
}

void WriteMelody(FieldWriter& w, const tMelodyExSetup& m) {
    auto b = m.Bytes();
    w.Text("kind", "melody");
    // Bytes 0 to 52 go out as one unnamed list. Copying them into ints makes them print as
    // numbers, not as characters.
    w.Numbers("bytes", std::vector<int>(b.begin(), b.begin() + 53));
    w.Hex("rootByte", m.RootByte(), 2);
    WriteRoots(w, m.Roots());
    w.Hex("tonicByte", m.TonicByte(), 2);
    WriteOptions(w, m.Options());
}

// Builds the whole output in memory and returns it without a final line break. The catalogue is
// used for JSON only, to name the items of the tone exercises.
std::string Describe(const tExSetupV5& s, int version, bool json, const vl::tChordData& catalog) {
    FieldWriter w(json);
    // JSON needs an outermost object. The text form has none, so its version and header lines
    // start without an indent.
    if (json) w.Begin("");
    w.Number("version", version);
    w.Text("header", s.HeaderText().ToUtf8());
    w.Begin("exercises");
    for (int ex = 1; ex <= 12; ++ex) {
        w.Begin(json ? std::to_string(ex) : "exercise " + std::to_string(ex));
        // The record kind decides which accessor is valid for this exercise number. The melody
        // accessor takes no number.
        switch (vl::RecordKindOf(ex)) {
            case vl::ExerciseRecordKind::Tone:
                WriteTone(w, s.ToneEx(ex));
                // The readable extras are built as ready JSON text, so they must stay out of the
                // text form.
                if (json) WriteToneChoices(w, s.ToneEx(ex), ex, catalog);
                break;
            case vl::ExerciseRecordKind::Rhythm:
                WriteRhythm(w, s.RhythmEx(ex));
                if (json) WriteRhythmChoices(w, s.RhythmEx(ex));
                break;
            case vl::ExerciseRecordKind::Melody:
                WriteMelody(w, s.MelodyEx());
                break;
        }
        w.End();
    }
    // This closes the exercises group; the End after it closes the outermost object, which was
    // opened for JSON only.
    w.End();
    if (json) w.End();
    std::string text = w.str();
    // The text form starts with a line break before its first field.
    if (!json && !text.empty() && text.front() == '\n') text.erase(0, 1);
    return text;
}

// Returns only when the status is Ok and throws for the other three, so callers can use the setup
// without checking the status again.
vl::SetupFileContents Load(const std::string& file) {
    vl::SetupFileContents c = vl::LoadSetupFile(file);
    switch (c.status) {
        case vl::SetupReadStatus::Ok:
            break;
        case vl::SetupReadStatus::NotFound:
            throw std::runtime_error(c.detail);
        case vl::SetupReadStatus::NotSetup:
            throw std::runtime_error(file + ": not a readable setup file (" + c.detail + ")");
        case vl::SetupReadStatus::ReadError:
            throw std::runtime_error("error loading " + file + ": " + c.detail);
    }
    return c;
}

// With older set, the file is written in the version 4 format, otherwise in version 5. A failed
// write throws, so the success message of a command is not reached.
void Write(const std::string& file, const tExSetupV5& s, bool older) {
    std::string error;
    if (!vl::WriteSetupFile(file, s, older, {}, &error))
        throw std::runtime_error("cannot write " + file + ": " + error);
}

vltool::ToolCommand setupDefault("setup default", "FILE", {}, [](const vltool::Args& a) {
    const std::string& file = a.at(0, "FILE");
    a.expectAtMost(1);
    Write(file, vl::DefaultSetup(), false);
    std::printf("wrote %s: default setup, version 5, %zu bytes\n", file.c_str(), tExSetupV5::kSize);
    return 0;
});

// --json names the chosen items from the catalogue in the loaded language; with --data DIR
// the user's own entries of that data folder are named too.
vltool::ToolCommand setupShow(
    "setup show", "FILE [--json] [--data DIR]", {"--json"}, [](const vltool::Args& a) {
        const std::string& file = a.at(0, "FILE");
        a.expectAtMost(1);
        const auto c = Load(file);
        // Names are filled in steps: the built-in catalogue, then the names of the loaded
        // language, then the user's own entries. The data folder is opened only when --data is
        // given.
        vl::tChordData catalog = vl::BuiltInCatalog();
        vl::FillCatalogNames(catalog);
        if (a.get("--data")) {
            vl::UserStore store(vltool::DataFolderOf(a));
            store.LoadCustomNames(catalog);
        }
        std::printf("%s\n", Describe(c.setup, c.version, a.flag("--json"), catalog).c_str());
        return 0;
    });

vltool::ToolCommand setupConvert("setup convert", "IN OUT --to 4|5", {}, [](const vltool::Args& a) {
    const std::string& in = a.at(0, "IN");
    const std::string& out = a.at(1, "OUT");
    a.expectAtMost(2);
    // The check is needed because getInt below falls back to 5: without it a forgotten --to would
    // quietly write a version 5 file.
    if (!a.get("--to")) throw vltool::UsageError("--to 4 or --to 5 is needed");
    const long long to = a.getInt("--to", 5, 4, 5);
    const auto c = Load(in);
    Write(out, c.setup, to == 4);
    // The last number is the version found in the input file, so converting a version 4 file to 5
    // reports both.
    std::printf("wrote %s: version %lld, %zu bytes, from version %d\n", out.c_str(), to,
                to == 4 ? vl::tExSetupV4::kSize : tExSetupV5::kSize, c.version);
    return 0;
});

}  // namespace
