#include "services/SoundManager.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "base/Raise.h"
#include "engine/Engine.h"
#include "services/PreferenceManager.h"

namespace rb {

SoundManager* SoundManager::myInstance = nullptr;

void SoundManager::awake() {
    (void)mAudioSate;
    if (myInstance != nullptr && myInstance != this) {
        engine().destroy(gameObject());
        return;
    }
    myInstance = this;
    engine().dontDestroyOnLoad(gameObject());
}

void SoundManager::onDestroy() {
    if (myInstance == this) {
        myInstance = nullptr;
    }
}

void SoundManager::playSfx(int whichSound) {
    if (whichSound < 0 || static_cast<size_t>(whichSound) >= mSFX.size()) {
        raiseError<std::out_of_range>("effect index " + std::to_string(whichSound) +
                                      " outside the effect table");
    }
    const AudioClip& clip = mSFX[static_cast<size_t>(whichSound)];
    if (play(clip)) {
        mPlayedEffects.push_back(whichSound);
    }
}

void SoundManager::playSfx(const AudioClip& clip) {
    play(clip);
}

bool SoundManager::play(const AudioClip& clip) {
    return PreferenceManager::isSoundEnabled() && OneShotPlayer::play(engine(), clip, 1.f);
}

std::vector<int> SoundManager::takePlayedEffects() {
    return std::exchange(mPlayedEffects, {});
}

void SoundManager::playBG(int whichSound) {
    if (whichSound < 0 || static_cast<size_t>(whichSound) >= mBGClips.size()) {
        raiseError<std::out_of_range>("background index " + std::to_string(whichSound) +
                                      " outside the background table");
    }
    const AudioClip& clip = mBGClips[static_cast<size_t>(whichSound)];
    if (!clip.samples) {
        return;
    }
    AudioSource* source = gameObject().getComponent<AudioSource>();
    if (source == nullptr) {
        source = &gameObject().addComponent<AudioSource>();
    }
    source->volume = PreferenceManager::isSoundEnabled() ? 0.1f : 0.f;
    source->clip = clip;
    source->loop = true;
    source->play();
}

void SoundManager::stopBGSound() {
    if (auto* source = gameObject().getComponent<AudioSource>()) {
        source->stop();
    }
}

void SoundManager::mute() {
    if (AudioDevice* device = engine().audio()) {
        device->setListenerVolume(0.f);
    }
}

void SoundManager::unMute() {
    if (AudioDevice* device = engine().audio()) {
        device->setListenerVolume(1.f);
    }
}

}  // namespace rb
