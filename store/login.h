// The account the program runs under.
#pragma once

#include "store/user_store.h"

namespace vl {

// The login name of the account, and its full name from the comment field of the password
// database (the part before the first comma); empty parts when unknown.
LoginInfo CurrentLogin();

// The full name held in a comment (GECOS) field: "Jane Doe,Room 1,..." gives "Jane Doe".
std::string FullNameFromGecos(std::string_view gecos);

}  // namespace vl
