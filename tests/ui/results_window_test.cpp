// The result window, its bars, the delete dialog and the PDF report, offscreen. With
// VL_SCREENSHOT_DIR set, the window and the report's first page are saved there as PNG files.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/clock.h"
#include "base/files.h"
#include "base/messages.h"
#include "results_ui/delete_dialog.h"
#include "results_ui/export_results_dialog.h"
#include "results_ui/report_dialog.h"
#include "results_ui/report_render.h"
#include "results_ui/result_bar_paint.h"
#include "settings/settings_record.h"
#include "store/data_file.h"
#include "store/result_report.h"
#include "tests/support/qt_app.h"
#include "tests/support/stored_users.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"
#include "ui/results_window.h"

namespace vl {
namespace {

// Tests the result window, the bars, the delete, export and report dialogs and the report command
// on a real store in a temporary folder. The fixture makes user 7 current, records messages
// instead of showing them and holds the clock at 18:00 on 10 March 2025, so fixed run dates fall
// inside or outside a period. A test typically appends runs, works the window or dialog through
// its accessors, then checks the widgets, the recorded messages and the files written. The PDF
// tests read their output back with external poppler programs.
TDateTime Day(int y, int m, int d, int h = 12) {
    return EncodeDateTime({y, m, d, h, 0, 0, 0});
}

// Sink, clock and retry policy are process-wide, and the first two are raw pointers to members of
// this fixture, so TearDown must reset them before the members die. Each test starts with a
// current user but no runs.
class ResultsUiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vltest::TestApp();
        SetMessageSink(&messages);
        DataFileRetryPolicy() = DataFileRetry{3, 1, {}};
        clock.SetNow(Day(2025, 3, 10, 18));
        SetDefaultClock(&clock);
        store = std::make_unique<UserStore>(dir.path() / "Data");
        TFileUserV5 u = DefaultUserRecord();
        u.SetId(7);
        u.SetFullName("Jane_Doe");
        store->MakeCurrentUser(u);
        record = DefaultSettingsBlock();
    }
    void TearDown() override {
        SetDefaultClock(nullptr);
        SetMessageSink(nullptr);
        DataFileRetryPolicy() = DataFileRetry{};
    }
    // Adds one run for user 7. The ASSERT at its end leaves only this helper when it fails; the
    // calling test goes on.
    void Append(int exercise, TDateTime start, int score, int questions,
                std::string_view title = "Customized", int items = 0) {
        TFileResultHeaderV5 h;
        h.SetUserId(7);
        h.SetExercise(static_cast<uint16_t>(exercise));
        h.SetStart(start);
        // Times are parts of a day: 4 / 1440 is four minutes, printed as 0:04 in the report, and 3
        // / 86400 is three seconds a question.
        h.SetDuration(4.0 / 1440);
        h.SetAnswerTime(questions * 3.0 / 86400);
        h.SetLessonTitle(title);
        h.SetScore(static_cast<uint16_t>(score));
        h.SetQuestions(static_cast<uint16_t>(questions));
        // Answer types 1..items share the questions, the later ones answered worse.
        for (int k = 1; k <= items; ++k)
            h.SetItem(k, static_cast<uint16_t>(std::max(0, 4 - k / 2)), 4);
        ASSERT_TRUE(store->AppendResultBlock(h, {}));
    }
    // Gives an empty path when the variable is unset or empty, and the tests then take no
    // pictures.
    static std::filesystem::path ScreenshotDir() {
        const char* d = std::getenv("VL_SCREENSHOT_DIR");
        return d && *d ? std::filesystem::path(d) : std::filesystem::path();
    }

    // Members are destroyed from the bottom up, so the store goes before the clock, the sink and
    // the folder it works in.
    vltest::TempDir dir{"vl_results_ui"};
    RecordingMessageSink messages;
    ManualClock clock;
    std::unique_ptr<UserStore> store;
    SettingsRecord record;
};

