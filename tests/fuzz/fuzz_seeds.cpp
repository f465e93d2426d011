// Writes the seed corpora of the fuzz harnesses with the program's own writers:
//
//   fuzz_seeds OUT SOURCE_DIR
//
// makes OUT/<harness>/ for setup, course, course_source, language, results, users, settings,
// highscore, wav and archive. Course sources and language files are the ones in the source tree.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "base/files.h"
#include "exchange/exchange_files.h"
#include "exchange/user_archive.h"
#include "music/catalog.h"
#include "settings/settings_file.h"
#include "setup/setup_file.h"
#include "sound/mic_wav.h"
#include "store/highscore.h"
#include "store/results_file.h"
#include "store/user_store.h"
#include "tests/fuzz/fuzz_support.h"
#include "tutor/course_compiler.h"

namespace fs = std::filesystem;

namespace {

// Set once in main before the first seed is written; Seed builds its paths from it.
fs::path out;

void Seed(const std::string& harness, const std::string& name, std::span<const uint8_t> bytes) {
    vl::fuzz::WriteBytes(out / harness / name, bytes);
}
// A missing file counts as empty, so a store file that was never written still fills its place
// among the joined parts instead of stopping the run.
std::vector<uint8_t> FileBytes(const fs::path& p) {
    return fs::exists(p) ? vl::ReadWholeFile(p) : std::vector<uint8_t>{};
}

// Six sealed blocks go out twice: once as serialized, once with three kinds of damage in the same
// bytes.
void Results() {
    std::vector<vl::TResultInfo> blocks;
    for (int i = 0; i < 6; ++i) {
        vl::TResultInfo r;
        r.header.SetUserId(7);
        r.header.SetExercise(static_cast<uint16_t>(1 + i % 3));
        r.header.SetStart(vl::EncodeDateTime({2025, 3, 1 + i, 9, 30, 0, 0}));
        // The duration is a fraction of a day: 300 of 86400 seconds, five minutes.
        r.header.SetDuration(300 / 86400.0);
        r.header.SetLessonTitle("Lesson " + std::to_string(i));
        r.header.SetScore(static_cast<uint16_t>(i * 3));
        r.header.SetQuestions(20);
        r.header.SetItem(1, 2, 3);
        // The blocks get 0, 1, 2, 0, 1, 2 detail records, so block lengths differ within one file.
        for (int d = 0; d < i % 3; ++d)
            r.details.push_back(vl::TFileResultExtV5::Make(1, 2, "Custom " + std::to_string(d)));
        // Sealing takes the header and the details together, so it has to follow the last change
        // to either.
        vl::SealResultBlock(r.header, r.details);
        blocks.push_back(r);
    }
    auto bytes = vl::SerializeResults(blocks);
    Seed("results", "clean", bytes);
    auto damaged = bytes;
    // The offsets count from the start of the clean bytes. The flip at 300 lies before the
    // insertion at 600, so neither shifts the other. With 40 bytes added and 100 cut, the result
    // is 60 bytes shorter than the clean file. The blocks must serialize to at least 600 bytes for
    // the insertion point to exist.
    damaged[300] ^= 0x10;                          // a bad checksum
    damaged.insert(damaged.begin() + 600, 40, 0);  // a zero-filled stretch
    damaged.resize(damaged.size() - 100);          // an append cut short
    Seed("results", "damaged", damaged);
}

void Users(const fs::path& scratch) {
    vl::UserStore store(scratch);
    store.LoadCommonBlock();
    const char* names[] = {"ANNA", "BEN", "CLARA"};
    for (int i = 0; i < 3; ++i) {
        vl::TFileUserV5 u = vl::DefaultUserRecord();
        u.SetId(store.NextUniqueId(2));
        u.SetUserName(names[i]);
        u.SetFullName(std::string(names[i]) + " Example");
        // ANNA and BEN belong to class 1. CLARA gets 0, an id that no class record below carries.
        u.SetClassId(static_cast<int16_t>(i == 2 ? 0 : 1));
        store.SaveUser(u, true);
    }
    (void)store.NextUniqueId(1);
    vl::tChordData catalog = vl::BuiltInCatalog();
    store.LoadCustomNames(catalog);
    store.SaveCustomNames(catalog);
    // The class records are built here as raw bytes, one after the other, and do not pass through
    // the store. No user belongs to class 2.
    std::vector<uint8_t> classes;
    for (int id = 1; id <= 2; ++id) {
        vl::TFileClassV5 c;
        c.setStr<39>(vl::TFileClassV5::kName, "Class " + std::to_string(id));
        c.set<uint16_t>(vl::TFileClassV5::kId, static_cast<uint16_t>(id));
        classes.insert(classes.end(), c.b.begin(), c.b.end());
    }
    Seed("users", "folder",
         vl::fuzz::JoinFiles({FileBytes(store.UsersFile()), FileBytes(store.UsersBackupFile()),
                              FileBytes(store.CommonFile()), classes,
                              FileBytes(store.ChordFile())}));
    Seed("users", "users-only", vl::fuzz::JoinFiles({FileBytes(store.UsersFile())}));

    // An exported user with results, as the export writes it.
    auto anna = store.FindUser(0, "ANNA", false);
    // The run carries the id the store gave ANNA and is appended before the exchange files are
    // built, so it is already in the store when her export is collected.
    vl::TFileResultHeaderV5 run;
    run.SetUserId(anna->Id());
    run.SetExercise(1);
    run.SetStart(vl::EncodeDateTime({2025, 3, 1, 9, 30, 0, 0}));
    run.SetQuestions(10);
    store.AppendResultBlock(run, std::vector{vl::TFileResultExtV5::Make(1, 2, "Custom")});
    auto set = vl::BuildExchangeFiles(store, *anna, 5, scratch / "Common").set;
    vl::WriteUserArchive(scratch / "anna.zip", set->files);
    Seed("archive", "anna.zip", FileBytes(scratch / "anna.zip"));
}

void Settings(const fs::path& scratch) {
    // Both users are loaded from and saved to the same folder, and the one settings file found
    // there becomes the seed.
    for (uint16_t user : {1, 3}) {
        vl::ProgramSettings s;
        s.Load(scratch, user, vl::LanguageChoice{}, vl::WorkArea{0, 0, 1920, 1080});
        s.Save(scratch, user);
    }
    auto bytes = FileBytes(vl::SettingsFileOf(scratch));
    bytes.insert(bytes.begin(), uint8_t{3});  // the harness's first byte picks the user
    Seed("settings", "two-users", bytes);
}

void HighScores(const fs::path& scratch) {
    const auto course = scratch / "course.tut";
    vl::HighScoreCourse c{"First steps", {}};
    // Entries 0 to 12 rise in steps of two from 0 to 24; entries 13 to 19 stay at 24.
    for (int e = 0; e < 20; ++e)
        c.table[e] = static_cast<int16_t>(e < 13 ? 2 * e : 24);
    auto header = [&] { return std::optional<vl::HighScoreCourse>(c); };
    vl::UpdateHighScore(course, header, {7, "Anna", "Class 1"}, 1, 80, 1);
    vl::UpdateHighScore(course, header, {9, "Ben", ""}, 2, 40, 2);
    // User 7 comes a second time, so the file has been through an update for a returning user as
    // well as for new ones.
    vl::UpdateHighScore(course, header, {7, "Anna", "Class 1"}, 3, 100, 1);
    Seed("highscore", "two-users", FileBytes(vl::HighScoreFileOf(course)));
}

void Wav() {
    vl::MonoSound s{44100, {}};
    // A sawtooth with a period of 50 samples: it climbs from -1.0 through 0 at sample 25 to 0.96
    // at sample 49, then starts again, eight times in all.
    for (int i = 0; i < 400; ++i)
        s.samples.push_back(static_cast<float>((i % 50) / 25.0 - 1.0));
    Seed("wav", "mono16", vl::EncodeWav16(s));
    // Each channel holds a different constant, so left and right stay distinguishable in the file.
    std::vector<float> left(200, 0.5f), right(200, -0.25f);
    Seed("wav", "stereo16", vl::EncodeWavChannels16({left, right}, 8000));
}

}  // namespace

