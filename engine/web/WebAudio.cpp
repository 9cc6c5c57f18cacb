/*
 * Plays clips through the page by number. Both play methods go through clipId, which hands a
 * clip's samples over the first time they are seen and afterwards only looks up their number.
 */
#include "engine/web/Glue.h"
#include "engine/web/WebBackend.h"

namespace rb::web {

int WebAudio::clipId(const AudioClip& clip) {
    if (!clip.samples || clip.samples->empty()) {
        return 0;
    }
    // Clips share their samples, so the samples' address names the clip.
    const void* key = clip.samples.get();
    auto it = mClips.find(key);
    if (it == mClips.end()) {
        // Starts at 1, as 0 tells the callers there is nothing to play.
        const int id = static_cast<int>(mClips.size()) + 1;
        it = mClips.emplace(key, id).first;
        rbw_audio_clip(id, clip.samples->data(), static_cast<int>(clip.samples->size()),
                       clip.sampleRate);
    }
    return it->second;
}

void WebAudio::playOnce(const AudioClip& clip, float volume) {
    if (const int id = clipId(clip); id != 0 && volume > 0) {
        rbw_audio_play(id, volume, 0);
    }
}

void WebAudio::playLoop(const AudioClip& clip, float volume) {
    if (const int id = clipId(clip); id != 0) {
        rbw_audio_play(id, volume, 1);
    } else {
        // A clip without samples ends the current loop, whereas playOnce ignores it.
        rbw_audio_stop_loop();
    }
}

void WebAudio::stopLoop() {
    rbw_audio_stop_loop();
}

void WebAudio::setListenerVolume(float volume) {
    mListener = volume;
    rbw_audio_listener(volume);
}

}  // namespace rb::web
