// Export archives of a user: the ZIP reader refuses or reads every entry whole, only the
// known names come out of it, and an import of what it reads into a fresh folder either
// succeeds or leaves no results behind.
#include <filesystem>

#include "exchange/user_archive.h"
#include "exchange/user_import.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vl::fuzz::Quiet();
    const auto& dir = vl::fuzz::ScratchFolder();
    const auto zip = dir / "in.zip";
    vl::fuzz::WriteBytes(zip, std::span<const uint8_t>(data, size));
    vl::ArchiveLimits limits;
    limits.resultsBytes = 1 << 20;
    limits.courseBytes = 1 << 20;
    try {
        for (const auto& f : vl::ReadUserArchive(zip, limits)) {
            auto known = vl::KnownEntryName(f.name);
            VL_FUZZ_CHECK(known && *known == f.name);
            VL_FUZZ_CHECK(f.bytes.size() <= (1u << 20));
        }
    } catch (const vl::ArchiveRefused&) {
    }
    vl::UserStore store(dir / "Data");
    vl::ImportTarget target;
    target.commonFolder = dir / "Common";
    const vl::ImportOutcome r = vl::ImportUserArchive(store, zip, target, {}, limits);
    std::error_code ec;
    if (!r.ok) VL_FUZZ_CHECK(!std::filesystem::exists(dir / "Data" / "Results", ec));
    // Nothing was unpacked beside the scratch folder's own files.
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        VL_FUZZ_CHECK(n == "in.zip" || n == "Data" || n == "Common");
    }
    return 0;
}
