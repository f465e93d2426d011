// A class on one shared data folder: writer processes store runs for their own users and for
// one shared user, create users and take class ids, all at the same time, while a reader reads
// every file over and over. Afterwards no run is lost or doubled, every id is unique, every
// file loads clean, and the reader never saw a torn block or record.
//
//   store_class_load [--writers 20] [--runs 200] [--shared 5] [--tries T --interval MS]
//                    [--cancel-every K]
//
// Busy files are tried T times MS ms apart (the program's policy unless given), then the
// "file busy" box is answered Retry, or Cancel for every K-th box with --cancel-every: the run,
// user or id of a cancelled operation is then reported as not stored and must not appear.
// Preloading lock_delay_shim (VL_LOCK_DELAY_US) makes every lock call slow. Prints its figures;
// exit status 0 when every check holds.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/messages.h"
#include "store/data_file.h"
#include "store/results_file.h"
#include "store/user_store.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Starts one reader and several writer processes on a fresh temporary folder, then compares what
// the writers logged with what the files hold. The parent creates the shared user before it forks,
// so its id reaches each child as a plain copy. After the fork no memory is shared, so each child
// reports through its own log file under the root folder and its exit status. The stop file is
// written only when all writers have been waited for, which lets the reader finish with a pass
// over the final state. The parent then parses the logs, loads the store again and counts each
// mismatch as an error.
struct Options {
    int writers = 20, runs = 200, shared = 5, cancelEvery = 0;
    // A negative value means the option was not given, so ApplyPolicy keeps the program's policy.
    // An interval of 0 is applied, while 0 tries is not.
    int tries = -1, interval = -1;
};

// Answers the "file busy" box: Retry, or Cancel for every K-th box.
class BusyAnswers : public vl::MessageSink {
  public:
    explicit BusyAnswers(int cancelEvery) : cancelEvery_(cancelEvery) {}
    vl::MsgResult Show(const std::string&, const std::string& text, vl::MsgButtons buttons,
                       vl::MsgIcon) override {
        // Only a busy file is expected here. A box with other buttons counts as an error, and that
        // makes a writer or the reader exit with status 1.
        if (buttons != vl::MsgButtons::RetryCancel) {
            ++errors;
            std::fprintf(stderr, "[%d] unexpected message: %s\n", getpid(), text.c_str());
            return vl::MsgResult::Ok;
        }
        ++boxes;
        // The box is counted before the test, so with K = 3 the boxes 3, 6 and 9 are cancelled.
        // Each process counts its own boxes.
        if (cancelEvery_ > 0 && boxes % cancelEvery_ == 0) {
            ++cancelled;
            return vl::MsgResult::Cancel;
        }
        return vl::MsgResult::Retry;
    }
    int boxes = 0, cancelled = 0, errors = 0;

  private:
    int cancelEvery_;
};

void ApplyPolicy(const Options& o) {
    if (o.tries > 0) vl::DataFileRetryPolicy().tries = o.tries;
    if (o.interval >= 0) vl::DataFileRetryPolicy().intervalMs = o.interval;
}

// Writer 3 and run 17 give "w3 r17". The pair is unique over the whole load, so a lost or doubled
// run shows by its title. The one space matters: the parent reads the title back from the log as
// two words.
std::string RunTitle(int writer, int run) {
    return "w" + std::to_string(writer) + " r" + std::to_string(run);
}

// A new user with a fresh id; 0 when the id or the save was cancelled.
uint16_t CreateUser(vl::UserStore& store, const std::string& name) {
    // Kind 2 takes a user id; Writer takes class ids with kind 1.
    const uint16_t id = store.NextUniqueId(2);
    if (id == 0) return 0;
    vl::TFileUserV5 u = vl::DefaultUserRecord();
    u.SetId(id);
    u.SetUserName(name);
    u.SetFullName(name);
    return store.SaveUser(u, true) ? id : 0;
}

