// Runs a program of the build (or any shell command) and collects its exit code and both
// outputs, standard error apart from standard output.
#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace vltest {

struct ToolRun {
    int code = -1;  // exit code; -1 when the command could not run or did not end normally
    std::string out, err;

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
};

// One shell word.
inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell command line.
inline ToolRun RunCommand(const std::string& commandLine) {
    TempDir dir("vl_run");
    const std::string errFile = (dir / "stderr").string();
    ToolRun r;
    FILE* p = popen((commandLine + " 2>" + ShellQuote(errFile)).c_str(), "r");
    if (!p) {
        r.err = "popen failed";
        return r;
    }
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        r.out.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
}

// virandole-tool with arguments as a shell splits them (quotes allowed).
inline ToolRun RunTool(const std::string& args) {
    return RunCommand(ShellQuote(std::string(VL_BIN_DIR) + "/virandole-tool") + " " + args);
}

// virandole-tool with each argument as one word.
inline ToolRun RunToolArgs(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args)
        line += " " + ShellQuote(a);
    return RunTool(line);
}

}  // namespace vltest
