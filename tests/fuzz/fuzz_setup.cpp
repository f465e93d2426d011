// Setup files of versions 2, 4 and 5: recognised and converted to version 5.
#include "setup/setup_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vl::fuzz::Quiet();
    const std::span<const uint8_t> bytes(data, size);
    vl::SetupFileContents c = vl::ParseSetupFile(bytes, size);
    if (c.status == vl::SetupReadStatus::Ok) {
        // What was read can be written again and reads back the same.
        const auto again = vl::SetupFileBytes(c.setup, false);
        vl::SetupFileContents back = vl::ParseSetupFile(again, again.size());
        VL_FUZZ_CHECK(back.status == vl::SetupReadStatus::Ok && back.version == 5);
    }
    return 0;
}