// One writer process; its log lists ids taken ("user", "class"), users made and runs stored.
int Writer(const fs::path& data, const Options& o, int w, uint16_t sharedUser,
           const fs::path& log) {
    // Replaces the sink inherited from the parent. It is declared before the store, so it outlives
    // every call the store makes to it.
    BusyAnswers answers(o.cancelEvery);
    vl::SetMessageSink(&answers);
    ApplyPolicy(o);
    std::ofstream out(log);
    vl::UserStore store(data);
    uint16_t own[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        // A cancelled save leaves own[k] at 0, so the loop starts again with a new id. The runs
        // below need both users to exist.
        while (own[k] == 0) {
            const uint16_t id = store.NextUniqueId(2);
            if (id == 0) continue;  // cancelled: take another
            // Logged before the save, because the id is used up even when the save is cancelled
            // and must still not be handed out twice.
            out << "id user " << id << "\n";
            vl::TFileUserV5 u = vl::DefaultUserRecord();
            u.SetId(id);
            u.SetUserName("W" + std::to_string(w) + (k ? "B" : "A"));
            if (store.SaveUser(u, true)) {
                own[k] = id;
                out << "user " << id << "\n";
            }
        }
    }
    // With 200 own and 5 shared runs the total is 205 and the step 205 / 5 = 41, so runs 0, 41,
    // 82, 123 and 164 go to the shared user. The sharedDone limit matters when the division leaves
    // a rest: 203 runs with 3 shared have a step of 67, and run 201 would otherwise be a fourth.
    const int total = o.runs + o.shared;
    int sharedDone = 0;
    for (int i = 0; i < total; ++i) {
        // The shared user's runs are spread over the writer's runs.
        const bool toShared = sharedDone < o.shared && i % (total / std::max(1, o.shared)) == 0;
        const uint16_t user = toShared ? sharedUser : own[i % 2];
        sharedDone += toShared;
        vl::TFileResultHeaderV5 h;
        h.SetUserId(user);
        h.SetExercise(static_cast<uint16_t>(1 + i % 3));
        // Each writer starts on a day of its own and its runs lie a thousandth of a day apart, so
        // the starts of different writers do not meet below 1000 runs per writer.
        h.SetStart(46000.0 + w + i / 1000.0);
        h.SetDuration(60 / 86400.0);
        h.SetLessonTitle(RunTitle(w, i));
        h.SetScore(static_cast<uint16_t>(i % 10));
        h.SetQuestions(10);
        // Zero, one or two detail records in turn, so that blocks of different lengths follow each
        // other in a file.
        std::vector<vl::TFileResultExtV5> details;
        for (int d = 0; d < i % 3; ++d)
            details.push_back(vl::TFileResultExtV5::Make(1, 2, "Type " + std::to_string(d)));
        const bool ok = store.AppendResultBlock(h, details);
        out << (ok ? "run " : "lost ") << user << " " << RunTitle(w, i) << "\n";
        // Runs 25, 75, 125 and so on also take a class id, which mixes changes of the id counters
        // with the appends. A cancelled one returns 0 and is not logged.
        if (i % 50 == 25) {
            const uint16_t c = store.NextUniqueId(1);
            if (c) out << "id class " << c << "\n";
        }
    }
    out << "boxes " << answers.boxes << " " << answers.cancelled << "\n";
    // Pushes the buffered lines out now, so that the test of the stream below also notices a log
    // that could not be written.
    out.flush();
    return answers.errors == 0 && out ? 0 : 1;
}

