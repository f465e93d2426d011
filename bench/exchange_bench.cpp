// Export and import of a user with many runs: the archive written, the import into a fresh
// folder, a second import that finds every run there (and writes nothing), and an import of
// half new runs into a user who has the other half. Prints the times of the median of five.
//
//   build/bench/exchange_bench [RUNS]        (100,000 by default)
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "base/files.h"
#include "base/messages.h"
#include "exchange/exchange_files.h"
#include "exchange/user_import.h"
#include "store/results_file.h"
#include "store/user_store.h"

namespace fs = std::filesystem;

namespace {

// Builds runs numbered first to first + n - 1. The content depends only on the user and the
// number, so two calls with the same user and overlapping ranges give equal runs there.
std::vector<vl::TResultInfo> Runs(uint16_t user, int n, int first) {
    std::vector<vl::TResultInfo> out;
    for (int i = first; i < first + n; ++i) {
        vl::TResultInfo r;
        r.header.SetUserId(user);
        r.header.SetExercise(static_cast<uint16_t>(1 + i % 3));
        // The step of 1/500 gives each run a start of its own.
        r.header.SetStart(vl::EncodeDateTime({2020, 1, 1, 0, 0, 0, 0}) + i / 500.0);
        r.header.SetQuestions(20);
        r.header.SetScore(static_cast<uint16_t>(i % 21));
        r.header.SetLessonTitle("Lesson " + std::to_string(i % 40));
        // Every tenth run carries three details: 100,000 runs from 0 hold 30,000 of them.
        if (i % 10 == 0)
            for (int d = 0; d < 3; ++d)
                r.details.push_back(vl::TFileResultExtV5::Make(1, 2, "Own " + std::to_string(d)));
        // Takes header and details together, so it comes after both are filled in.
        vl::SealResultBlock(r.header, r.details);
        out.push_back(std::move(r));
    }
    return out;
}

// Only run is timed; setup, which may be empty, goes before each round. Five sorted times give
// ms[2], the third. times must be at least 1.
double MedianMs(int times, const std::function<void()>& setup, const std::function<void()>& run) {
    std::vector<double> ms;
    for (int i = 0; i < times; ++i) {
        if (setup) setup();
        const auto t0 = std::chrono::steady_clock::now();
        run();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // At least 2, so that half of the runs is never zero.
    const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100000;
    vl::StderrMessageSink sink;
    vl::SetMessageSink(&sink);
    char tmpl[] = "/tmp/vl-exchange-bench-XXXXXX";
    // mkdtemp writes the final name into tmpl, so root is taken from it only afterwards.
    if (!::mkdtemp(tmpl)) return 1;
    const fs::path root = tmpl;
    const fs::path source = root / "source" / "Data", target = root / "target" / "Data";
    vl::UserStore store(source);
    store.ChooseStartupUser({"jdoe", "Jane_Doe"});
    const vl::TFileUserV5 user = store.CurrentUser()->Record();
    // The results file is written directly, under the id of the user just chosen.
    vl::WriteFileAtomic(vl::ResultsFilePath(source, user.Id()),
                        vl::SerializeResults(Runs(user.Id(), runs, 0)));
    const fs::path zip = root / "jane.zip";
    const uint64_t size = fs::file_size(vl::ResultsFilePath(source, user.Id()));

    // Each round exports to the same path, and the imports below read the archive left there. A
    // failed export is reported, but the bench goes on.
    const double exportMs = MedianMs(5, {}, [&] {
        auto r = vl::ExportUserData(store, user, 5, zip, root / "Common");
        if (!r.ok) std::fprintf(stderr, "export failed: %s\n", r.failure.Line().c_str());
    });
    vl::ImportTarget t;
    t.commonFolder = root / "target" / "Common";
    // Removes root/target as a whole, so the Common folder goes with Data. The error code keeps a
    // failure from throwing.
    auto fresh = [&] {
        std::error_code ec;
        fs::remove_all(target.parent_path(), ec);
    };
    int added = 0, known = 0;
    // Opening the store is part of the measured time. The count kept is that of the last round.
    const double importMs = MedianMs(5, fresh, [&] {
        vl::UserStore to(target);
        added = vl::ImportUserArchive(to, zip, t).runsAdded;
    });
    // No setup here: it relies on the folder left by the last fresh import, so it must follow that
    // measurement.
    const double againMs = MedianMs(5, {}, [&] {
        vl::UserStore to(target);
        known = vl::ImportUserArchive(to, zip, t).runsKnown;
    });
    // Half of the runs there already.
    int half = 0;
    // The archive holds runs 0 to runs - 1, and the setup writes the first runs / 2 of them: with
    // 100,000, the user starts with 50,000.
    const double mergeMs = MedianMs(
        5,
        [&] {
            // Each round starts over, since the import before it has added the other half. This
            // store is gone before the timed part opens its own.
            fresh();
            vl::UserStore to(target);
            to.ChooseStartupUser({"jdoe", "Jane_Doe"});
            vl::WriteFileAtomic(vl::ResultsFilePath(target, to.CurrentUser()->Record().Id()),
                                vl::SerializeResults(Runs(2, runs / 2, 0)));
        },
        [&] {
            vl::UserStore to(target);
            half = vl::ImportUserArchive(to, zip, t).runsAdded;
        });
    std::printf("%d runs, results file %.1f MiB, archive %.1f MiB\n", runs, size / 1048576.0,
                fs::file_size(zip) / 1048576.0);
    std::printf("export to the archive         %8.1f ms\n", exportMs);
    std::printf("import into a fresh folder    %8.1f ms (%d runs added)\n", importMs, added);
    std::printf("import again (nothing new)    %8.1f ms (%d runs there already)\n", againMs, known);
    std::printf("import, half of it new        %8.1f ms (%d runs added)\n", mergeMs, half);
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
