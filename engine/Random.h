#pragma once
// The engine's seedable random source. A fixed seed gives a fixed sequence on
// every platform, so games and tests replay exactly.
#include <cstdint>
#include <random>

namespace rb {

class Random {
  public:
    explicit Random(uint64_t seed = 1) : mEngine(seed), mSeed(seed) {}
    void seed(uint64_t s) {
        mEngine.seed(s);
        mSeed = s;
        mDraws = 0;
    }

    // The seed and the number of raw draws since it was set: together they are
    // the whole state of the source, so a recorded game can pick up exactly
    // where the source stood when it began.
    uint64_t seedValue() const { return mSeed; }
    uint64_t draws() const { return mDraws; }
    void restore(uint64_t seed, uint64_t draws) {
        this->seed(seed);
        mEngine.discard(draws);
        mDraws = draws;
    }

    // Uniform integer in [lo, hi], both included.
    int range(int lo, int hi);
    // Uniform float in [-1, 1], both ends included.
    float signedUnit();

  private:
    uint64_t draw() {
        ++mDraws;
        return mEngine();
    }

    std::mt19937_64 mEngine;
    uint64_t mSeed;
    uint64_t mDraws = 0;
};

}  // namespace rb
