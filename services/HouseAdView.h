#pragma once
// Shows what the stand-in ad networks put on screen: the full-screen house
// card (a rules tip with a close control) while an interstitial is up, and
// the thin house banner strip while a banner is on screen.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Widgets.h"

namespace rb {

class HouseAdView : public Cloneable<HouseAdView> {
  public:
    GameObject* mCard = nullptr;  // modal; its close control calls "onCloseAd"
    Label* mTip = nullptr;
    GameObject* mBanner = nullptr;

    void update(float dt) override;
    // Quiet while what it shows matches what the networks show.
    uint64_t quietFrames() const override;
    void onCloseAd();
    const HandlerTable& handlers() const override;

  private:
    static bool bannerWanted();
    // The strip and the card's backdrop are placed for the current scene's
    // design space (they outlive the scene they were made in).
    bool fitsTheScene() const;
};

}  // namespace rb
