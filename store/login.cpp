/*
 * Looks up the process's real user id in the password database; without an entry the LoginInfo
 * stays as constructed.
 */
#include "store/login.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace vl {

std::string FullNameFromGecos(std::string_view gecos) {
    // Without a comma, find gives npos and the whole text is taken.
    std::string name(gecos.substr(0, gecos.find(',')));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    while (!name.empty() && name.front() == ' ')
        name.erase(name.begin());
    return name;
}

LoginInfo CurrentLogin() {
    LoginInfo info;
    struct passwd pw {};
    struct passwd* found = nullptr;
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no fixed size to suggest.
    std::vector<char> buf(hint > 0 ? static_cast<size_t>(hint) : 16384);
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found) {
        info.loginName = found->pw_name ? found->pw_name : "";
        info.fullName = FullNameFromGecos(found->pw_gecos ? found->pw_gecos : "");
    }
    return info;
}

}  // namespace vl
