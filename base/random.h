// The random source every random choice goes through; tests inject a seeded one.
#pragma once

#include <cstdint>

namespace vl {

class RandomSource {
  public:
    virtual ~RandomSource() = default;
    // 32 uniformly distributed bits.
    virtual uint32_t NextBits() = 0;

    // A whole number 0 <= r < n (0 when n <= 0), like the classic Random(n).
    int Random(int n) {
        if (n <= 0) return 0;
        return static_cast<int>((static_cast<uint64_t>(NextBits()) * static_cast<uint32_t>(n)) >>
                                32);
    }
    // A whole number lo <= r <= hi (lo when hi < lo).
    int RandomRange(int lo, int hi) { return hi < lo ? lo : lo + Random(hi - lo + 1); }
    // 0 <= r < 1.
    double RandomFloat() { return NextBits() / 4294967296.0; }
};

// A seedable generator (SplitMix64) whose sequence is the same on every machine.
class SeededRandom : public RandomSource {
  public:
    explicit SeededRandom(uint64_t seed) : state_(seed) {}
    uint32_t NextBits() override {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
    }

  private:
    uint64_t state_;
};

// The program's source, seeded from the system's entropy at first use.
RandomSource& DefaultRandom();
// Replaces the program's source (tests, the command-line tool's --seed); nullptr restores it.
void SetDefaultRandom(RandomSource* source);

}  // namespace vl
