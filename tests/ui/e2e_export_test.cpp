// The real program under Xvfb: the user is sent by e-mail from the Export menu. The mail
// program (a stand-in named by VL_MAIL_COMMAND) gets the archive as one argument and the
// archive is still there for it to read after the program has ended; then the same user is
// exported and imported with the tool into a fresh folder.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "tests/support/program_run.h"

namespace {

using vltest::HaveXvfb;
using vltest::RunCommand;
using vltest::RunScript;
using vltest::ShellQuote;

TEST(ExportEndToEnd, TheExportMenuHandsTheArchiveToTheMailProgram) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    vltest::TempDir home("vl_e2e_export");
    const auto log = home / "mail-args";
    const auto mail = home / "fake-mail";
    std::ofstream(mail) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                        << ShellQuote(log.string()) << "\n";
    std::filesystem::permissions(mail, std::filesystem::perms::owner_all);
    const auto run = RunScript(home,
                               "wait-menu\n"
                               "action Menub_ExportEmail\n"
                               "wait 1500\n"
                               "close\n",
                               120, "VL_MAIL_COMMAND=" + ShellQuote(mail.string()));
    ASSERT_EQ(run.code, 0) << run.err;
    std::ifstream in(log);
    std::vector<std::string> args;
    for (std::string l; std::getline(in, l);)
        args.push_back(l);
    ASSERT_EQ(args.size(), 4u) << run.err;  // the scripted user has no e-mail address
    EXPECT_EQ(args[0], "--subject");
    EXPECT_EQ(args[1], "Virandole");
    EXPECT_EQ(args[2], "--attach");
    // Named after the user (the login's full name, or the name typed in).
    const std::filesystem::path archive(args[3]);
    EXPECT_EQ(archive.extension(), ".zip");
    ASSERT_TRUE(std::filesystem::exists(args[3]));

    // The archive imports into a fresh installation as the same user.
    const auto fresh = home / "fresh";
    const auto im =
        RunCommand(ShellQuote(std::string(VL_BIN_DIR) + "/virandole-tool") + " results import " +
                   ShellQuote(args[3]) + " --data " + ShellQuote(fresh.string()));
    EXPECT_EQ(im.code, 0) << im.err;
    EXPECT_EQ(im.out.substr(0, 14), "imported into ") << im.out;
    EXPECT_NE(im.out.find("0 runs added"), std::string::npos) << im.out;
    EXPECT_NE(im.out.find("new user"), std::string::npos) << im.out;
    EXPECT_FALSE(archive.stem().empty());
}

}  // namespace
