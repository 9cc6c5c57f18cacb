#include "effects/ParticleReset.h"

#include <stdexcept>
#include <string>

#include "base/Raise.h"
#include "effects/UIParticleSystem.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Widgets.h"
#include "services/PreferenceManager.h"

namespace rb {
namespace {
// The scene set-up puts these parts on the object; without one the trigger
// is a set-up fault, reported instead of ignored.
[[noreturn]] void missing(const GameObject& obj, const char* what) {
    raiseError<std::logic_error>("ParticleReset on \"" + obj.name() + "\" needs " + what);
}
}  // namespace

const HandlerTable& ParticleReset::handlers() const {
    static const HandlerTable table("ParticleReset",
                                    {
                                        handler("playAnim", &ParticleReset::playAnim),
                                        handler("scaleAnim", &ParticleReset::scaleAnim),
                                    });
    return table;
}

void ParticleReset::playAnim() {
    auto* emitter = gameObject().getComponent<UIParticleSystem>();
    if (emitter == nullptr) {
        missing(gameObject(), "a UIParticleSystem");
    }
    emitter->ResetSystem();
    if (PreferenceManager::isSoundEnabled()) {
        auto* source = gameObject().getComponent<AudioSource>();
        if (source == nullptr) {
            missing(gameObject(), "an AudioSource");
        }
        source->play();
    }
}

void ParticleReset::scaleAnim() {
    auto* pulse = TweenAnimation::find(gameObject(), "punchScale");
    if (pulse == nullptr) {
        missing(gameObject(), "a \"punchScale\" animation");
    }
    pulse->play();
}

}  // namespace rb
