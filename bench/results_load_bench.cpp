// Loads and summarises a results file of 100,000 blocks and prints the time and peak memory;
// then loads 4 MiB files with a damaged stretch of 3 MiB in the middle (zero-filled, noise,
// and small numbers that make every offset look like a possible block), where the reader
// searches for the next readable block.
//
//   build/bench/results_load_bench [BLOCKS]
//   build/bench/results_load_bench --damaged      (the damaged files only)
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
#include <random>
#include <string>
#include <vector>

#include "base/messages.h"
#include "store/results_file.h"
#include "store/user_store.h"

namespace {

// On Linux ru_maxrss is the high-water mark of the process in KiB. It never falls when memory is
// freed, so a reading covers whatever the process did before, which is why loading is measured in
// a process that has not built the blocks itself.
long PeakKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The index alone decides what a block holds, so a file built in several calls continues the
// sequence when `first` goes on from the last count. Block 10, for example, gets exercise 1 + 10 %
// 3 = 2 and score 10, and as a multiple of ten it is followed by its three extension records.
std::vector<uint8_t> MakeBlocks(int blocks, int first = 0) {
    std::vector<uint8_t> out;
    for (int i = first; i < first + blocks; ++i) {
        vl::TFileResultHeaderV5 h;
        h.SetUserId(7);
        h.SetExercise(static_cast<uint16_t>(1 + i % 3));
        // Times are fractions of a day: 300 / 86400 is five minutes, and successive blocks start
        // 1/50 day, or 28.8 minutes, apart.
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
        // Sealing takes the header together with its extension records, so it comes after the last
        // field is set and before the bytes are copied out.
        vl::SealResultBlock(h, d);
        out.insert(out.end(), h.b.begin(), h.b.end());
        for (const auto& x : d)
            out.insert(out.end(), x.b.begin(), x.b.end());
    }
    return out;
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // Truncating lets each kind of damage replace the file of the kind before at the same path.
    // The stream closes on return, so the load that follows reads the complete file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void MakeFile(const std::filesystem::path& path, int blocks) {
    WriteFile(path, MakeBlocks(blocks));
}

// 4 MiB: half a MiB of blocks, 3 MiB of damage, blocks to the end.
int Damaged(const std::filesystem::path& dataFolder) {
    vl::RecordingMessageSink reports;  // the damage reports: not shown
    vl::SetMessageSink(&reports);
    const size_t total = 4u << 20, damaged = 3u << 20;
    const char* kinds[] = {"no damage", "zero-filled", "noise", "small numbers"};
    // A fixed seed gives the same noise on each run, which keeps the timings comparable.
    std::mt19937 random(4);
    std::printf(
        "4 MiB results file with a damaged stretch of 3 MiB (best and median of 5;\n"
        "the first without damage, all blocks):\n");
    for (int kind = 0; kind < 4; ++kind) {
        std::vector<uint8_t> bytes = MakeBlocks(1700);
        const size_t before = bytes.size();
        // Kind 0 skips this loop, so the filling loop below brings that file up to size with
        // blocks alone. For kind 3 the even offsets get 0 to 120 and the odd ones 0, so a
        // little-endian 16-bit read at an even offset gives a small number.
        for (size_t i = 0; kind > 0 && i < damaged; ++i)
            bytes.push_back(kind == 1   ? 0
                            : kind == 2 ? static_cast<uint8_t>(random())
                                        : (i % 2 ? 0 : static_cast<uint8_t>(random() % 121)));
        int next = 1700;
        // Blocks are added in batches of 100, so the file reaches 4 MiB and may run past it by
        // less than one batch. No block is cut off at the end.
        while (bytes.size() < total) {
            auto more = MakeBlocks(100, next);
            next += 100;
            bytes.insert(bytes.end(), more.begin(), more.end());
        }
        WriteFile(vl::ResultsFilePath(dataFolder, 7), bytes);
        std::vector<double> ms;
        size_t blocks = 0, stretches = 0;
        for (int round = 0; round < 5; ++round) {
            // A new store each round keeps results of the previous round out of the timing;
            // constructing it is not timed.
            vl::UserStore store(dataFolder);
            auto t0 = std::chrono::steady_clock::now();
            store.LoadResults(7);
            auto t1 = std::chrono::steady_clock::now();
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            blocks = store.Results().size();
            // Reset in each round, so the printed count is that of the last load and not five
            // times as much.
            stretches = 0;
            for (const auto& r : store.Results())
                stretches += !r.ChecksumOk();
        }
        // With five sorted times the front is the best and index 2 the median.
        std::sort(ms.begin(), ms.end());
        std::printf(
            "  %-14s %.2f MiB, damage at %zu: %zu blocks (%zu damaged), load best %.1f ms, "
            "median %.1f ms\n",
            kinds[kind], bytes.size() / 1048576.0, before, blocks, stretches, ms.front(), ms[2]);
    }
    // The sink was given by address and `reports` ends with this function, so it is detached
    // before returning.
    vl::SetMessageSink(nullptr);
    return 0;
}

int Load(const std::filesystem::path& dataFolder) {
    vl::SetMessageSink(nullptr);
    // Read before the first store exists, so the printed pair shows how much the loading added.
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
        // Both figures are read after the clock has stopped and come from the last round.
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
    // The form with --load and a folder is the one the child process below is started with.
    if (argc == 3 && std::string(argv[1]) == "--load") return Load(argv[2]);
    // The process id keeps the folders of benchmarks running at the same time apart.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vl-bench-" + std::to_string(getpid()));
    std::filesystem::path data = dir / "Data";
    if (argc == 2 && std::string(argv[1]) == "--damaged") {
        int rc = Damaged(data);
        std::filesystem::remove_all(dir);
        return rc;
    }
    int blocks = argc > 1 ? std::atoi(argv[1]) : 100000;
    MakeFile(vl::ResultsFilePath(data, 7), blocks);
    std::printf("results file: %d blocks, %.1f MiB\n", blocks,
                std::filesystem::file_size(vl::ResultsFilePath(data, 7)) / 1048576.0);
    // Flushed before the child starts, so that this line comes before the child's output even when
    // stdout is a pipe or a file.
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        // execl returns only when it fails. _exit then ends the child without running the parent's
        // exit handlers or flushing stdio buffers copied by fork.
        execl("/proc/self/exe", argv[0], "--load", data.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    // The folder may go only after the child has ended, since the child reads the results file in
    // it.
    waitpid(pid, &status, 0);
    std::filesystem::remove_all(dir);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    std::fflush(stdout);
    int rc = Damaged(data);
    std::filesystem::remove_all(dir);
    return rc;
}
