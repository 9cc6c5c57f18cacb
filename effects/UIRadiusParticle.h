#pragma once
// The radius particle kind: circles its start position on a radius that
// changes linearly over its life.
#include "effects/UIParticle.h"

namespace rb {

// A particle moving on a circle around its start position.
class UIRadiusParticle : public Cloneable<UIRadiusParticle, UIParticle> {
  public:
    // Current angle around the start position, in radians.
    float Angle = 0;
    // Angular speed; in radians per second, despite the name.
    float DegreesPerSecond = 0;
    // Current distance from the start position; may pass through 0 and go negative.
    float Radius = 0;
    // Radius change per second.
    float DeltaRadius = 0;

  protected:
    void Setup() override;
    void Activate(float dt) override;
};

}  // namespace rb
