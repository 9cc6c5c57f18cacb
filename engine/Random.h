#pragma once
// The engine's seedable random source. A fixed seed gives a fixed sequence on
// every platform, so games and tests replay exactly.
#include <cstdint>
#include <random>

namespace rb {

class Random {
  public:
    explicit Random(uint64_t seed = 1) : mEngine(seed) {}
    void seed(uint64_t s) { mEngine.seed(s); }

    // Uniform integer in [lo, hi], both included.
    int range(int lo, int hi);
    // Uniform float in [-1, 1], both ends included.
    float signedUnit();

  private:
    std::mt19937_64 mEngine;
};

}  // namespace rb
