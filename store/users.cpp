// Users.da5 and its backup Users.re5, and the start-up choice of the user.
#include <set>

#include "base/codepage.h"
#include "base/files.h"
#include "base/messages.h"
#include "base/texts.h"
#include "store/data_file.h"
#include "store/names.h"
#include "store/store_texts.h"
#include "store/user_store.h"

namespace vl {
namespace {

// Both members can be set at once: with a damaged record of id 7 followed by a good one, `found`
// holds the second and `damaged` is true.
struct Match {
    std::optional<TFileUserV5> found;
    bool damaged = false;  // a matching record had a wrong checksum
};

// The first matching record with a good checksum; matching records with a bad one are noted.
Match FindIn(const std::vector<TFileUserV5>& records, uint16_t id, const std::string& nameUpper) {
    Match m;
    for (const auto& r : records) {
        // Id 0 and an empty name each switch their test off, and when both are given either one is
        // enough. The name must arrive upper-cased and in code page 1252, since the stored bytes
        // are compared.
        bool matches = (id != 0 && r.Id() == id) ||
                       (!nameUpper.empty() &&
                        AnsiUpperCase(r.rawStr<31>(TFileUserV5::kUserName)) == nameUpper);
        if (!matches) continue;
        if (!r.CrcOk()) {
            m.damaged = true;
            // The search goes on, because a good record with the same id or name may follow.
            continue;
        }
        m.found = r;
        break;
    }
    return m;
}

void UpperCaseUserName(TFileUserV5& r) {
    r.setRawStr<31>(TFileUserV5::kUserName, AnsiUpperCase(r.rawStr<31>(TFileUserV5::kUserName)));
}

}  // namespace

UserStore::UserStore(std::filesystem::path dataFolder)
    : data_(std::move(dataFolder)), common_(DefaultCommonBlock()) {}

int UserStore::ResolveUser(int userId) const {
    // With no current user, 0 stays 0 and the path becomes Res000.da5.
    if (userId == 0 && current_) return current_->Record().Id();
    return userId;
}

std::filesystem::path ResultsFilePath(const std::filesystem::path& dataFolder, int userId) {
    char name[32];
    // Three digits are a minimum, not a limit: 7 gives Res007.da5 and 1234 gives Res1234.da5. The
    // buffer holds the longest int.
    std::snprintf(name, sizeof name, "Res%03d.da5", userId);
    return dataFolder / "Results" / name;
}

std::filesystem::path UserStore::ResultsFileName(int userId) const {
    std::error_code ec;
    // The error code is dropped, so a folder that cannot be created does not throw here and the
    // path is returned all the same.
    std::filesystem::create_directories(ResultsFolder(), ec);
    return ResultsFilePath(data_, ResolveUser(userId));
}

std::optional<std::vector<TFileUserV5>> UserStore::ReadUserFile(const std::filesystem::path& path) {
    const auto read = ReadWholeDataFile(path, path.string());
    // Kept apart from an empty list: callers give up on a main file they could not read, but look
    // in the backup when it merely lacks the user.
    if (!read) return std::nullopt;
    return LoadRecords<TFileUserV5>(*read);
}

std::optional<TFileUserV5> UserStore::FindUser(uint16_t id, std::string_view name,
                                               bool makeCurrent) {
    std::string nameUpper = AnsiUpperCase(Utf8ToCp1252(name));
    auto main = ReadUserFile(UsersFile());
    if (!main) return std::nullopt;
    Match m = FindIn(*main, id, nameUpper);
    bool fromBackup = false;
    // A record with id 0 counts as not found. The backup is asked whenever the main file gives no
    // usable record, whether that record is damaged or just absent.
    if (!m.found || m.found->Id() == 0) {
        m.found.reset();
        if (auto backup = ReadUserFile(UsersBackupFile())) {
            Match b = FindIn(*backup, id, nameUpper);
            if (b.found && b.found->Id() != 0) {
                m.found = b.found;
                fromBackup = true;
            }
        }
    }
    if (m.found) {
        UpperCaseUserName(*m.found);
        if (makeCurrent) MakeCurrentUser(*m.found);
    }
    // When a good record stood behind the damaged one in the main file, neither branch runs:
    // nothing is repaired and nothing reported.
    if (m.damaged) {
        if (fromBackup) {
            // SaveUser updates the checksum in the record it is given, so it works on a copy. The
            // backup is left out because the good record has just come from there.
            TFileUserV5 repaired = *m.found;
            SaveUser(repaired, false);
        } else if (!m.found) {
            ShowErrorBox(FormatText(StoreText(kTextUserDamaged), {std::string(name)}));
        }
    }
    return m.found;
}

bool UserStore::ReloadUser(TFileUserV5& record) {
    auto main = ReadUserFile(UsersFile());
    if (!main) return false;
    // The empty name limits the search to the id.
    Match m = FindIn(*main, record.Id(), {});
    if (!m.found) {
        if (auto backup = ReadUserFile(UsersBackupFile()))
            m.found = FindIn(*backup, record.Id(), {}).found;
    }
    if (!m.found) {
        if (m.damaged) ShowErrorBox(FormatText(StoreText(kTextUserDamaged), {record.UserName()}));
        return false;
    }
    UpperCaseUserName(*m.found);
    m.found->CapLessonPointers();
    // Assigned last, so the caller's record is unchanged whenever false is returned.
    record = *m.found;
    return true;
}

bool UserStore::SaveUserInto(const std::filesystem::path& path, const TFileUserV5& record,
                             bool onlyGoodMatch, const std::string& message) {
    // With `onlyGoodMatch` a damaged record of the same id is not taken as the one to replace. The
    // main file is saved without it, which is how FindUser's repair overwrites the damaged record.
    return ReplaceOrAppendRecord(
        path, record.b,
        [&](std::span<const uint8_t> stored) {
            auto r = LoadRecord<TFileUserV5>(stored.data());
            return r.Id() == record.Id() && (!onlyGoodMatch || r.CrcOk());
        },
        message);
}

bool UserStore::SaveUser(TFileUserV5& record, bool withBackup) {
    record.UpdateCrc();
    std::string message =
        FormatText(StoreText(kTextCannotSaveUser), {DisplayName(record.FullName())});
    if (message.empty()) message = "Could not save user " + record.FullName();
    // The main file goes first; if that fails, the backup keeps its earlier copy.
    if (!SaveUserInto(UsersFile(), record, false, message)) return false;
    if (withBackup) return SaveUserInto(UsersBackupFile(), record, true, message);
    return true;
}

std::vector<StoredUser> UserStore::AllUsers() {
    std::vector<StoredUser> users;
    auto main = ReadUserFile(UsersFile());
    if (!main) return users;
    std::optional<std::vector<TFileUserV5>> backup;
    for (const auto& r : *main) {
        if (r.CrcOk()) {
            if (r.Id() != 0) users.push_back({r, false});
            continue;
        }
        // Read at the first damaged record, so an intact main file costs no second read.
        if (!backup) backup = ReadUserFile(UsersBackupFile());
        if (!backup || r.Id() == 0) continue;
        // The backup is searched by the id still standing in the damaged record.
        if (auto m = FindIn(*backup, r.Id(), {}).found) users.push_back({*m, true});
    }
    for (auto& u : users)
        UpperCaseUserName(u.record);
    return users;
}

TUserInfo& UserStore::MakeCurrentUser(const TFileUserV5& record) {
    // An existing object is refilled, not replaced, so pointers from CurrentUser() stay valid when
    // the user changes.
    if (!current_) current_ = std::make_unique<TUserInfo>();
    // Clears the statistics too; `calculated` is false again and the former user's figures cannot
    // show under the new record.
    current_->data = TUserCollection{};
    current_->data.record = record;
    current_->data.record.CapLessonPointers();
    return *current_;
}

bool UserStore::ChooseStartupUser(const LoginInfo& login,
                                  const std::function<void(uint16_t)>& loadSettings,
                                  const std::function<std::string()>& askFullName) {
    bool found = login.loginName.empty() ? FindUser(1, {}, true).has_value()
                                         : FindUser(0, login.loginName, true).has_value();
    if (found) return true;

    TFileUserV5 rec = DefaultUserRecord();
    rec.SetAccess(5);
    if (!login.loginName.empty()) {
        LoadCommonBlock();
        rec.SetUserName(login.loginName);
        // A counter file that was lost and made anew would hand out ids that are taken; two
        // users sharing an id would share their results.
        std::set<uint16_t> taken;
        for (const auto& u : AllUsers())
            taken.insert(u.record.Id());
        uint16_t id = 0;
        // Skips ids already in use: if 1, 2 and 3 are taken and the counter hands out 2, the loop
        // passes 2 and 3 and keeps 4. The guard bounds it to the number of 16-bit values.
        for (int guard = 0; guard < 65536; ++guard) {
            id = NextUniqueId(2);
            if (id == 0 || !taken.count(id)) break;
        }
        if (id == 0) return false;
        rec.SetId(id);
    }
    // Must come before `loadSettings`, so that the callback already finds the new user as the
    // current one.
    MakeCurrentUser(rec);
    if (loadSettings) loadSettings(rec.Id());
    std::string full = login.fullName;
    if (full.empty()) full = login.loginName;
    if (full.empty() && askFullName) full = askFullName();
    TFileUserV5& cur = current_->Record();
    cur.SetFullName(full);
    // Saved before the upper-casing, so the file keeps the login name as it was given, while the
    // record in memory gets the form FindUser delivers.
    SaveUser(cur, true);
    UpperCaseUserName(cur);
    return true;
}

}  // namespace vl
