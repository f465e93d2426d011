// Language file commands, and the global option --lang FILE that loads a language file
// before any command runs.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "base/messages.h"
#include "base/texts.h"
#include "core/language/language_file.h"
#include "core/language/language_loader.h"
#include "settings/folders.h"
#include "tool/command.h"

namespace {

using vltool::Args;

vltool::ToolGlobalOption langOption(
    "--lang",
    [](const std::string& file) {
        // The loader reports an unreadable file in a message box; the tool turns that into its
        // one line on stderr and exit code 2.
        vl::RecordingMessageSink sink;
        vl::MessageSink& previous = vl::CurrentMessageSink();
        vl::SetMessageSink(&sink);
        bool ok = vl::LoadLanguageFile(file, vl::kAllTextGroups);
        vl::SetMessageSink(&previous);
        if (!ok || !sink.entries.empty()) {
            std::string text = sink.entries.empty() ? "cannot load " + file : sink.entries[0].text;
            for (auto& c : text)
                if (c == '\r' || c == '\n') c = ' ';
            std::string line;
            for (char c : text)
                if (c != ' ' || line.empty() || line.back() != ' ') line += c;
            throw std::runtime_error(line);
        }
    },
    [] {
        // Without --lang the shipped English texts are used, so verdicts and messages read as in
        // the program; a missing file leaves the built-in names.
        std::error_code ec;
        auto file = vl::InstallRoot(vl::ProgramFolder()) / "Language" / "English.lan";
        if (!std::filesystem::exists(file, ec)) return;
        vl::RecordingMessageSink quiet;
        vl::MessageSink& previous = vl::CurrentMessageSink();
        vl::SetMessageSink(&quiet);
        vl::LoadLanguageFile(file.string(), vl::kAllTextGroups);
        vl::SetMessageSink(&previous);
    });

vltool::ToolCommand langCheck("lang check", "FILE", {}, [](const Args& a) {
    a.expectAtMost(1);
    auto contents = vl::ReadLanguageFile(a.at(0, "FILE"));
    for (const auto& i : contents.ignored)
        std::printf("line %d: %s\n", i.line, i.reason.c_str());
    std::printf("%zu texts applied\n", contents.entries.size());
    return 0;
});

vltool::ToolCommand langText("lang text", "FILE N", {}, [](const Args& a) {
    a.expectAtMost(2);
    const std::string& file = a.at(0, "FILE");
    int n = a.intAt(1, "N", 0, vl::kMaxTextNumber);
    auto text = vl::ReadLanguageFile(file).TextOf(n);
    if (!text) throw std::runtime_error(file + " sets no text " + std::to_string(n));
    std::printf("%s\n", text->c_str());
    return 0;
});

}  // namespace
