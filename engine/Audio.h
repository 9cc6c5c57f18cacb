#pragma once
// Sound on top of the back end's AudioDevice: an audio source component (one
// clip, a volume, looping) and the interface's one-shot effect player. With no
// device attached everything is silent.
#include <string>

#include "engine/Backend.h"
#include "engine/Component.h"

namespace rb {

class AudioSource : public Cloneable<AudioSource> {
  public:
    AudioClip clip;
    float volume = 1.f;
    bool loop = false;

    void play();
    void stop();
    bool isPlaying() const { return mPlaying; }

  private:
    bool mPlaying = false;
};

// Plays effects once. Scales each request by its own effect volume, plays
// nothing for an empty clip or a resulting volume of 0.01 or less, and drops a
// request for the clip it last accepted when less than 0.1 s have passed, so a
// burst of identical requests in one frame is heard once. Each engine has its
// own player: the last request and the effect volume live on the engine.
class OneShotPlayer {
  public:
    // True when the request was accepted (and sent to the device, if any).
    static bool play(Engine& engine, const AudioClip& clip, float volume);
    // The volume every effect of `engine` is scaled by, 1 at first.
    static float& effectVolume(Engine& engine);

  private:
    struct Memory {
        std::string lastClip;
        double lastTime = -1e9;
        float effectVolume = 1.f;
    };
};

}  // namespace rb
