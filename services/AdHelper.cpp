#include "services/AdHelper.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace rb {

AdHelper* AdHelper::myInstance = nullptr;

void AdHelper::awake() {
    if (myInstance != nullptr && myInstance != this) {
        engine().destroy(gameObject());
        return;
    }
    myInstance = this;
    engine().dontDestroyOnLoad(gameObject());
}

void AdHelper::onDestroy() {
    if (myInstance == this) {
        myInstance = nullptr;
    }
}

void AdHelper::ShowInterstitial() {
    Log::info("Show Interstitial : Ad Helper");
    ++mInterstitialsRequested;
}

}  // namespace rb
