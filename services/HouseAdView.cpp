/*
 * Mirrors the current ad state onto an optional card, tip label and banner strip. Each update()
 * copies the state across, while quietFrames() makes the same comparisons without changing
 * anything, so a new displayed property has to be added to both. Closing goes the other way:
 * onCloseAd() calls into the card data, and the widgets follow at a later update.
 */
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
    const auto& card = houseCard(engine());
    if (mCard != nullptr) {
        mCard->setActive(card.has_value());
    }
    // With no card the label keeps its last text, and quietFrames() ignores the tip in that case
    // too.
    if (mTip != nullptr && card) {
        mTip->text = card->tip;
    }
    if (mBanner != nullptr) {
        mBanner->setActive(bannerWanted());
    }
    if (!fitsTheScene()) {
        // The strip along the bottom edge of the scene's design space and the
        // card's backdrop over all of it, whatever its shape.
        const DesignSpace& design = engine().design();
        if (mBanner != nullptr) {
            // For a design height of 640 this gives 18 - 320 = -302, which is 18 units above the
            // edge at -320.
            mBanner->setLocalPosition({0, 18 - design.height / 2, 0});
            mBanner->getComponent<Sprite>()->width = design.width;
        }
        if (mCard != nullptr) {
            mCard->getComponent<Sprite>()->width = design.width;
            mCard->getComponent<Sprite>()->height = design.height;
        }
    }
}

// Exact comparison works because update() stores the results of these same expressions; changing a
// formula in one place only would keep the view from ever settling.
bool HouseAdView::fitsTheScene() const {
    const DesignSpace& design = engine().design();
    const bool strip =
        mBanner == nullptr || (mBanner->localPosition().y == 18 - design.height / 2 &&
                               mBanner->getComponent<Sprite>()->width == design.width);
    const bool card = mCard == nullptr || (mCard->getComponent<Sprite>()->width == design.width &&
                                           mCard->getComponent<Sprite>()->height == design.height);
    return strip && card;
}

bool HouseAdView::bannerWanted() {
    return AdHelper::myInstance != nullptr && AdHelper::myInstance->bannerOnScreen() != "none";
}

uint64_t HouseAdView::quietFrames() const {
    const auto& card = houseCard(engine());
    const bool inStep = (mCard == nullptr || mCard->activeSelf() == card.has_value()) &&
                        (mTip == nullptr || !card || mTip->text == card->tip) &&
                        (mBanner == nullptr || mBanner->activeSelf() == bannerWanted()) &&
                        fitsTheScene();
    return inStep ? kQuietUntilInput : 0;
}

void HouseAdView::onCloseAd() {
    // The card is looked up again at the press, since it may have gone since the last update.
    if (const auto& card = houseCard(engine()); card && card->closeNow) {
        card->closeNow();
    }
}

}  // namespace rb
