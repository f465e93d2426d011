// Language files in the code pages the languages use.
#include <string_view>

#include "core/language/language_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vl::fuzz::Quiet();
    if (size == 0) return 0;
    // The first byte picks the code page.
    static const char* const kCodepages[] = {"CP1252", "CP1251", "CP1250", "CP1253", "CP932"};
    const char* cp = kCodepages[data[0] % 5];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    (void)vl::ParseLanguageFile(text, cp);
    (void)vl::ParseTextNumber(text.substr(0, 40));
    return 0;
}
