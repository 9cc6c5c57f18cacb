#include "engine/Audio.h"

#include "engine/Engine.h"

namespace rb {

void AudioSource::play() {
    AudioDevice* device = engine().audio();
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

float OneShotPlayer::effectVolume = 1.f;
std::string OneShotPlayer::sLastClip;
double OneShotPlayer::sLastTime = -1e9;

void OneShotPlayer::reset() {
    sLastClip.clear();
    sLastTime = -1e9;
}

bool OneShotPlayer::play(Engine& engine, const AudioClip& clip, float volume) {
    const float scaled = volume * effectVolume;
    if (!clip.samples || scaled <= 0.01f) {
        return false;
    }
    const double now = engine.time();
    if (clip.name == sLastClip && now - sLastTime < 0.1) {
        return false;
    }
    sLastClip = clip.name;
    sLastTime = now;
    if (AudioDevice* device = engine.audio()) {
        device->playOnce(clip, scaled);
    }
    return true;
}

}  // namespace rb
