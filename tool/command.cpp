/*
 * Keeps the process-wide lists of commands and global options, and sorts a command's words into
 * positional arguments, flags and options with values. Commands and global options add themselves
 * to the lists when they are constructed. Args does its sorting once in the constructor, and its
 * accessors then only read the result. Numbers go through ParseInt, and wrong input is reported by
 * throwing UsageError.
 */
#include "tool/command.h"

#include <cerrno>
#include <cstdlib>

namespace vltool {
namespace {
// The vector is a local static, so it is built on first use. Commands are static objects in
// several files, whose order of construction is not fixed, and a plain global could be used before
// it exists.
std::vector<ToolCommand*>& Commands() {
    static std::vector<ToolCommand*> v;
    return v;
}
std::vector<ToolGlobalOption*>& Globals() {
    static std::vector<ToolGlobalOption*> v;
    return v;
}
}  // namespace

ToolCommand::ToolCommand(std::string n, std::string u, std::set<std::string> f,
                         std::function<int(const Args&)> r)
    : name(std::move(n)), usage(std::move(u)), flags(std::move(f)), run(std::move(r)) {
    // The list keeps the address of the object, so a command must stay in place for as long as the
    // list is used.
    Commands().push_back(this);
}

ToolGlobalOption::ToolGlobalOption(std::string n, std::function<void(const std::string&)> a,
                                   std::function<void()> absent)
    : name(std::move(n)), apply(std::move(a)), whenAbsent(std::move(absent)) {
    Globals().push_back(this);
}

const std::vector<ToolCommand*>& AllCommands() {
    return Commands();
}
const std::vector<ToolGlobalOption*>& AllGlobalOptions() {
    return Globals();
}

long long ParseInt(const std::string& text, const char* what, long long lo, long long hi) {
    // strtoll reports overflow only through errno and never clears it, so an older ERANGE would
    // otherwise reject a good number. Empty text needs its own test, since the end pointer then
    // also stands on '\0'.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE) {
        throw UsageError(std::string(what) + " must be a whole number, not \"" + text + "\"");
    }
    if (v < lo || v > hi) {
        throw UsageError(std::string(what) + " must be between " + std::to_string(lo) + " and " +
                         std::to_string(hi) + ", not " + text);
    }
    return v;
}

Args::Args(const std::vector<std::string>& words, const std::set<std::string>& flags) {
    bool onlyPositional = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // Words shorter than three characters or without a leading "--" are positional, so "-5"
        // can be given as a number. A lone "--" turns the following words into positional ones,
        // even those that look like options.
        if (onlyPositional || w.size() < 3 || w.compare(0, 2, "--") != 0) {
            if (w == "--") {
                onlyPositional = true;
                continue;
            }
            positional_.push_back(w);
            continue;
        }
        auto eq = w.find('=');
        std::string name = w.substr(0, eq);
        if (flags.count(name)) {
            if (eq != std::string::npos) throw UsageError(name + " takes no value");
            flagsSeen_.insert(name);
        } else if (eq != std::string::npos) {
            options_.emplace_back(name, w.substr(eq + 1));
        } else {
            if (i + 1 >= words.size()) throw UsageError(name + " needs a value");
            // "--texts FILE" and "--texts=FILE" store the same pair. Names keep their dashes, so
            // lookups must include them.
            options_.emplace_back(name, words[++i]);
        }
    }
}

const std::string& Args::at(size_t n, const char* what) const {
    if (n >= positional_.size()) throw UsageError(std::string("missing ") + what);
    return positional_[n];
}

int Args::intAt(size_t n, const char* what, int lo, int hi) const {
    return static_cast<int>(ParseInt(at(n, what), what, lo, hi));
}

void Args::expectAtMost(size_t max) const {
    if (positional_.size() > max) {
        throw UsageError("unexpected argument \"" + positional_[max] + "\"");
    }
}

bool Args::flag(const std::string& name) const {
    return flagsSeen_.count(name) > 0;
}

std::optional<std::string> Args::get(const std::string& name) const {
    std::optional<std::string> v;
    // The loop runs to the end, so the last value wins when an option is repeated.
    for (auto& [k, val] : options_)
        if (k == name) v = val;
    return v;
}

std::string Args::get(const std::string& name, const std::string& fallback) const {
    auto v = get(name);
    return v ? *v : fallback;
}

long long Args::getInt(const std::string& name, long long fallback, long long lo,
                       long long hi) const {
    auto v = get(name);
    return v ? ParseInt(*v, name.c_str(), lo, hi) : fallback;
}

std::vector<std::string> Args::getAll(const std::string& name) const {
    std::vector<std::string> r;
    for (auto& [k, val] : options_)
        if (k == name) r.push_back(val);
    return r;
}

}  // namespace vltool
