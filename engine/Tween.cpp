/*
 * Runs the tweens of scene objects as one list kept in start order. moveTo(), rotateTo() and
 * scaleTo() take the object's present value as the start and append an entry that knows its object
 * by id. advance() then moves the entries on by the frame time, writes the eased values, compacts
 * the list and sends the completion messages last. Entries whose object is gone drop out without a
 * message.
 */
#include "engine/Tween.h"

#include <algorithm>

#include "engine/Engine.h"

namespace rb {

float applyEase(Ease ease, float t) {
    t = std::clamp(t, 0.f, 1.f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutCubic: {
            // Both Out curves start fast and slow down towards the end: at t = 0.5 this one gives
            // 1 - 0.125 = 0.875, and OutQuad gives 0.75.
            const float u = 1.f - t;
            return 1.f - u * u * u;
        }
        case Ease::OutQuad:
            return 1.f - (1.f - t) * (1.f - t);
    }
    return t;
}

void Tweens::start(GameObject& obj, Channel channel, Vec3 from, Vec3 to, float duration, Ease ease,
                   TweenCompletion completion) {
    mTweens.push_back({obj.id(), channel, from, to, duration, 0.f, ease, std::move(completion)});
}

void Tweens::moveTo(GameObject& obj, Vec3 worldTarget, float duration, Ease ease,
                    TweenCompletion completion) {
    start(obj, Channel::WorldPosition, obj.worldPosition(), worldTarget, duration, ease,
          std::move(completion));
}

void Tweens::rotateTo(GameObject& obj, Vec3 euler, float duration, Ease ease) {
    start(obj, Channel::Euler, obj.localEuler(), euler, duration, ease, {});
}

void Tweens::scaleTo(GameObject& obj, Vec3 scale, float duration, Ease ease) {
    start(obj, Channel::Scale, obj.localScale(), scale, duration, ease, {});
}

bool Tweens::isTweening(ObjectId id) const {
    return std::any_of(mTweens.begin(), mTweens.end(),
                       [id](const Tween& t) { return t.object == id; });
}

std::optional<Vec3> Tweens::destination(ObjectId id) const {
    // Searched from the newest entry, because the move started last is applied last and so decides
    // the position.
    for (auto it = mTweens.rbegin(); it != mTweens.rend(); ++it) {
        if (it->object == id && it->channel == Channel::WorldPosition) {
            return it->to;
        }
    }
    return std::nullopt;
}

void Tweens::advance(Engine& engine, float dt) {
    std::vector<TweenCompletion> finished;
    // Nothing below starts a tween before the completions are sent, and
    // those started by a completion begin next frame. The tweens that go on
    // keep their order, in place.
    size_t kept = 0;
    for (auto& tw : mTweens) {
        GameObject* obj = engine.object(tw.object);
        if (obj == nullptr) {
            continue;  // its object was destroyed
        }
        tw.elapsed += dt;
        // A duration of zero or less ends on its first step, at the target; otherwise the min
        // keeps a late frame from going past 1.
        const float t = tw.duration > 0 ? std::min(1.f, tw.elapsed / tw.duration) : 1.f;
        const Vec3 v = lerp(tw.from, tw.to, applyEase(tw.ease, t));
        switch (tw.channel) {
            case Channel::WorldPosition:
                obj->setWorldPosition(v);
                break;
            case Channel::Euler:
                obj->setLocalEuler(v);
                break;
            case Channel::Scale:
                obj->setLocalScale(v);
                break;
        }
        if (t >= 1.f) {
            if (!tw.completion.method.empty()) {
                finished.push_back(std::move(tw.completion));
            }
        } else {
            // Moving an entry onto itself could empty its strings, so an entry already in place is
            // left alone.
            if (&mTweens[kept] != &tw) {
                mTweens[kept] = std::move(tw);
            }
            ++kept;
        }
    }
    mTweens.erase(mTweens.begin() + static_cast<std::ptrdiff_t>(kept), mTweens.end());
    // A completion may start tweens and so reallocate mTweens, which is why nothing is sent while
    // the loop above walks it.
    for (auto& c : finished) {
        if (c.argument != 0 && !engine.isAlive(c.argument)) {
            continue;  // the object it was about is gone
        }
        if (GameObject* target = engine.object(c.target)) {
            engine.sendMessage(*target, c.method, engine.object(c.argument), c.requireReceiver);
        }
    }
}

}  // namespace rb
