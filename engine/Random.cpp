#include "engine/Random.h"

namespace rb {

// Drawn by hand rather than with std::uniform_*_distribution, whose results
// differ between standard libraries; replays must match everywhere.
int Random::range(int lo, int hi) {
    if (hi <= lo) {
        return lo;
    }
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t v;
    do {
        v = draw();
    } while (v >= limit);
    return static_cast<int>(lo + static_cast<int64_t>(v % span));
}

float Random::signedUnit() {
    // 2^24 + 1 equally spaced values from -1 to 1, so both ends can occur.
    constexpr int kSteps = 1 << 24;
    const int k = range(0, kSteps);
    return -1.0f + 2.0f * static_cast<float>(k) / static_cast<float>(kSteps);
}

}  // namespace rb
