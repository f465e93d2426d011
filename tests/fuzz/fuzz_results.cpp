// Results files: every block and damaged stretch kept byte for byte, and what the views and
// exports make of the blocks (dates, durations, percentages).
#include "base/datetime.h"
#include "store/csv_export.h"
#include "store/results_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vl::fuzz::Quiet();
    const std::span<const uint8_t> bytes(data, size);
    vl::LoadedResults r = vl::ParseResults(bytes);
    // Everything before the remains of an interrupted append is kept exactly.
    const auto back = vl::SerializeResults(r.blocks);
    VL_FUZZ_CHECK(back.size() == r.scan.tailOffset);
    VL_FUZZ_CHECK(std::equal(back.begin(), back.end(), data));
    for (const auto& b : r.blocks) {
        (void)vl::ToIso8601(b.header.Start());
        (void)b.Key();
    }
    (void)vl::ResultsCsvText(r.blocks, 0xFFFFFFFFu, -1e300);
    return 0;
}