TEST_F(ResultsUiTest, BarsAreFilledInTheirColourOverTheirValue) {
    struct Case {
        int correct, asked;
        QColor fill;
    } cases[] = {{7, 9, QColor(55, 213, 74)}, {4, 9, QColor(253, 121, 12)}};
    for (const Case& c : cases) {
        QImage img(200, 22, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            PaintResultBar(p, img.rect(), MakeResultBar(c.correct, c.asked, true), false);
        }
        // The inner width starts at 4 and runs to 196: 77 % ends near x = 152, 44 % near 88.
        const int value = c.correct * 100 / c.asked;
        // The division cuts off twice: 7 of 9 is 77, and 192 * 77 / 100 is 147, so the fill ends
        // at 151; 4 of 9 is 44 and ends at 88. The samples 3 pixels inside and 4 outside leave
        // room for the edge.
        const int end = 4 + 192 * value / 100;
        EXPECT_EQ(QColor(img.pixel(8, 6)), c.fill) << c.correct;
        EXPECT_EQ(QColor(img.pixel(end - 3, 17)), c.fill) << c.correct;
        EXPECT_EQ(QColor(img.pixel(end + 4, 17)), QColor(Qt::white)) << c.correct;
    }
    // Nothing asked: a frame and no fill at all.
    QImage img(200, 22, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        PaintResultBar(p, img.rect(), MakeResultBar(0, 0, true), false);
    }
    int coloured = 0;
    for (int y = 4; y < 18; ++y)
        for (int x = 6; x < 194; ++x)
            coloured += QColor(img.pixel(x, y)) != QColor(Qt::white) ? 1 : 0;
    EXPECT_EQ(coloured, 0);
    // Without this check a call that paints nothing at all would pass the count above.
    EXPECT_NE(QColor(img.pixel(3, 10)), QColor(Qt::white));  // the frame
}

TEST_F(ResultsUiTest, PickingTenthOfMarchRemovesEverythingUpToTheNinth) {
    Append(1, Day(2025, 3, 8), 5, 10);
    Append(1, Day(2025, 3, 9, 23), 6, 10);
    // Midnight belongs to the new day: this run starts exactly at the picked date and has to stay,
    // while the one at 23:00 the day before goes.
    Append(1, Day(2025, 3, 10, 0), 7, 10);
    TDeleteDialog dialog(*store);
    dialog.Prepare(store->CurrentUser()->Record(), "Delete results");
    // The default comes from the system date, not from the fixture's clock, so the expected day is
    // worked out the same way.
    EXPECT_EQ(dialog.DateEdit()->date(), QDate::currentDate().addDays(-30));
    dialog.DateEdit()->setDate(QDate(2025, 3, 10));
    const std::optional<int> removed = dialog.DeleteNow();
    ASSERT_EQ(removed, 2);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "2 results were removed.");
    // Loads the results again, so that the list checked is what the store kept; score 7 marks the
    // run of 10 March.
    ASSERT_TRUE(store->LoadResults(7));
    ASSERT_EQ(store->Results().size(), 1u);
    EXPECT_EQ(store->Results()[0].header.Score(), 7);
}

TEST_F(ResultsUiTest, AFailedDeleteShowsItsOwnReasonAndRemovesNothing) {
    // A results file that cannot be opened: a folder stands in its place.
    const auto results = store->ResultsFileName(7);
    std::filesystem::create_directories(results / "x");
    TDeleteDialog dialog(*store);
    dialog.Prepare(store->CurrentUser()->Record(), "Delete results");
    dialog.DateEdit()->setDate(QDate(2025, 3, 10));
    const std::optional<int> removed = dialog.DeleteNow();
    // An empty optional stands for failure and is not the same as 0, which would be a count.
    EXPECT_FALSE(removed.has_value());
    ASSERT_FALSE(messages.entries.empty());
    for (const auto& e : messages.entries)
        EXPECT_EQ(e.text.find("Date format"), std::string::npos) << e.text;
    EXPECT_NE(messages.entries.back().text.find("Could not delete results of user 7"),
              std::string::npos)
        << messages.entries.back().text;
    // No count of removed runs is claimed, and the folder is untouched.
    for (const auto& e : messages.entries)
        EXPECT_EQ(e.text.find("removed"), std::string::npos) << e.text;
    EXPECT_TRUE(std::filesystem::is_directory(results / "x"));
}

