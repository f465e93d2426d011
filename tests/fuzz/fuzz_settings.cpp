// Setting.da5: the settings records of all users.
#include "settings/settings_file.h"
#include "tests/fuzz/fuzz_support.h"

// Writes all but the first input byte as the settings file, then looks up and loads one of users 0
// to 7. A load that succeeds must save again, and the record must then be found.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vl::fuzz::Quiet();
    if (size < 1) return 0;
    const auto& dir = vl::fuzz::ScratchFolder();
    vl::fuzz::WriteBytes(vl::SettingsFileOf(dir), std::span(data + 1, size - 1));
    const uint16_t user = data[0] % 8;  // the first byte picks the user
    (void)vl::FindStoredSettings(dir, user);
    vl::ProgramSettings s;
    if (s.Load(dir, user, vl::LanguageChoice{}, vl::WorkArea{0, 0, 1920, 1080})) {
        VL_FUZZ_CHECK(s.Save(dir, user));
        VL_FUZZ_CHECK(vl::FindStoredSettings(dir, user).record.has_value());
    }
    return 0;
}