// Reads every file under the read lock until `stop` exists; counts what it saw torn.
int Reader(const fs::path& data, const fs::path& stop, const fs::path& log) {
    // Zero means that a busy box is never cancelled here: the reader keeps trying.
    BusyAnswers answers(0);
    vl::SetMessageSink(&answers);
    long reads = 0, torn = 0;
    vl::UserStore store(data);
    auto readOnce = [&] {
        // With the error code, a results folder that cannot be opened gives an empty loop instead
        // of an exception.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(store.ResultsFolder(), ec)) {
            const std::string n = e.path().filename().string();
            if (n.rfind("Res", 0) != 0 || e.path().extension() != ".da5") continue;
            auto file = vl::OpenDataFileForRead(e.path());
            if (!file) continue;
            vl::LoadedResults r = vl::ReadResults(*file);
            ++reads;
            if (!r.scan.Clean()) {
                ++torn;
                std::fprintf(stderr, "reader: %s not clean (size %llu, tail %llu, %zu damaged)\n",
                             n.c_str(), static_cast<unsigned long long>(r.scan.size),
                             static_cast<unsigned long long>(r.scan.tailOffset),
                             r.scan.damaged.size());
            }
        }
        for (const auto& f : {store.UsersFile(), store.UsersBackupFile()}) {
            if (auto bytes = vl::ReadWholeDataFile(f)) {
                ++reads;
                // A users file must be a whole number of records, each with a good checksum. The
                // loop ends at the first bad record, so a file counts as torn once per read. An
                // empty file passes.
                bool ok = bytes->size() % vl::TFileUserV5::kSize == 0;
                for (size_t off = 0; ok && off < bytes->size(); off += vl::TFileUserV5::kSize) {
                    vl::TFileUserV5 u;
                    std::memcpy(u.b.data(), bytes->data() + off, u.b.size());
                    ok = u.CrcOk();
                }
                if (!ok) {
                    ++torn;
                    std::fprintf(stderr, "reader: %s torn\n", f.c_str());
                }
            }
        }
        if (auto bytes = vl::ReadWholeDataFile(store.CommonFile())) {
            ++reads;
            // The common file is a single record; an empty file is accepted too.
            if (!bytes->empty() && bytes->size() != vl::TFileCommonV5::kSize) ++torn;
        }
    };
    while (!fs::exists(stop))
        readOnce();
    // The stop file appears after the last writer has ended, so this pass sees the final files. It
    // also ensures one pass when the writers finish before the loop starts.
    readOnce();
    // The temporary stream closes at the end of the statement, so the figures are on disk before
    // the process leaves through _exit.
    std::ofstream(log) << reads << " " << torn << " " << answers.boxes << "\n";
    return torn == 0 && answers.errors == 0 ? 0 : 1;
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const int v = std::atoi(argv[i + 1]);
        if (a == "--writers")
            o.writers = v;
        else if (a == "--runs")
            o.runs = v;
        else if (a == "--shared")
            o.shared = v;
        else if (a == "--tries")
            o.tries = v;
        else if (a == "--interval")
            o.interval = v;
        else if (a == "--cancel-every")
            o.cancelEvery = v;
        else
            return Fail("unknown option " + a);
    }
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
    char tmpl[] = "/tmp/vl-class-XXXXXX";
    if (!::mkdtemp(tmpl)) return Fail("no temporary folder");
    const fs::path root = tmpl, data = root / "Data", stop = root / "stop";
    // Set before the forks, so that the reader, which does not call ApplyPolicy itself, inherits
    // the same policy.
    ApplyPolicy(o);
    BusyAnswers parentAnswers(0);
    vl::SetMessageSink(&parentAnswers);

    uint16_t shared = 0;
    {
        vl::UserStore store(data);
        shared = CreateUser(store, "SHARED");
        if (!shared) return Fail("cannot create the shared user");
    }
    const auto t0 = Clock::now();
    const pid_t reader = fork();
    // _exit keeps the child from returning into the parent's code below and from flushing output
    // buffers copied by the fork.
    if (reader == 0) _exit(Reader(data, stop, root / "reader.log"));
    std::vector<pid_t> writers;
    for (int w = 0; w < o.writers; ++w) {
        const pid_t p = fork();
        if (p == 0)
            _exit(Writer(data, o, w, shared, root / ("writer" + std::to_string(w) + ".log")));
        writers.push_back(p);
    }
    int failed = 0;
    for (pid_t p : writers) {
        int st = 0;
        waitpid(p, &st, 0);
        // A writer killed by a signal counts as failed, just like one with a nonzero status.
        failed += !(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
    const double writeSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    std::ofstream(stop) << "stop\n";
    int rst = 0;
    waitpid(reader, &rst, 0);
    int errors = 0;
    // Records the failure and goes on, so one run reports all mismatches and not just the first.
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) {
            ++errors;
            std::fprintf(stderr, "FAILED: %s\n", what.c_str());
        }
    };
    check(failed == 0, std::to_string(failed) + " writers failed");
    check(WIFEXITED(rst) && WEXITSTATUS(rst) == 0, "the reader saw a torn block or record");

    // What the writers say they did.
    std::set<uint16_t> userIds, classIds, users;
    std::map<uint16_t, std::multiset<std::string>> stored;  // user -> run titles
    long lost = 0, boxes = 0, cancelled = 0;
    for (int w = 0; w < o.writers; ++w) {
        std::ifstream in(root / ("writer" + std::to_string(w) + ".log"));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string kind, what;
            s >> kind;
            if (kind == "id") {
                int id = 0;
                s >> what >> id;
                // User and class ids are kept in separate sets, so the same number may occur once
                // in each.
                auto& ids = what == "user" ? userIds : classIds;
                check(ids.insert(static_cast<uint16_t>(id)).second,
                      what + " id " + std::to_string(id) + " handed out twice");
            } else if (kind == "user") {
                int id = 0;
                s >> id;
                users.insert(static_cast<uint16_t>(id));
            } else if (kind == "run" || kind == "lost") {
                int user = 0;
                std::string title, r;
                // The title was logged as two words, "w3" and "r17"; they are joined with a space
                // again below to match the title in the file.
                s >> user >> title >> r;
                if (kind == "run")
                    stored[static_cast<uint16_t>(user)].insert(title + " " + r);
                else
                    ++lost;
            } else if (kind == "boxes") {
                long b = 0, c = 0;
                s >> b >> c;
                boxes += b;
                cancelled += c;
            }
        }
    }
    // The parent took this id itself and it stands in no log, so the duplicate check above cannot
    // notice it.
    check(!userIds.count(shared), "the shared user's id handed out again");

    // What the folder holds.
    vl::UserStore store(data);
    std::map<uint16_t, int> listed;
    for (const auto& u : store.AllUsers()) {
        ++listed[u.record.Id()];
        check(u.record.CrcOk() && !u.fromBackup,
              "user " + std::to_string(u.record.Id()) + " damaged");
    }
    // Indexing the map adds a zero for a user missing from the file, so such a user is reported as
    // listed 0 times.
    for (uint16_t id : users)
        check(listed[id] == 1,
              "user " + std::to_string(id) + " listed " + std::to_string(listed[id]) + " times");
    check(listed[shared] == 1, "the shared user is not listed once");
    for (const auto& [id, n] : listed)
        check(n == 1, "user id " + std::to_string(id) + " in the users file " + std::to_string(n) +
                          " times");
    if (auto backup = vl::ReadWholeDataFile(store.UsersBackupFile()))
        check(backup->size() % vl::TFileUserV5::kSize == 0, "Users.re5 has a torn record");
    store.LoadCommonBlock();
    const uint16_t nextUser = store.CommonBlock().NextUserId();
    // A counter at or below an id already in use would hand that id out again later.
    for (uint16_t id : userIds)
        check(id < nextUser, "user id counter below an id handed out");
    long runs = 0;
    std::set<uint16_t> withRuns(users);
    withRuns.insert(shared);
    for (uint16_t id : withRuns) {
        // LastScan and Results below describe this load, so it has to come first for each user.
        check(store.LoadResults(id), "results of user " + std::to_string(id) + " do not load");
        check(store.LastScan().Clean(), "results of user " + std::to_string(id) + " not clean");
        std::multiset<std::string> found;
        for (const auto& r : store.Results())
            found.insert(r.header.LessonTitle());
        runs += static_cast<long>(found.size());
        // Comparing multisets finds lost, doubled and foreign runs alike. A run logged as "lost"
        // is not in stored, so it fails here if it reached the file after all.
        check(found == stored[id], "user " + std::to_string(id) + ": " +
                                       std::to_string(found.size()) + " runs in the file, " +
                                       std::to_string(stored[id].size()) + " stored");
    }
    const long sharedRuns = static_cast<long>(stored[shared].size());
    long reads = 0, torn = 0, readerBoxes = 0;
    std::ifstream(root / "reader.log") >> reads >> torn >> readerBoxes;

    std::printf("%d writers x (%d own + %d shared runs), %zu users, %zu class ids\n", o.writers,
                o.runs, o.shared, users.size() + 1, classIds.size());
    std::printf("runs in the files: %ld (shared user %ld), reported not stored: %ld\n", runs,
                sharedRuns, lost);
    std::printf(
        "busy boxes: %ld answered (%ld cancelled); reader: %ld reads, %ld torn, %ld boxes\n", boxes,
        cancelled, reads, torn, readerBoxes);
    // The writers run side by side, so the whole time is divided by the runs of one writer: 20.5 s
    // with 205 runs each gives 100 ms.
    std::printf("writers finished in %.1f s (%.1f ms per stored run and process)\n", writeSeconds,
                1000.0 * writeSeconds / std::max(1, o.runs + o.shared));
    std::error_code ec;
    // After a failure the folder stays, with the data files and the logs of all processes, to look
    // into.
    if (errors == 0)
        fs::remove_all(root, ec);
    else
        std::fprintf(stderr, "the folder is kept: %s\n", root.c_str());
    std::printf("%s\n", errors == 0 ? "OK" : "FAILED");
    return errors == 0 ? 0 : 1;
}