TEST_F(ResultsUiTest, TheWindowListsTheRunsWithAPreviewedRunAndTheWeekPeriod) {
    Append(1, Day(2025, 3, 2), 3, 9, "Triads", 6);  // before the week
    Append(1, Day(2025, 3, 4), 7, 9, "Triads", 6);
    Append(1, Day(2025, 3, 9), 4, 9, "Sevenths", 6);
    ResultsWindow w(*store, record);
    TResultInfo previewed;
    previewed.header.SetExercise(1);
    previewed.header.SetStart(0.5);
    previewed.header.SetScore(2);
    previewed.header.SetQuestions(3);
    // Set before Open so the list can take the run in; for another exercise there is nothing to
    // add.
    w.previewedRun = [&](int e) { return e == 1 ? std::optional(previewed) : std::nullopt; };
    w.Open(1);
    // Best only: one row per setup, the previewed run last.
    ASSERT_EQ(w.Model()->rowCount(), 3);
    EXPECT_EQ(w.Model()->data(w.Model()->index(0, 0), Qt::DisplayRole).toString().isEmpty(), false);
    EXPECT_EQ(w.Model()->data(w.Model()->index(2, 0), Qt::DisplayRole).toString(), "Not stored");
    // Row 0 is the Triads setup with its runs of 2 and 4 March; the other rows are Sevenths and
    // the previewed run.
    EXPECT_EQ(w.Model()->Run(0)->attempts, 2);
    // The stored period is the week: 7 + 4 of 18 over 4 and 9 March, not 2 March.
    EXPECT_TRUE(w.PeriodAction(2)->isChecked());
    EXPECT_EQ(w.PeriodLabel()->text(), "Recent results - 1 week :");
    // The previewed run's 2 of 3 is not counted: with it the sums would be 13 and 21.
    EXPECT_EQ(store->CurrentUser()->data.calc.Item(1).recentScoreSum, 11u);
    EXPECT_EQ(store->CurrentUser()->data.calc.Item(1).recentQuestionSum, 18u);
    // The month takes 2 March in; the period is remembered when the window hides.
    w.PeriodAction(4)->trigger();
    EXPECT_EQ(store->CurrentUser()->data.calc.Item(1).recentScoreSum, 14u);
    // All attempts: the attempts column goes and both Triads runs are rows.
    w.AllAttemptsAction()->trigger();
    EXPECT_FALSE(record.On(setting::kStatsBestOnly));
    EXPECT_EQ(record.Get(setting::kStatsColumnShown[kColAttempts]), 0);
    EXPECT_EQ(w.Model()->rowCount(), 4);
    for (const auto& c : w.Model()->Columns())
        EXPECT_NE(c.id, kColAttempts);
    w.ColumnAction(kColDuration)->trigger();
    EXPECT_EQ(record.Get(setting::kStatsColumnShown[kColDuration]), 1);
    w.resize(1000, 420);
    if (const auto shots = ScreenshotDir(); !shots.empty()) {
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(w.grab().save(QString::fromStdString((shots / "results-window.png").string())));
        w.Tabs()->setCurrentIndex(1);
        EXPECT_TRUE(w.grab().save(QString::fromStdString((shots / "results-plots.png").string())));
    }
    w.hide();
    EXPECT_EQ(record.Get(setting::kResultPeriod), 4);
}

// Starts the program with its arguments as a list, no shell between, and returns what it printed.
// A program that is not installed, runs longer than 30 seconds or ends with another code than 0
// gives an empty text.
std::string RunText(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return p.readAllStandardOutput().toStdString();
}

