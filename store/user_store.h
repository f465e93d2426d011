// The user and result store: the user records, the per-user results, the class list and the
// id counters below the data folder, and the statistics the user list and result views show.
//
// Files below the data folder:
//   Users.da5            user records (TFileUserV5), Results/Users.re5 their backup copy
//   Results/ResNNN.da5   the results of user NNN
//   Common.da5           the id counters; Class.da5 the classes; Chord.da5 user answer types
// Every file is opened per operation (data_file.h) and every rewrite replaces the file whole,
// so a crash never leaves a user with less than before.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "music/chord_data.h"
#include "store/records.h"
#include "store/results_file.h"

namespace vl {

// The statistics of one exercise for one user.
struct TCalculateItem {
    TDateTime lastDate = 0;
    std::string lastTitle;   // lesson or setup of the last run
    std::string lastCourse;  // tutor course of the last run
    uint16_t lastScore = 0;
    uint16_t lastQuestions = 0;
    // Sums over the recent runs; kept apart and wide enough that one never spills into the other.
    uint32_t recentScoreSum = 0;  // after the pass: average per run for point exercises
    uint32_t recentQuestionSum = 0;
    TDateTime recentDuration = 0;
    TDateTime recentAnswerTime = 0;  // after the pass: average per question
    int32_t recentRuns = 0;
};

struct TCalculated {
    bool calculated = false;
    std::array<TCalculateItem, 12> items{};  // exercises 1..12
    std::string courseTitle;
    std::string className;
    std::string displayName;
    const TCalculateItem& Item(int exercise) const {
        return items[static_cast<size_t>(exercise - 1)];
    }
};

struct TUserCollection {
    TFileUserV5 record;
    TCalculated calc;
};

class TUserInfo {
  public:
    TUserCollection data;
    TFileUserV5& Record() { return data.record; }
    const TFileUserV5& Record() const { return data.record; }
};

// A user as listed from Users.da5.
struct StoredUser {
    TFileUserV5 record;
    bool fromBackup = false;  // the main file's record was damaged; this is the backup copy
};

// The login the program runs under (login name and the full name of the account, if known).
struct LoginInfo {
    std::string loginName;
    std::string fullName;
};

// Results/ResNNN.da5 below a data folder, without creating anything.
std::filesystem::path ResultsFilePath(const std::filesystem::path& dataFolder, int userId);

class UserStore {
  public:
    explicit UserStore(std::filesystem::path dataFolder);

    const std::filesystem::path& DataFolder() const { return data_; }
    std::filesystem::path UsersFile() const { return data_ / "Users.da5"; }
    std::filesystem::path UsersBackupFile() const { return data_ / "Results" / "Users.re5"; }
    std::filesystem::path CommonFile() const { return data_ / "Common.da5"; }
    std::filesystem::path ClassFile() const { return data_ / "Class.da5"; }
    std::filesystem::path ChordFile() const { return data_ / "Chord.da5"; }
    std::filesystem::path ResultsFolder() const { return data_ / "Results"; }
    // Results/Res007.da5 for user 7; 0 means the current user. Creates the Results folder.
    std::filesystem::path ResultsFileName(int userId) const;

    // ---- users -----------------------------------------------------------------------------
    // Finds a user by id (when not 0) or by login name without regard to case (when not
    // empty). A damaged record is taken from the backup, and the main file repaired from it.
    // The found record's user name is upper-cased. With makeCurrent it becomes the current
    // user's record (lesson pointers capped).
    std::optional<TFileUserV5> FindUser(uint16_t id, std::string_view name, bool makeCurrent);
    // Re-reads the record with the same id; false when it is not there.
    bool ReloadUser(TFileUserV5& record);
    // Writes the record (checksum updated) into Users.da5, replacing the one with its id or
    // appending, and with `withBackup` into Users.re5 as well.
    bool SaveUser(TFileUserV5& record, bool withBackup);
    // Every user of Users.da5 in file order; damaged records are taken from the backup when it
    // holds a good copy, else left out.
    std::vector<StoredUser> AllUsers();

    TUserInfo* CurrentUser() { return current_.get(); }
    TUserInfo& MakeCurrentUser(const TFileUserV5& record);

    // The start-up choice: the user whose login name is the account's, else (no login) user 1;
    // when there is none, a new user of access level 5 is created with a fresh id.
    // `loadSettings` runs for a new user once its id is known (the settings follow the id);
    // `askFullName` is asked only when neither the account nor the login give a name.
    // Returns whether a user is current afterwards.
    bool ChooseStartupUser(const LoginInfo& login,
                           const std::function<void(uint16_t id)>& loadSettings = {},
                           const std::function<std::string()>& askFullName = {});

    // ---- id counters (Common.da5) ----------------------------------------------------------
    void LoadCommonBlock();
    // Writes the in-memory block; unless keepCounters, the file's counters win so that a save
    // never moves a counter back.
    bool SaveCommonBlock(bool keepCounters);
    // Kind 1 class, 2 user: returns the next id and counts on; 0 on failure. Ids never wrap
    // around to 0.
    uint16_t NextUniqueId(int kind);
    const TFileCommonV5& CommonBlock() const { return common_; }

