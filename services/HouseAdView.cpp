#include "services/HouseAdView.h"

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
        mBanner->setActive(AdHelper::myInstance != nullptr &&
                           AdHelper::myInstance->bannerOnScreen() != "none");
    }
}

void HouseAdView::onCloseAd() {
    if (const auto& card = houseCard(); card && card->closeNow) {
        card->closeNow();
    }
}

}  // namespace rb