TEST_F(ResultsUiTest, ThePdfReportWithBestOnlyPrintsOneRowWithTwoAttempts) {
    Append(1, Day(2025, 3, 8), 6, 10, "Triads", 8);
    Append(1, Day(2025, 3, 9), 8, 10, "Triads", 8);
    const ReportContent content =
        BuildReport(*store, ReportOptions{}, InterfaceReportNaming(), Day(2025, 3, 10));
    const auto pdf = dir.path() / "report.pdf";
    ASSERT_TRUE(WriteReportPdf(QString::fromStdString(pdf.string()), content));
    // -layout keeps the cells of a table row on one text line, which the row check below depends
    // on, and the last - sends the text to standard output.
    std::string text = RunText("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"});
    // The PDF keeps the font's "fi" ligature as one character.
    for (size_t at; (at = text.find("\xEF\xAC\x81")) != std::string::npos;)
        text.replace(at, 3, "fi");
    ASSERT_FALSE(text.empty()) << "pdftotext (poppler-utils) is needed";
    EXPECT_NE(text.find("Results report"), std::string::npos);
    EXPECT_NE(text.find("Doe, Jane"), std::string::npos);
    // The word identification contains fi and may come out with the ligature, so this search
    // depends on the replacement above.
    EXPECT_NE(text.find("Chord identification"), std::string::npos);
    EXPECT_NE(text.find("Attempts"), std::string::npos);
    // Exactly one run row (the lesson's name appears on it) with 2 attempts and 8 of 10.
    std::istringstream lines(text);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        if (line.find("Triads") != std::string::npos) rows.push_back(line);
    // Both runs have the lesson Triads, so two lines here would mean that they were not merged
    // into the better one.
    ASSERT_EQ(rows.size(), 1u) << text;
    std::istringstream cells(rows[0]);
    std::vector<std::string> words;
    for (std::string w; cells >> w;)
        words.push_back(w);
    // lesson, attempts, duration, questions, correct and percentage
    auto at = std::find(words.begin(), words.end(), "Triads");
    // The cells after the lesson name may be read only when it was found; at + 1 from end() would
    // be invalid.
    ASSERT_NE(at, words.end());
    EXPECT_EQ(std::vector<std::string>(at + 1, words.end()),
              (std::vector<std::string>{"2", "0:04", "10", "8", "/", "80%"}))
        << rows[0];
    EXPECT_NE(text.find("Score over time"), std::string::npos);
    if (const auto shots = ScreenshotDir(); !shots.empty()) {
        std::filesystem::create_directories(shots);
        // -f and -l limit the output to page 1, and -singlefile leaves out the page number, so the
        // file is the given name plus .png.
        RunText("pdftoppm", {"-png", "-r", "80", "-f", "1", "-l", "1", "-singlefile",
                             QString::fromStdString(pdf.string()),
                             QString::fromStdString((shots / "results-report").string())});
        EXPECT_TRUE(std::filesystem::exists(shots / "results-report.png"));
    }
}

TEST_F(ResultsUiTest, ATutorLessonIsShortenedWordByWordToFitItsColumn) {
    QFont font("DejaVu Sans");
    font.setPointSize(9);
    const QFontMetrics fm(font);
    const QString course = "The standard course of ear training";
    const QString title = "Major and minor triads in root position";
    const std::string format = "%s, lesson %d: %s";
    // Room enough: all of it.
    const QString whole = FitLessonText(fm, 2000, format, course, 3, title);
    EXPECT_EQ(whole, course + ", lesson 3: " + title);
    // Room for the text up to "Major and minor" exactly; the dots need space as well, so the
    // checks only ask for "Major" to be left.
    const int width = fm.horizontalAdvance(course + ", lesson 3: Major and minor");
    const QString fitted = FitLessonText(fm, width, format, course, 3, title);
    EXPECT_LE(fm.horizontalAdvance(fitted), width) << fitted.toStdString();
    EXPECT_TRUE(fitted.endsWith("...")) << fitted.toStdString();
    EXPECT_TRUE(fitted.contains(", lesson 3: Major")) << fitted.toStdString();
    EXPECT_FALSE(fitted.contains("position"));
    // The course never takes more than two fifths.
    const QString narrow = FitLessonText(fm, 200, format, course, 3, title);
    // section gives the part before ", lesson", which is the course; two fifths of 200 are 80.
    EXPECT_LE(fm.horizontalAdvance(narrow.section(", lesson", 0, 0)), 80) << narrow.toStdString();
}

