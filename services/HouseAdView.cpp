#include "services/HouseAdView.h"

#include "engine/Engine.h"
#include "services/AdHelper.h"
#include "services/SimulatedAdNetworks.h"

namespace rb {

const HandlerTable& HouseAdView::handlers() const {
    static const HandlerTable table("HouseAdView", {handler("onCloseAd", &HouseAdView::onCloseAd)});
    return table;
}

void HouseAdView::update(float) {
    const auto& card = houseCard();
    if (mCard != nullptr) {
        mCard->setActive(card.has_value());
    }
    if (mTip != nullptr && card) {
        mTip->text = card->tip;
    }
    if (mBanner != nullptr) {
        mBanner->setActive(bannerWanted());
        // Along the bottom edge of the scene's design space, whatever its shape.
        const DesignSpace& design = engine().design();
        mBanner->setLocalPosition({0, 18 - design.height / 2, 0});
        mBanner->getComponent<Sprite>()->width = design.width;
    }
}

bool HouseAdView::bannerWanted() {
    return AdHelper::myInstance != nullptr && AdHelper::myInstance->bannerOnScreen() != "none";
}

uint64_t HouseAdView::quietFrames() const {
    const auto& card = houseCard();
    const bool inStep = (mCard == nullptr || mCard->activeSelf() == card.has_value()) &&
                        (mTip == nullptr || !card || mTip->text == card->tip) &&
                        (mBanner == nullptr || mBanner->activeSelf() == bannerWanted());
    return inStep ? kQuietUntilInput : 0;
}

void HouseAdView::onCloseAd() {
    if (const auto& card = houseCard(); card && card->closeNow) {
        card->closeNow();
    }
}

}  // namespace rb
