// General commands of the tool.
#include <cstdio>

#include "base/messages.h"
#include "tool/command.h"

namespace {

vltool::ToolCommand version("version", "", {}, [](const vltool::Args& a) {
    a.expectAtMost(0);
    std::printf("%s 5.0\n", vl::kAppTitle);
    return 0;
});

}  // namespace