TEST_F(ResultsUiTest, TheExportDialogWritesTheUsersCsvIntoAnExistingFolderOnly) {
    TFileUserV5& u = store->CurrentUser()->Record();
    // A reference into the store, so the new login name holds for the current user at once and
    // names the CSV file.
    u.SetUserName("JDOE");
    Append(1, Day(2025, 3, 1), 6, 10, "Triads", 2);
    Append(1, Day(2025, 3, 9), 8, 10, "Triads", 2);
    Append(3, Day(2025, 3, 9), 5, 5, "Compare");
    // With interval comparison active only its box is checked; All shows the mixed state.
    TExportResultsForm form(*store, 3, QString::fromStdString((dir.path() / "missing").string()));
    EXPECT_TRUE(form.ExerciseBox(3)->isChecked());
    EXPECT_FALSE(form.ExerciseBox(1)->isChecked());
    EXPECT_EQ(form.AllBox()->checkState(), Qt::PartiallyChecked);
    form.AllBox()->click();
    EXPECT_TRUE(form.ExerciseBox(1)->isChecked());
    EXPECT_EQ(form.AllBox()->checkState(), Qt::Checked);
    // A missing folder: text 4113, nothing written.
    form.show();
    EXPECT_FALSE(form.ExportNow());
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "The destination folder does not exist.");
    EXPECT_EQ(form.focusWidget(), form.FolderEdit());
    // Since 5 March, into the folder, named after the login name.
    form.FolderEdit()->setText(QString::fromStdString(dir.path().string()));
    // From here the run of 1 March is too old, which leaves one run in each of the two exercises.
    form.SinceChoice()->setChecked(true);
    form.SinceDate()->setDate(QDate(2025, 3, 5));
    ASSERT_TRUE(form.ExportNow());
    std::ifstream in(dir.path() / "JDOE.csv");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);  // two exercises, each a header and one run
    // rfind from position 0 matches only at the start of the line, so further columns may follow
    // these nine.
    EXPECT_EQ(lines[0].rfind("\"Date\",\"Time\",\"Exercise\",\"Duration\",\"Tutor\","
                             "\"LessonNumber\",\"LessonName\",\"Questions\",\"Correct%\"",
                             0),
              0u)
        << lines[0];
    // Interval comparison is written first although its number, 3, is the higher one; entries 2
    // and 3 are the header and run of exercise 1.
    EXPECT_NE(lines[1].find("\"Interval comparison\""), std::string::npos) << lines[1];
    EXPECT_NE(lines[3].find("\"2025-03-09\""), std::string::npos) << lines[3];
    EXPECT_NE(messages.entries.back().text.find("JDOE.csv"), std::string::npos);
}

