// Loads and summarises a results file of 100,000 blocks and prints the time and peak memory.
//
//   build/bench/results_load_bench [BLOCKS]
//
// The file is written first (one block in ten with three user-defined answer types), then a
// fresh copy of this program loads it, so the peak memory is that of loading alone.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/messages.h"
#include "store/results_file.h"
#include "store/user_store.h"

namespace {

long PeakKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void MakeFile(const std::filesystem::path& path, int blocks) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<uint8_t> buf;
    for (int i = 0; i < blocks; ++i) {
        vl::TFileResultHeaderV5 h;
        h.SetUserId(7);
        h.SetExercise(static_cast<uint16_t>(1 + i % 3));
        h.SetStart(44000.0 + i / 50.0);
        h.SetDuration(300 / 86400.0);
        h.SetAnswerTime(40 / 86400.0);
        h.SetLessonTitle("Lesson " + std::to_string(i % 40));
        h.SetScore(static_cast<uint16_t>(i % 21));
        h.SetQuestions(20);
        for (int k = 1; k <= 27; ++k)
            h.SetItem(k, 1, 2);
        std::vector<vl::TFileResultExtV5> d;
        if (i % 10 == 0)
            for (int j = 0; j < 3; ++j)
                d.push_back(vl::TFileResultExtV5::Make(1, 2, "Custom " + std::to_string(j)));
        vl::SealResultBlock(h, d);
        out.write(reinterpret_cast<const char*>(h.b.data()), h.b.size());
        for (const auto& x : d)
            out.write(reinterpret_cast<const char*>(x.b.data()), x.b.size());
    }
}

int Load(const std::filesystem::path& dataFolder) {
    vl::SetMessageSink(nullptr);
    long before = PeakKiB();
    std::vector<double> ms;
    size_t blocks = 0;
    uint32_t questions = 0;
    for (int round = 0; round < 5; ++round) {
        vl::UserStore store(dataFolder);
        vl::TFileUserV5 user = vl::DefaultUserRecord();
        user.SetId(7);
        store.MakeCurrentUser(user);
        store.recentDays = 100000;  // every run counts as recent: the whole file is summed
        auto t0 = std::chrono::steady_clock::now();
        store.LoadResults(7);
        store.CalculateUser(store.CurrentUser()->data, true);
        auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        blocks = store.Results().size();
        questions = store.CurrentUser()->data.calc.Item(1).recentQuestionSum;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("blocks loaded: %zu (exercise 1 questions summed: %u)\n", blocks, questions);
    std::printf("load + summarise: best %.1f ms, median %.1f ms (5 rounds)\n", ms.front(), ms[2]);
    std::printf("peak memory: %.1f MiB (%.1f MiB before loading)\n", PeakKiB() / 1024.0,
                before / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--load") return Load(argv[2]);
    int blocks = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vl-bench-" + std::to_string(getpid()));
    std::filesystem::path data = dir / "Data";
    MakeFile(vl::ResultsFilePath(data, 7), blocks);
    std::printf("results file: %d blocks, %.1f MiB\n", blocks,
                std::filesystem::file_size(vl::ResultsFilePath(data, 7)) / 1048576.0);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        execl("/proc/self/exe", argv[0], "--load", data.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::filesystem::remove_all(dir);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