    // ---- classes ----------------------------------------------------------------------------
    void LoadClasses();
    // The class name, or empty when unknown (loads the list on first use).
    std::string ClassNameOf(int classId);
    const std::vector<TFileClassV5>& Classes() const { return classes_; }

    // ---- user-defined answer types (Chord.da5) ---------------------------------------------
    // Puts the stored entries into the user entries of the catalogue and remembers which
    // entries were in use.
    void LoadCustomNames(tChordData& catalog);
    // Writes every user entry in use now or at the last load or save (an entry emptied since
    // is written empty).
    bool SaveCustomNames(const tChordData& catalog);

    // ---- results ----------------------------------------------------------------------------
    // Reads the user's results into the result list (0 = current user); false when the file
    // could not be opened. Damaged blocks are in the list, marked.
    bool LoadResults(int userId);
    const std::vector<TResultInfo>& Results() const { return results_; }
    // Hands the user's results (0 = current user) to `use`: the result list when it holds
    // them, else the file's, read without touching the result list and its views. False when
    // the file could not be read.
    bool UseResultsOf(int userId, const std::function<void(std::span<const TResultInfo>)>& use);
    std::vector<TResultInfo>& Results() { return results_; }
    int LoadedResultsUser() const { return loadedUser_; }
    const ResultsScan& LastScan() const { return lastScan_; }
    // Seals (count, checksum) and appends one block to the results file of the header's user.
    // When the result list holds that user's results, the block is added to it as well.
    bool AppendResultBlock(const TFileResultHeaderV5& header,
                           std::span<const TFileResultExtV5> details);
    // Puts a list built elsewhere (conversions, imports) in place as the user's result list.
    void ReplaceResultList(int userId, std::vector<TResultInfo> blocks);
    // Writes the result list as the complete content of the user's results file.
    bool RewriteResults(int userId);
    // Removes the blocks started on or before `day` (and dead blocks, and the remains of an
    // interrupted append); returns how many, nullopt on failure. Damaged blocks after the day
    // are kept as they are.
    std::optional<int> DeleteResultsBefore(int userId, TDateTime day);

    // The view list over the result list (references, never owners).
    void SelectResults(int exercise, bool bestOnly, bool tutorOnly, TDateTime fromDate);
    const std::vector<TResultInfo*>& ViewList() const { return view_; }

    // ---- statistics -------------------------------------------------------------------------
    // With `full`, the per-exercise statistics from the user's results; always the course
    // title, class name and display name.
    void CalculateUser(TUserCollection& user, bool full);
    // Runs CalculateUser for the users list (only those not yet calculated unless `all`).
    void CalculateAllUsers(bool all);
    // The users list filtered by access groups (bit 0 levels 1 and 5, bit 1 level 2, bit 2
    // level 3; -1 all) and class (-1 all), in the order of the display names. Until
    // LoadUsersList has run, the list is the current user alone.
    std::vector<TUserInfo*> UsersInList(int groups, int classId);
    // Fills the users list with every user of Users.da5; the current user's entry is the
    // current user itself. Returns how many users the list holds.
    size_t LoadUsersList();

    // Days counted as recent before today; the period menu of the result view sets it.
    int recentDays = 6;
    // The title of the user's current course (the tutor supplies it); nullopt when unknown.
    std::function<std::optional<std::string>(const TFileUserV5&)> courseTitleOf;

  private:
    int ResolveUser(int userId) const;
    std::optional<LoadedResults> ReadResultsFile(int uid);
    // Reads the user records of a file; nullopt when it could not be opened.
    std::optional<std::vector<TFileUserV5>> ReadUserFile(const std::filesystem::path& path);
    bool SaveUserInto(const std::filesystem::path& path, const TFileUserV5& record,
                      bool onlyGoodMatch, const std::string& message);
    void ReportResultsWriteFailure(const std::string& detail);

    std::filesystem::path data_;
    std::unique_ptr<TUserInfo> current_;
    std::vector<std::unique_ptr<TUserInfo>> others_;  // the users list without the current user
    bool usersListLoaded_ = false;
    TFileCommonV5 common_;
    std::vector<TFileClassV5> classes_;
    bool classesLoaded_ = false;
    std::vector<TResultInfo> results_;
    int loadedUser_ = -1;
    ResultsScan lastScan_;
    std::vector<TResultInfo*> view_;
    std::array<std::array<uint8_t, kCatalogEntries>, 5> customSnapshot_{};
};

// The catalogue section whose user entries an exercise's own names (Chord.da5) fill: chords
// (1), intervals (2), inversions (7), scales (8), progressions (10); nothing for the others.
std::optional<CatalogSection> CustomNameSection(int exercise);

}  // namespace vl