TEST_F(ResultsUiTest, ATeacherExportsAGroupOfUsersWithTheUsersListAndAStudentOnlyThemselves) {
    // Anna's last number, 4, is the id given to Choir below; Ben's 0 leaves his class cell empty.
    ASSERT_TRUE(vltest::SaveUsers(*store, {{7, "JDOE", "Jane_Doe", 2, 0},
                                           {8, "ANNA", "Anna_Zeller", 5, 4},
                                           {9, "BEN", "Ben_Adler", 1, 0}}));
    // Append writes for user 7 only, so the runs are built here. The lesson title repeats the
    // login name, which ties each exported row to its user.
    for (uint16_t id : {7, 8, 9}) {
        TFileResultHeaderV5 h;
        h.SetUserId(id);
        h.SetExercise(1);
        h.SetStart(Day(2025, 3, 9));
        h.SetLessonTitle(id == 7 ? "JDOE" : id == 8 ? "ANNA" : "BEN");
        h.SetScore(5);
        h.SetQuestions(10);
        ASSERT_TRUE(store->AppendResultBlock(h, {}));
    }
    TFileClassV5 choir;
    choir.setStr<39>(TFileClassV5::kName, "Choir");
    choir.set<uint16_t>(TFileClassV5::kId, 4);
    WriteFileAtomic(store->ClassFile(), std::vector<uint8_t>(choir.b.begin(), choir.b.end()));
    ASSERT_TRUE(store->FindUser(7, {}, true));  // the teacher
    // The result window's rows point into the loaded list; exporting others keeps it.
    ASSERT_TRUE(store->LoadResults(7));
    const TResultInfo* shown = &store->Results().front();

    // A file with CRLF line ends leaves a \r on each line, which is cut here. For an empty line
    // find_last_not_of gives npos, and npos + 1 wraps to 0, so the line stays empty.
    auto lines = [](const std::filesystem::path& file) {
        std::vector<std::string> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            out.push_back(line.substr(0, line.find_last_not_of('\r') + 1));
        return out;
    };
    const std::filesystem::path out = dir.path() / "out";
    std::filesystem::create_directories(out);
    {
        TExportResultsForm form(*store, 0, QString::fromStdString(out.string()));
        // isHidden tells of an explicit hide only; isVisible would be false for every part of a
        // form not shown yet.
        EXPECT_FALSE(form.UsersGroup()->isHidden());
        EXPECT_TRUE(form.SingleUserChoice()->isChecked());
        ASSERT_EQ(form.ClassBox()->count(), 1);
        form.AllStudentsChoice()->setChecked(true);
        if (!ScreenshotDir().empty()) {
            form.show();
            form.grab().save(
                QString::fromStdString((ScreenshotDir() / "export-results-users.png").string()));
        }
        ASSERT_TRUE(form.ExportNow());
        EXPECT_TRUE(std::filesystem::exists(out / "ANNA.csv"));
        EXPECT_TRUE(std::filesystem::exists(out / "BEN.csv"));
        EXPECT_FALSE(std::filesystem::exists(out / "JDOE.csv"));
        EXPECT_EQ(lines(out / "Users.csv"),
                  (std::vector<std::string>{"\"Username\",\"Full name\",\"Access\",\"Class\"",
                                            "\"ANNA\",\"Anna Zeller\",\"\",\"Choir\"",
                                            "\"BEN\",\"Ben Adler\",\"Student\",\"\""}));
        // Each user's file holds that user's runs.
        const std::vector<std::string> anna = lines(out / "ANNA.csv");
        ASSERT_EQ(anna.size(), 2u);
        EXPECT_NE(anna[1].find("\"ANNA\""), std::string::npos) << anna[1];
        EXPECT_NE(messages.entries.back().text.find("Users.csv"), std::string::npos);
        EXPECT_EQ(&store->Results().front(), shown);
        // The address alone could match by chance if a reload used the same memory again, so the
        // owner is checked as well.
        EXPECT_EQ(store->Results().front().header.UserId(), 7);

        // The folder is emptied so that BEN.csv of the first export cannot be mistaken for one of
        // the second.
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        form.ClassChoice()->setChecked(true);
        ASSERT_TRUE(form.ExportNow());
        EXPECT_TRUE(std::filesystem::exists(out / "ANNA.csv"));
        EXPECT_FALSE(std::filesystem::exists(out / "BEN.csv"));
        EXPECT_EQ(lines(out / "Users.csv").size(), 2u);
    }
    // A student sees no users group and exports only their own results.
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    ASSERT_TRUE(store->FindUser(9, {}, true));
    TExportResultsForm form(*store, 0, QString::fromStdString(out.string()));
    EXPECT_TRUE(form.UsersGroup()->isHidden());
    form.AllUsersChoice()->setChecked(true);  // hidden, so it does not count
    ASSERT_TRUE(form.ExportNow());
    EXPECT_TRUE(std::filesystem::exists(out / "BEN.csv"));
    EXPECT_FALSE(std::filesystem::exists(out / "ANNA.csv"));
    EXPECT_FALSE(std::filesystem::exists(out / "Users.csv"));
}

