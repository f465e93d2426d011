/*
 * Turns stored exercise results and user records into CSV text and writes it to files.
 * ResultsCsvText builds one block per exercise, with its own heading line, because the answer-type
 * columns differ between exercises; UsersCsvText builds a single table. Both pass every cell
 * through CsvField. The two Export functions add the file handling: they write the finished text
 * in one go and turn a FileError into a message box and a false result.
 */
#include "store/csv_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/files.h"
#include "base/messages.h"
#include "music/catalog.h"
#include "store/names.h"
#include "store/store_texts.h"

namespace vl {
namespace {

constexpr const char* kLineEnd = "\r\n";

// Exercises whose rows carry a column per answer type. CatalogCsvNaming has no built-in names for
// 10 and 12, so with that naming they get only the columns found in the runs' details.
bool HasAnswerTypes(int e) {
    return e == 1 || e == 2 || e == 7 || e == 8 || e == 10 || e == 12;
}

std::string EnglishExerciseName(int e) {
    switch (e) {
        case 1:
            return "Chord identification";
        case 2:
            return "Interval identification";
        case 3:
            return "Interval comparison";
        case 5:
            return "Rhythm reading";
        default:
            return "Exercise " + std::to_string(e);
    }
}

// An empty cell, not 0%, when nothing was asked; this also avoids the division by zero. The
// division truncates: 2 of 3 gives 66%.
std::string Percent(int correct, int asked) {
    return asked == 0 ? std::string() : std::to_string(correct * 100 / asked) + "%";
}

std::string TwoDigits(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// Takes the first ten characters of the ISO text, YYYY-MM-DD; TimeText takes the eight after the
// separator, HH:MM:SS.
std::string DateText(TDateTime t) {
    return IsValidDateTime(t) ? ToIso8601(t).substr(0, 10) : kInvalidDateTimeText;
}
std::string TimeText(TDateTime t) {
    return IsValidDateTime(t) ? ToIso8601(t).substr(11, 8) : kInvalidDateTimeText;
}
// Hours:minutes:seconds. A duration can be no longer than the span of valid dates; anything
// longer (or not a number) comes from a damaged block and is shown as invalid.
std::string DurationText(TDateTime span) {
    constexpr double kLongestDays = 2958466.0 + 693594.0;
    // Must precede the cast below: converting a NaN or an oversized double to an integer is
    // undefined. NaN needs its own test because it compares false with everything.
    if (std::isnan(span) || span > kLongestDays) return kInvalidDateTimeText;
    // Rounds to the nearest second; zero and negative spans become 0:00:00. Hours are not wrapped
    // into days: 1.5 days is 129600 s and prints as 36:00:00.
    long long s = span > 0 ? static_cast<long long>(span * 86400.0 + 0.5) : 0;
    return std::to_string(s / 3600) + ":" + TwoDigits(static_cast<int>(s / 60 % 60)) + ":" +
           TwoDigits(static_cast<int>(s % 60));
}

void WriteOut(const std::filesystem::path& file, const std::string& text) {
    WriteFileAtomic(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace

CsvNaming CatalogCsvNaming(const tChordData& catalog) {
    CsvNaming naming;
    // The catalog is captured by value, so the function keeps working after the caller's catalog
    // is gone.
    naming.builtinAnswerTypes = [catalog](int e) {
        std::vector<std::string> names;
        auto take = [&](CatalogSection s) {
            // Entries are numbered from 1 and their order matters: the name at index i - 1 heads
            // the column that ResultsCsvText fills from item i of a run.
            for (int i = 1; i <= BuiltInEntries(s); ++i) {
                names.push_back(s == CatalogSection::Inversions ? InversionEntryName(catalog, i)
                                                                : catalog.Name(s, i));
            }
        };
        switch (e) {
            case 1:
                take(CatalogSection::Chords);
                break;
            case 2:
                take(CatalogSection::Intervals);
                break;
            case 7:
                take(CatalogSection::Inversions);
                break;
            case 8:
                take(CatalogSection::Scales);
                break;
            default:
                break;
        }
        return names;
    };
    return naming;
}

// Quotes every field, so commas and line breaks inside it do not split the row. A quote within the
// text is doubled: say "hi" becomes "say ""hi""".
std::string CsvField(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::vector<int> ExportExerciseOrder() {
    return {3, 2, 1, 5, 4, 6, 7, 8, 9, 10, 11, 12};
}

// Exercises without a matching run leave no trace, not even a heading, so the text may be empty.
std::string ResultsCsvText(std::span<const TResultInfo> results, uint32_t exerciseBits,
                           TDateTime fromDate, const CsvNaming& naming) {
    std::string out;
    for (int e : ExportExerciseOrder()) {
        // Exercise e is bit e - 1: a mask of 5 selects exercises 1 and 3, and 3 comes out first
        // because of the export order.
        if (!(exerciseBits & (1u << (e - 1)))) continue;
        std::vector<const TResultInfo*> runs;
        // The start date is inclusive. The runs are pointers into the caller's results, which
        // therefore must stay in place until the text is built.
        for (const auto& r : results)
            if (r.Readable() && r.header.Exercise() == e && r.header.Start() >= fromDate)
                runs.push_back(&r);
        if (runs.empty()) continue;

        std::vector<std::string> builtin;
        std::vector<std::string> custom;  // user-defined types in order of first appearance
        if (HasAnswerTypes(e)) {
            if (naming.builtinAnswerTypes) builtin = naming.builtinAnswerTypes(e);
            // Keeps the item numbers asked of a run below within kAnswerTypePairs.
            if (builtin.size() > kAnswerTypePairs) builtin.resize(kAnswerTypePairs);
            // Names are gathered over all runs before the heading is written, so each row of the
            // block has the same columns. The linear search keeps the order of first appearance.
            for (const auto* r : runs)
                for (const auto& d : r->details) {
                    std::string n = d.Name();
                    if (std::find(custom.begin(), custom.end(), n) == custom.end())
                        custom.push_back(n);
                }
        }
        const char* heads[] = {"Date",         "Time",       "Exercise",  "Duration", "Tutor",
                               "LessonNumber", "LessonName", "Questions", "Correct%"};
        std::string line;
        // An empty line marks the first heading; this works because CsvField returns at least the
        // two quotes.
        for (const char* h : heads)
            line += (line.empty() ? "" : ",") + CsvField(h);
        for (const auto& n : builtin)
            line += "," + CsvField(n);
        for (const auto& n : custom)
            line += "," + CsvField(n);
        out += line + kLineEnd;

        std::string name = naming.exerciseName ? naming.exerciseName(e) : EnglishExerciseName(e);
        for (const auto* r : runs) {
            const auto& h = r->header;
            // Where the score counts correct answers it is set against the questions, so 15 of 20
            // gives 75%; otherwise the score is already a percentage and only gets its sign.
            std::string result = ScoreCountsCorrectAnswers(e) ? Percent(h.Score(), h.Questions())
                                                              : std::to_string(h.Score()) + "%";
            std::vector<std::string> fields = {DateText(h.Start()),
                                               TimeText(h.Start()),
                                               name,
                                               DurationText(h.Duration()),
                                               h.CourseTitle(),
                                               std::to_string(h.LessonNumber()),
                                               h.LessonTitle(),
                                               std::to_string(h.Questions()),
                                               result};
            for (size_t k = 1; k <= builtin.size(); ++k)
                fields.push_back(
                    Percent(h.ItemCorrect(static_cast<int>(k)), h.ItemAsked(static_cast<int>(k))));
            // A run without this type still adds an empty cell, which keeps later columns aligned.
            // If a name occurs twice in one run, the first entry counts.
            for (const auto& n : custom) {
                std::string cell;
                for (const auto& d : r->details)
                    if (d.Name() == n) {
                        cell = Percent(d.Correct(), d.Asked());
                        break;
                    }
                fields.push_back(cell);
            }
            line.clear();
            for (size_t i = 0; i < fields.size(); ++i)
                line += (i ? "," : "") + CsvField(fields[i]);
            out += line + kLineEnd;
        }
    }
    return out;
}

std::string ResultsCsvFileName(std::string_view loginName) {
    std::string name(loginName);
    // A stored login name must not lead the file out of the chosen folder.
    for (char& c : name)
        if (c == '/' || c == '\\' || c == '\0' || c == ':') c = '_';
    if (name.empty() || name == "." || name == "..") name = "results";
    return name + ".csv";
}

// False means either that the results could not be used, in which case no file is written and no
// message shown here, or that writing failed, which the user has been told.
bool ExportResultsCsv(UserStore& store, uint32_t exerciseBits, int userId,
                      const std::filesystem::path& file, TDateTime fromDate,
                      const CsvNaming& naming) {
    // Read without replacing the result list: the result window's rows point into it.
    std::string text;
    // The text is built inside the callback, so the results are not needed once it returns, and
    // the file is written afterwards.
    if (!store.UseResultsOf(userId, [&](std::span<const TResultInfo> results) {
            text = ResultsCsvText(results, exerciseBits, fromDate, naming);
        }))
        return false;
    try {
        WriteOut(file, text);
        return true;
    } catch (const FileError& e) {
        ShowErrorBox(e.what());
        return false;
    }
}

// With no users the text is just the heading line.
std::string UsersCsvText(UserStore& store, std::span<TUserInfo* const> users) {
    std::string out = CsvField("Username") + "," + CsvField("Full name") + "," +
                      CsvField("Access") + "," + CsvField("Class") + kLineEnd;
    for (const TUserInfo* u : users) {
        const TFileUserV5& r = u->Record();
        // Passes the login through the 31-character short string, so the column shows the name as
        // that type holds it.
        std::string login = ShortString<31>::FromUtf8(r.UserName()).ToUtf8();
        out += CsvField(login) + "," + CsvField(DisplayName(r.FullName())) + "," +
               CsvField(AccessLevelName(r.Access())) + "," +
               CsvField(store.ClassNameOf(r.ClassId())) + kLineEnd;
    }
    return out;
}

// The file name is fixed, so the caller chooses only the folder. The text is built inside the try
// as well, so a FileError from there is reported the same way.
bool ExportUsersCsv(UserStore& store, std::span<TUserInfo* const> users,
                    const std::filesystem::path& folder) {
    try {
        WriteOut(folder / "Users.csv", UsersCsvText(store, users));
        return true;
    } catch (const FileError& e) {
        ShowErrorBox(e.what());
        return false;
    }
}

}  // namespace vl
