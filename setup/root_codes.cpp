// Version 4 kept the roots of a tone exercise as one code byte; version 5 as a roots part.
#include <initializer_list>

#include "music/tones.h"
#include "setup/setup_convert.h"

namespace vl {

namespace {

constexpr std::initializer_list<int> kAllKeys = {-6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5};

void Select(tRootsSetup& r, std::initializer_list<int> fifths, RootOrder order, uint8_t reserved) {
    r.ClearKeyFlags();
    for (int f : fifths)
        r.SetKeyFlag(f, true);
    r.SetOrder(order);
    r.SetReserved(reserved);
}

}  // namespace

tRootsSetup RootsFromV4Code(uint8_t code, const tRootsSetup& defaults) {
    tRootsSetup r = defaults;
    if (code <= 2) {
        Select(r, kAllKeys, RootOrder::Random, 1);
    } else if (code == 3) {
        Select(r, kAllKeys, RootOrder::Next, 1);
    } else if (code == 4) {
        Select(r, kAllKeys, RootOrder::Previous, 1);
    } else if (code == 5 || code == 6) {
        Select(r, {-6, -3, 0, 3}, code == 5 ? RootOrder::Previous : RootOrder::Next, 0);
    } else if (code == 7 || code == 8) {
        Select(r, {-6, -4, -2, 0, 2, 4}, code == 7 ? RootOrder::Next : RootOrder::Previous, 0);
    } else if (code >= 11 && code <= 22) {
        // One root tone, kept as the flag of the usual major key on it.
        Select(r, {PreferredKey[code - 11]}, RootOrder::Random, 0);
    } else if (code >= 25 && code <= 36) {
        Select(r, {code - 31}, RootOrder::Random, 0);
    }
    // 9, 10, 23, 24 and codes above 36 meant nothing: the default selection stays.
    r.SetChoosesRootTones(code >= 11 && code <= 22);
    return r;
}

uint8_t V4RootCode(const tRootsSetup& roots) {
    const auto selected = roots.SelectedFifths();
    if (selected.size() >= 2) return 0;
    const int k = selected.empty() ? 0 : selected.front();
    if (roots.ChoosesRootTones()) return static_cast<uint8_t>(KeyTonicPc(kMajor, k) + 11);
    return static_cast<uint8_t>(k + 31);
}

}  // namespace vl