// Returns 2 for wrong arguments, 1 when a course source does not compile, and 0 when all seeds are
// written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds OUT SOURCE_DIR\n");
        return 2;
    }
    vl::fuzz::Quiet();
    out = argv[1];
    const fs::path src = argv[2];
    fs::create_directories(out);
    // The working folder lies inside the output folder and is removed at the end, so it does not
    // stay behind among the corpora.
    const fs::path scratch = fs::absolute(out / ".scratch");

    Seed("setup", "v5", vl::SetupFileBytes(vl::DefaultSetup(), false));
    Seed("setup", "v4", vl::SetupFileBytes(vl::DefaultSetup(), true));

    for (const auto& e : fs::directory_iterator(src / "tests" / "data" / "courses")) {
        if (e.path().extension() != ".course") continue;
        const auto text = vl::ReadWholeFile(e.path());
        // The source is stored before it is compiled, so a source that fails to compile is still
        // left as a seed when the run stops.
        Seed("course_source", e.path().filename().string(), text);
        try {
            // Setup files named in a course are looked up beside the course source.
            const auto c = vl::CompileCourse(
                std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                e.path().parent_path());
            Seed("course", e.path().stem().string() + ".tut", c.Bytes());
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "%s: %s\n", e.path().c_str(), ex.what());
            return 1;
        }
    }
    for (const auto& e : fs::directory_iterator(src / "Language")) {
        if (e.path().extension() != ".lan") continue;
        auto bytes = vl::ReadWholeFile(e.path());
        bytes.insert(bytes.begin(), uint8_t{0});  // the harness's first byte picks CP1252
        Seed("language", e.path().filename().string(), bytes);
    }
    Results();
    // Users, settings and high scores each work in a folder of their own, so none of them meets
    // files another has written.
    fs::create_directories(scratch / "users");
    Users(scratch / "users");
    fs::create_directories(scratch / "settings");
    Settings(scratch / "settings");
    fs::create_directories(scratch / "highscore");
    HighScores(scratch / "highscore");
    Wav();
    // By now the seeds hold copies of the bytes, so nothing needs the working files any more.
    fs::remove_all(scratch);
    return 0;
}
