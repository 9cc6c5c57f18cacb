#pragma once
// The part common to both particle kinds: one particle's life, colour, size,
// rotation and placement. It sits next to the particle's sprite widget on a
// child object of its emitter; the kind (gravity or radius) moves `Pos`.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Widgets.h"

namespace rb {

class UIParticleSystem;

// One live particle of an interface emitter; abstract, the emitter adds one of
// its kinds.
class UIParticle : public Typed<UIParticle> {
  public:
    // value + variance * r, with r drawn afresh from `source`, uniform in [-1, 1].
    static float Random(rb::Random& source, float value, float variance);

    // Takes the sprite, hides it until the first frame and sets the particle up.
    void start() override;
    // Ages the particle, removes it at the end of its life, otherwise moves,
    // colours, sizes and turns it and shows its sprite.
    void update(float dt) override;

    rb::Sprite* Sprite = nullptr;
    UIParticleSystem* ParticleSystem = nullptr;
    // Offset from `StartPos`.
    Vec2 Pos{};
    // Local position at birth for a local emitter, world position for a world one.
    Vec3 StartPos{};
    ColorF Color{0, 0, 0, 0};
    // Per second.
    ColorF DeltaColor{0, 0, 0, 0};
    // Scale factor, never below 0.
    float Size = 0;
    float DeltaSize = 0;
    // Degrees; every frame the object turns about its facing axis by this much.
    float Rotation = 0;
    float DeltaRotation = 0;
    // Remaining life in seconds.
    float TimeToLive = 0;

  protected:
    // Draws the particle's start values from its emitter's settings.
    virtual void Setup();
    // Advances colour, size and rotation by one frame of `dt` seconds.
    virtual void Activate(float dt);

    // The variance draw from the engine's random source.
    float draw(float value, float variance) const;
};

}  // namespace rb
