// Opens the result window on a results file of 100,000 runs and prints the time from the open
// (reading the file included) to the first paint of the grid with its rows, with only the best
// attempts and with all attempts, each the median of several opens from a fresh store. The
// plots are timed apart (they are built when their tab is first shown).
//
//   QT_QPA_PLATFORM=offscreen build/bench/results_window_bench [RUNS] [REPEATS]
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/messages.h"
#include "settings/settings_record.h"
#include "store/user_store.h"
#include "ui/results_window.h"

namespace {

// Notes the first paint of the grid's rows.
class FirstPaint : public QObject {
  public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

void WriteRuns(vl::UserStore& store, int runs) {
    std::vector<vl::TResultInfo> blocks(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        vl::TFileResultHeaderV5& h = blocks[static_cast<size_t>(i)].header;
        h.SetUserId(7);
        // Mostly chord identification, the exercise the window opens on.
        h.SetExercise(static_cast<uint16_t>(i % 10 < 7 ? 1 : (i % 10 < 9 ? 2 : 3)));
        h.SetStart(44000.0 + i / 50.0);
        h.SetDuration(300 / 86400.0);
        h.SetAnswerTime(40 / 86400.0);
        if (i % 4 == 0) {
            h.SetCourseTitle("Standard course");
            h.SetLessonNumber(static_cast<uint16_t>(1 + i % 16));
            h.SetLessonQuestions(20);
        }
        h.SetLessonTitle("Lesson " + std::to_string(i % 40));
        h.SetScore(static_cast<uint16_t>(i % 21));
        h.SetQuestions(20);
        for (int k = 1; k <= 27; ++k)
            h.SetItem(k, static_cast<uint16_t>(k % 3), 2);
        vl::SealResultBlock(h, {});
    }
    store.ReplaceResultList(7, std::move(blocks));
    if (!store.RewriteResults(7)) std::exit(1);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 7;
    QApplication app(argc, argv);
    vl::RecordingMessageSink quiet;
    vl::SetMessageSink(&quiet);
    const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                       ("vl_results_window_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    vl::TFileUserV5 user = vl::DefaultUserRecord();
    user.SetId(7);
    user.SetFullName("Bench_User");
    {
        vl::UserStore store(data);
        store.MakeCurrentUser(user);
        WriteRuns(store, runs);
    }
    std::printf("results window on %d runs (%.1f MiB), median of %d opens from a fresh store\n",
                runs, std::filesystem::file_size(vl::ResultsFilePath(data, 7)) / 1048576.0,
                repeats);
    for (bool bestOnly : {true, false}) {
        std::vector<double> open, plots;
        int rows = 0;
        for (int r = 0; r < repeats; ++r) {
            vl::UserStore store(data);
            store.MakeCurrentUser(user);
            vl::SettingsRecord record = vl::DefaultSettingsBlock();
            record.SetOn(vl::setting::kStatsBestOnly, bestOnly);
            QElapsedTimer t;
            t.start();
            vl::ResultsWindow w(store, record);
            FirstPaint first;
            w.Grid()->viewport()->installEventFilter(&first);
            w.Open(1);
            while (!first.painted)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            open.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            rows = w.Model()->rowCount();
            t.restart();
            w.Tabs()->setCurrentIndex(1);
            QApplication::processEvents();
            plots.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        }
        std::printf(
            "  %-13s %6d rows: first rows shown after %7.1f ms (min %.1f, max %.1f); "
            "plots %.1f ms\n",
            bestOnly ? "best attempts" : "all attempts", rows, Median(open),
            *std::min_element(open.begin(), open.end()),
            *std::max_element(open.begin(), open.end()), Median(plots));
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    vl::SetMessageSink(nullptr);
    return 0;
}
