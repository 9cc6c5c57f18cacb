/*
 * Moves a particle round its start position by advancing an angle and a radius, and leaves the
 * resulting offset in Pos for the base update to apply.
 */
#include "effects/UIRadiusParticle.h"

#include <cmath>

#include "effects/UIParticleSystem.h"

namespace rb {

void UIRadiusParticle::Setup() {
    // Must come first: it draws the TimeToLive that the radius rate below is divided by.
    UIParticle::Setup();
    const UIParticleSystem& ps = *ParticleSystem;
    Radius = draw(ps.StartRadius, ps.StartRadiusVariance);
    if (approximately(ps.FinishRadius, -1)) {
        DeltaRadius = 0;
    } else {
        DeltaRadius = (draw(ps.FinishRadius, ps.FinishRadiusVariance) - Radius) / TimeToLive;
    }
    Angle = draw(ps.Angle, ps.AngleVariance) * kPi / 180.f;
    DegreesPerSecond = draw(ps.RotatePerSecond, ps.RotatePerSecondVariance) * kPi / 180.f;
}

void UIRadiusParticle::Activate(float dt) {
    UIParticle::Activate(dt);
    Angle += DegreesPerSecond * dt;
    Radius += DeltaRadius * dt;
    // Opposite the angle's direction, at distance Radius.
    Pos = {-std::cos(Angle) * Radius, -std::sin(Angle) * Radius};
}

}  // namespace rb
