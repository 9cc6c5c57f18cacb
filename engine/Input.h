#pragma once
// Pointer taps and key presses waiting for the next frame. A back end queues
// them; the engine delivers taps through hit testing and exposes the keys
// that went down during the frame.
#include <set>
#include <vector>

#include "engine/Math.h"

namespace rb {

enum class Key {
    Escape,  // the phone's back key
    Space,
    Enter,
    Backspace,
    C,
    B,
    H,
    M,
    R,
    S,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
};

class Input {
  public:
    void queueTap(Vec2 designPoint) { mQueuedTaps.push_back(designPoint); }
    void queueKey(Key key) { mQueuedKeys.insert(key); }

    // Whether a tap or key waits for the next frame.
    bool hasQueued() const { return !mQueuedTaps.empty() || !mQueuedKeys.empty(); }
    // True during the frame in which the key went down.
    bool keyDown(Key key) const { return mDown.count(key) > 0; }
    // Every key that went down during this frame.
    const std::set<Key>& keysDown() const { return mDown; }

    // Engine side: start and end of a frame.
    std::vector<Vec2> beginFrame() {
        mDown = std::move(mQueuedKeys);
        mQueuedKeys.clear();
        auto taps = std::move(mQueuedTaps);
        mQueuedTaps.clear();
        return taps;
    }
    void endFrame() { mDown.clear(); }

  private:
    std::vector<Vec2> mQueuedTaps;
    std::set<Key> mQueuedKeys;
    std::set<Key> mDown;
};

}  // namespace rb
