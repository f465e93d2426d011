// The command table of virandole-tool. Each subsystem adds its commands in a file of its own
// (cmd_<subsystem>.cpp) with a static ToolCommand object; main() dispatches on the words.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace vltool {

// Wrong arguments: printed as one line on stderr with the command's usage, exit code 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Args {
  public:
    // words: everything after the command's own words; flags: options that take no value.
    Args(const std::vector<std::string>& words, const std::set<std::string>& flags);

    const std::vector<std::string>& positional() const { return positional_; }
    // The n-th positional argument; UsageError naming `what` when it is missing.
    const std::string& at(size_t n, const char* what) const;
    // Parses the n-th positional as a whole number in [lo, hi].
    int intAt(size_t n, const char* what, int lo, int hi) const;
    // A positional count check: UsageError when there are more than `max`.
    void expectAtMost(size_t max) const;

    bool flag(const std::string& name) const;
    std::optional<std::string> get(const std::string& name) const;
    std::string get(const std::string& name, const std::string& fallback) const;
    // An option's value as a whole number in [lo, hi]; `fallback` when not given.
    long long getInt(const std::string& name, long long fallback, long long lo, long long hi) const;
    // Every value of an option given several times, in order.
    std::vector<std::string> getAll(const std::string& name) const;

  private:
    std::vector<std::string> positional_;
    std::vector<std::pair<std::string, std::string>> options_;
    std::set<std::string> flagsSeen_;
};

// Parses a whole number; UsageError naming `what` when it is not one or out of range.
long long ParseInt(const std::string& text, const char* what, long long lo, long long hi);

struct ToolCommand {
    // The command's words, e.g. "name tone" or "catalog list".
    std::string name;
    // The rest of its usage line, e.g. "PITCH OFFSET [--naming letter|fixed|movable] [--key K]".
    std::string usage;
    // Options that take no value.
    std::set<std::string> flags;
    // Runs the command; its return value is the exit code.
    std::function<int(const Args&)> run;

    ToolCommand(std::string n, std::string u, std::set<std::string> f,
                std::function<int(const Args&)> r);
};

// A global option every command accepts (e.g. --lang FILE), applied before the command runs.
struct ToolGlobalOption {
    std::string name;
    std::function<void(const std::string&)> apply;
    // Runs instead of apply when the option is not given (may be empty).
    std::function<void()> whenAbsent;
    ToolGlobalOption(std::string n, std::function<void(const std::string&)> a,
                     std::function<void()> absent = {});
};

const std::vector<ToolCommand*>& AllCommands();
const std::vector<ToolGlobalOption*>& AllGlobalOptions();

}  // namespace vltool
