// The house ads on screen: the tip card is up exactly while an interstitial
// shows, takes every tap behind it, and its close control ends the ad early.
#include <gtest/gtest.h>

#include <sstream>

#include "automation/Automation.h"
#include "engine/Engine.h"
#include "engine/MemoryPreferenceStore.h"
#include "scenes/Scenes.h"
#include "services/AdHelper.h"
#include "services/PreferenceManager.h"
#include "services/SimulatedAdNetworks.h"

namespace rb {
namespace {

class HouseAds : public ::testing::Test {
  protected:
    void SetUp() override {
        PreferenceManager::bind(&mStore);
        registerScenes(mEngine);
        mEngine.loadScene(0);
    }
    void TearDown() override { PreferenceManager::bind(nullptr); }
    void run(std::string_view line) {
        ASSERT_NE(mRunner.runLine(line), ScriptRunner::Outcome::Malformed);
    }
    bool cardShown() {
        const GameObject* card = mEngine.findAny("HouseAdCard");
        return card != nullptr && card->activeInHierarchy();
    }

    MemoryPreferenceStore mStore;
    Engine mEngine{1};
    std::ostringstream mOut;
    ScriptRunner mRunner{mEngine, mOut};
};

TEST_F(HouseAds, QuittingShowsTheTipCardOverTheTitleUntilClosed) {
    run("wait 6");  // the interstitial has loaded
    run("tap play");
    run("back");
    run("tap quit-yes");
    run("wait 1.5");
    ASSERT_EQ(mEngine.activeSceneName(), kTitleSceneName);
    EXPECT_TRUE(cardShown());
    ASSERT_TRUE(houseCard());
    EXPECT_FALSE(houseCard()->tip.empty());

    run("tap play");  // the card is modal: play does not start
    EXPECT_EQ(mEngine.activeSceneName(), kTitleSceneName);

    const GameObject* close = mEngine.findAny("AdCloseButton");
    ASSERT_NE(close, nullptr);
    const Vec3 p = close->worldPosition();
    mEngine.input().queueTap({p.x, p.y});
    mEngine.runFor(0.1);
    EXPECT_FALSE(cardShown());
    EXPECT_FALSE(houseCard());
    EXPECT_EQ(AdHelper::myInstance->interstitialsShown(), 1);
    run("tap play");
    EXPECT_EQ(mEngine.activeSceneName(), kGameSceneName);
}

TEST_F(HouseAds, TheCardClosesByItselfAndTheBannerStripShowsWithTheBanner) {
    run("wait 6");
    EXPECT_TRUE(mEngine.findAny("HouseAdBanner")->activeSelf());
    AdHelper::myInstance->ShowInterstitial();
    run("wait 0.1");
    EXPECT_TRUE(cardShown());
    run("wait 3.5");
    EXPECT_FALSE(cardShown());
}

}  // namespace
}  // namespace rb
