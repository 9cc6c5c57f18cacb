#pragma once
// The gravity particle kind: flies from its start position with a velocity
// changed by constant gravity and by accelerations along and across its offset.
#include "effects/UIParticle.h"

namespace rb {

// A particle moved by velocity and acceleration.
class UIGravityParticle : public Cloneable<UIGravityParticle, UIParticle> {
  public:
    // Velocity, in offset units per second.
    Vec2 Dir{};
    // Along the offset direction, away from the start position when positive.
    float RadialAccel = 0;
    // Across the offset direction: the offset direction turned a quarter turn
    // from the x axis towards the y axis.
    float TangentialAccel = 0;

  protected:
    void Setup() override;
    void Activate(float dt) override;
};

}  // namespace rb
