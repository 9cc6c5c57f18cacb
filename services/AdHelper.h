#pragma once
// Shows ads from the primary and the secondary ad network. One instance
// serves the whole run, kept in `myInstance`; a later one destroys its own
// object.
#include "engine/Component.h"

namespace rb {

class AdHelper : public Cloneable<AdHelper> {
public:
    static AdHelper* myInstance;

    void awake() override;
    void onDestroy() override;

    // Shows one interstitial when either network has one ready.
    void ShowInterstitial();
    int interstitialsRequested() const { return mInterstitialsRequested; }

private:
    int mInterstitialsRequested = 0;
};

}  // namespace rb
