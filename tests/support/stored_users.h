// Users saved into a store's Users.da5 from a table, for the tests of user lists and exports.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "store/user_store.h"

namespace vltest {

struct StoredUserRow {
    uint16_t id;
    const char* login;
    const char* full;
    uint8_t level;
    int16_t classId;
};

// Saves each row as a user (with its backup); false when one could not be saved.
inline bool SaveUsers(vl::UserStore& store, std::initializer_list<StoredUserRow> rows) {
    for (const StoredUserRow& u : rows) {
        vl::TFileUserV5 r = vl::DefaultUserRecord();
        r.SetId(u.id);
        r.SetUserName(u.login);
        r.SetFullName(u.full);
        r.SetAccess(u.level);
        r.SetClassId(u.classId);
        if (!store.SaveUser(r, true)) return false;
    }
    return true;
}

}  // namespace vltest
