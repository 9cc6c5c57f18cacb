#include "effects/UIGravityParticle.h"

#include <cmath>

#include "effects/UIParticleSystem.h"

namespace rb {

void UIGravityParticle::Setup() {
    UIParticle::Setup();
    const UIParticleSystem& ps = *ParticleSystem;
    const float angle = draw(ps.Angle, ps.AngleVariance) * kPi / 180.f;
    const float speed = draw(ps.Speed, ps.SpeedVariance);
    Dir = {std::cos(angle) * speed, std::sin(angle) * speed};
    RadialAccel = draw(ps.RadialAcceleration, ps.RadialAccelVariance);
    TangentialAccel = draw(ps.TangentialAcceleration, ps.TangentialAccelVariance);
    if (ps.RotationIsDir) {
        // The direction of motion in degrees, sign reversed; DeltaRotation stays.
        Rotation = std::atan2(Dir.y, Dir.x) * 180.f / -kPi;
    }
}

void UIGravityParticle::Activate(float dt) {
    UIParticle::Activate(dt);
    const Vec2 radial = Pos.normalized();  // zero when the offset is (about) zero
    const Vec2 tangential{-radial.y, radial.x};
    const Vec2 accel =
        radial * RadialAccel + tangential * TangentialAccel + ParticleSystem->Gravity;
    Dir = Dir + accel * dt;
    Pos = Pos + Dir * dt;
}

}  // namespace rb
