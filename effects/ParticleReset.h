#pragma once
// Two triggers for the scene on an interface particle emitter's object: one
// replays the emitter's burst with its sound, the other plays the object's
// "punchScale" pulse. Nothing happens at start or per frame.
#include "engine/Component.h"

namespace rb {

class ParticleReset : public Cloneable<ParticleReset> {
  public:
    // Restarts the emitter on this object (its live particles vanish at once)
    // and, only while sound is enabled, plays this object's audio source.
    void playAnim();
    // Plays the "punchScale" tween animation of this object.
    void scaleAnim();

    const HandlerTable& handlers() const override;
};

}  // namespace rb