TEST_F(ResultsUiTest, TheReportDialogKeepsItsPlaceAndHandsOnItsChoices) {
    Append(1, Day(2025, 3, 8), 6, 10, "Triads");
    Append(1, Day(2025, 3, 9), 8, 10, "Triads");
    TReports dialog(*store, record);
    dialog.show();
    dialog.move(123, 77);
    dialog.AllAttemptsBox()->setChecked(true);
    const ReportOptions o = dialog.Options();
    EXPECT_TRUE(o.allAttempts);
    EXPECT_FALSE(o.since.has_value());
    EXPECT_EQ(o.exerciseBits, (1u << 0) | (1u << 1) | (1u << 2) | (1u << 4));
    // With best only these two runs of one lesson would give a single row; at throws if there is
    // no section.
    EXPECT_EQ(dialog.Build().sections.at(0).rows.size(), 2u);
    dialog.reject();
    // Compared with where the dialog really is, not with 123 and 77, since the platform may place
    // a window elsewhere.
    EXPECT_EQ(record.Placement(6).left, dialog.x());
    EXPECT_EQ(record.Placement(6).top, dialog.y());
}

TEST_F(ResultsUiTest, TheToolWritesTheReportAndRefusesInOneLine) {
    TFileUserV5 u = store->CurrentUser()->Record();
    // The tool gets nothing but the folder, so the user must be stored there and not only be
    // current in this store object.
    ASSERT_TRUE(store->SaveUser(u, true));
    Append(1, Day(2025, 3, 8), 6, 10, "Triads", 4);
    Append(1, Day(2025, 3, 9), 8, 10, "Triads", 4);
    Append(3, Day(2025, 3, 9), 5, 5, "Compare");
    const std::string pdf = (dir.path() / "out.pdf").string();
    vltest::ToolRun r =
        vltest::RunToolArgs({"results", "report", "--out", pdf, "--data", dir.path().string()});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.Lines().size(), 1u) << r.out;
    // The better of the two Triads runs and the Compare run; with --all-attempts below it is 2 + 1
    // = 3.
    EXPECT_NE(r.out.find("2 runs in 2 exercises"), std::string::npos) << r.out;
    const std::string text = RunText("pdftotext", {QString::fromStdString(pdf), "-"});
    EXPECT_NE(text.find("Interval comparison"), std::string::npos);
    // All attempts lists both runs of the lesson.
    r = vltest::RunToolArgs(
        {"results", "report", "--all-attempts", "--out", pdf, "--data", dir.path().string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("3 runs in 2 exercises"), std::string::npos) << r.out;

    // Each reason is only a part of the expected message. The last path is refused because its
    // folder "no" does not exist.
    struct Refusal {
        std::vector<std::string> args;
        const char* reason;
    } refusals[] = {
        {{"results", "report", "--out", pdf, "--data", (dir.path() / "none").string()},
         "no data folder"},
        {{"results", "report", "--data", dir.path().string()}, "--out"},
        {{"results", "report", "--out", pdf, "--user", "9", "--data", dir.path().string()},
         "no user 9"},
        {{"results", "report", "--out", (dir.path() / "no" / "dir.pdf").string(), "--data",
          dir.path().string()},
         "could not be written"},
    };
    for (const Refusal& f : refusals) {
        r = vltest::RunToolArgs(f.args);
        EXPECT_EQ(r.code, 2) << f.reason;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(f.reason), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace vl
