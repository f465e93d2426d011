// Helpers of the rhythm tests: written rhythms, scripted random choices.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "base/random.h"
#include "rhythm/basic_rhythm.h"

namespace vltest {

// A random source that gives scripted fractions 0 <= f < 1: Random(n) then returns floor(f * n).
class ScriptedRandom : public vl::RandomSource {
  public:
    // Choices are used in the order written, one for each 32-bit draw, so a script follows the
    // order in which the tested code asks for them.
    explicit ScriptedRandom(std::initializer_list<double> fractions) : f_(fractions) {}
    uint32_t NextBits() override {
        // Running out throws instead of repeating a value, so code that draws more often than the
        // script expects stops the test.
        if (next_ >= f_.size()) throw std::logic_error("the script has no more choices");
        // The fraction is scaled by 2^32: 0.5 becomes 2147483648. It must stay below 1, because
        // 1.0 would give 2^32, which does not fit the return type.
        return static_cast<uint32_t>(f_[next_++] * 4294967296.0);
    }
    // Comparing this with the script's length shows choices that were never drawn.
    size_t Used() const { return next_; }

  private:
    std::vector<double> f_;
    size_t next_ = 0;
};

inline vl::WrittenNote Note(int value, int modifier = vl::kPlainNote) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(modifier), false, false};
}
inline vl::WrittenNote Rest(int value, int modifier = vl::kPlainNote) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(modifier), true, false};
}
inline vl::WrittenNote Tied(int value, int modifier = vl::kPlainNote) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(modifier), false, true};
}
// n notes of one value.
inline std::vector<vl::WrittenNote> Notes(int n, int value, int modifier = vl::kPlainNote) {
    // n must not be negative: the cast would turn it into a huge count.
    return std::vector<vl::WrittenNote>(static_cast<size_t>(n), Note(value, modifier));
}

inline vl::RhythmOptions Options(std::initializer_list<int> signatures,
                                 std::initializer_list<int> entries, int bars = 1) {
    // Whatever is not set below keeps the default of RhythmOptions.
    vl::RhythmOptions o;
    for (int s : signatures)
        o.signatures.set(s);
    for (int e : entries)
        o.entries.set(e);
    o.bars = bars;
    return o;
}

}  // namespace vltest
