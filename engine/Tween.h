#pragma once
// Moves, turns and scales scene objects over time. Tweens are applied every
// frame in the order they were started, so of two tweens of one object
// started in the same frame the later one decides where the object ends up.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace rb {

class Engine;
class GameObject;
using ObjectId = uint64_t;

enum class Ease { Linear, OutCubic, OutQuad };
// The curve used where none is named.
constexpr Ease kDefaultEase = Ease::OutQuad;
float applyEase(Ease ease, float t);

// A message sent to `target` when a tween ends, with `argument` (may be 0).
struct TweenCompletion {
    ObjectId target = 0;
    std::string method;
    ObjectId argument = 0;
    bool requireReceiver = false;
};

class Tweens {
  public:
    enum class Channel { WorldPosition, Euler, Scale };

    void moveTo(GameObject& obj, Vec3 worldTarget, float duration, Ease ease = kDefaultEase,
                TweenCompletion completion = {});
    void rotateTo(GameObject& obj, Vec3 euler, float duration, Ease ease = kDefaultEase);
    void scaleTo(GameObject& obj, Vec3 scale, float duration, Ease ease = kDefaultEase);

    // Advances every tween by dt and sends the completions of those that ended.
    void advance(Engine& engine, float dt);
    bool isTweening(ObjectId id) const;
    // Where the last running move of the object will leave it, if it moves.
    std::optional<Vec3> destination(ObjectId id) const;
    size_t count() const { return mTweens.size(); }

  private:
    struct Tween {
        ObjectId object;
        Channel channel;
        Vec3 from, to;
        float duration, elapsed;
        Ease ease;
        TweenCompletion completion;
    };
    void start(GameObject& obj, Channel channel, Vec3 from, Vec3 to, float duration, Ease ease,
               TweenCompletion completion);
    std::vector<Tween> mTweens;
};

}  // namespace rb
