// virandole-tool: the command-line companion of the program, over the same libraries.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/messages.h"
#include "tool/command.h"

namespace {

// The stream is chosen by the caller: stdout when help was asked for, stderr when the command is
// missing.
void PrintUsage(std::FILE* to) {
    std::fprintf(to, "usage: virandole-tool COMMAND [ARGS] [--lang FILE]\ncommands:\n");
    for (const auto* c : vltool::AllCommands()) {
        std::fprintf(to, "  %s %s\n", c->name.c_str(), c->usage.c_str());
    }
}

// Word count of the command name matching the start of args, or 0.
size_t MatchLength(const vltool::ToolCommand& c, const std::vector<std::string>& args) {
    std::istringstream in(c.name);
    std::string w;
    size_t n = 0;
    while (in >> w) {
        // Every word of the name must match. For "results list", the words "results list --json"
        // give 2, while "results" alone gives 0.
        if (n >= args.size() || args[n] != w) return 0;
        ++n;
    }
    return n;
}

// Messages of the libraries go to stderr as single lines.
class ToolMessageSink : public vl::MessageSink {
  public:
    vl::MsgResult Show(const std::string&, const std::string& text, vl::MsgButtons buttons,
                       vl::MsgIcon) override {
        std::string line = text;
        for (auto& ch : line)
            if (ch == '\r' || ch == '\n') ch = ' ';
        std::fprintf(stderr, "virandole-tool: %s\n", line.c_str());
        // Nobody is asked, so the library gets the answer CautiousAnswer picks for the buttons
        // offered.
        return vl::CautiousAnswer(buttons);
    }
};

// Output the system did not take (a full disk, a closed pipe) is a failure, not a success.
int FinishOutput(int rc) {
    // Buffered output may fail only when it is flushed, so this has to run after the command.
    // errno is saved at once, before another call can change it.
    const bool flushed = std::fflush(stdout) == 0;
    const int e = errno;
    // ferror also catches a write that failed earlier, even if this last flush worked. The saved
    // errno says nothing about that one, so the message then goes without a reason.
    if (flushed && !std::ferror(stdout)) return rc;
    std::fprintf(stderr, "virandole-tool: cannot write the output%s%s\n", flushed ? "" : ": ",
                 flushed ? "" : std::strerror(e));
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help is answered before any global option is read or applied.
    if (args.empty() || args[0] == "--help" || args[0] == "help") {
        PrintUsage(args.empty() ? stderr : stdout);
        return args.empty() ? 2 : FinishOutput(0);
    }
    ToolMessageSink sink;
    vl::SetMessageSink(&sink);

    // Global options may come before the command's words as well as after them.
    std::vector<std::pair<const vltool::ToolGlobalOption*, std::string>> leading;
    while (!args.empty()) {
        const vltool::ToolGlobalOption* g = nullptr;
        for (const auto* o : vltool::AllGlobalOptions())
            if (args[0] == o->name) g = o;
        if (!g) break;
        if (args.size() < 2) {
            std::fprintf(stderr, "virandole-tool: %s needs a value\n", g->name.c_str());
            return 2;
        }
        // Only noted here. Nothing is applied until the command is known and all the words have
        // been gone through.
        leading.emplace_back(g, args[1]);
        args.erase(args.begin(), args.begin() + 2);
    }

    if (args.empty()) {
        PrintUsage(stderr);
        return 2;
    }
    const vltool::ToolCommand* cmd = nullptr;
    size_t used = 0;
    for (const auto* c : vltool::AllCommands()) {
        size_t n = MatchLength(*c, args);
        // The longest matching name wins, so a two-word command is preferred to a one-word command
        // with the same start. Starting from 0 means that a command that does not match is never
        // chosen.
        if (n > used) {
            used = n;
            cmd = c;
        }
    }
    if (!cmd) {
        std::fprintf(stderr, "virandole-tool: unknown command \"%s\" (try --help)\n",
                     args[0].c_str());
        return 2;
    }
    try {
        // Global options are taken out of the words before the command sees them.
        std::vector<std::string> rest;
        // Options before the command stay ahead of those after it. With "--lang A" in front and
        // "--lang B" behind, A is applied first and B last.
        auto globals = leading;
        for (size_t i = used; i < args.size(); ++i) {
            const vltool::ToolGlobalOption* g = nullptr;
            for (const auto* o : vltool::AllGlobalOptions())
                if (args[i] == o->name) g = o;
            if (!g) {
                rest.push_back(args[i]);
                continue;
            }
            if (i + 1 >= args.size()) throw vltool::UsageError(g->name + " needs a value");
            globals.emplace_back(g, args[++i]);
        }
        // The defaults for options not given run before any given option is applied, and both
        // happen before the command runs.
        for (const auto* o : vltool::AllGlobalOptions()) {
            bool given = false;
            for (auto& gv : globals)
                given |= gv.first == o;
            if (!given && o->whenAbsent) o->whenAbsent();
        }
        for (auto& [g, value] : globals)
            g->apply(value);
        vltool::Args parsed(rest, cmd->flags);
        return FinishOutput(cmd->run(parsed));
    } catch (const vltool::UsageError& e) {
        // UsageError derives from std::exception, so its handler must come first; otherwise the
        // usage text would be lost.
        std::fprintf(stderr, "virandole-tool: %s (usage: virandole-tool %s %s)\n", e.what(),
                     cmd->name.c_str(), cmd->usage.c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "virandole-tool: %s\n", e.what());
        return 2;
    }
}
