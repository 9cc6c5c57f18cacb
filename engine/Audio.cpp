/*
 * Passes clips to the engine's audio device, either for one source that remembers whether it plays
 * or as one-shot effects filtered by volume and repetition.
 */
#include "engine/Audio.h"

#include "engine/Engine.h"

namespace rb {

void AudioSource::play() {
    AudioDevice* device = engine().audio();
    // Set even when nothing can sound, and cleared only by stop(), so a finished one-shot still
    // counts as playing.
    mPlaying = true;
    if (device == nullptr || !clip.samples) {
        return;
    }
    if (loop) {
        device->playLoop(clip, volume);
    } else {
        device->playOnce(clip, volume);
    }
}

void AudioSource::stop() {
    if (mPlaying && loop) {
        if (AudioDevice* device = engine().audio()) {
            device->stopLoop();
        }
    }
    mPlaying = false;
}

float& OneShotPlayer::effectVolume(Engine& engine) {
    return engine.local<Memory>().effectVolume;
}

bool OneShotPlayer::play(Engine& engine, const AudioClip& clip, float volume) {
    Memory& memory = engine.local<Memory>();
    const float scaled = volume * memory.effectVolume;
    if (!clip.samples || scaled <= 0.01f) {
        return false;
    }
    const double now = engine.time();
    // Dropped requests leave lastTime alone: of requests at 0, 0.06 and 0.12 s, the third plays.
    // Another clip accepted in between also ends the wait.
    if (clip.name == memory.lastClip && now - memory.lastTime < 0.1) {
        return false;
    }
    memory.lastClip = clip.name;
    memory.lastTime = now;
    if (AudioDevice* device = engine.audio()) {
        device->playOnce(clip, scaled);
    }
    return true;
}

}  // namespace rb
