// The title scene: the app's first scene. It also holds the sound manager and
// the ad manager, which survive every later scene load.
#include "engine/Audio.h"
#include "scenes/RulesScreen.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "services/AdHelper.h"
#include "services/HouseAdView.h"
#include "services/SimulatedAdNetworks.h"
#include "services/SoundManager.h"
#include "services/TitleScene.h"
#include "settings/SettingsScene.h"

namespace rb {

void buildTitleScene(Engine& engine) {
    using kit::label;
    using kit::sprite;
    GameObject& root = engine.createObject("TitleRoot");
    GameObject& controllerObj = root.createChild("TitleController");
    controllerObj.addComponent<TitleScene>();

    sprite(root, "Background", "Game_Play/Table", {0, 0}, kDesignWidth, kDesignHeight, 0);
    label(root, "Title", "ROLLBANK", {0, 330}, 680, 140, 110, 10, {1.f, 0.84f, 0.35f, 1});
    label(root, "Subtitle", "Throw six dice. Bank your points. Ten rounds.", {0, 230}, 680, 50, 30,
          10, {0.98f, 0.96f, 0.88f, 1});
    for (int f = 1; f <= 5; ++f) {
        GameObject& d =
            sprite(root, "TitleDie_" + std::to_string(f), "Game_Play/Dice_" + std::to_string(f),
                   {(f - 3) * 110.f, 60}, 84, 84, 5);
        d.setLocalEuler({0, 0, (f % 2 == 0 ? 1 : -1) * 8.f * static_cast<float>(f)});
    }
    kit::button(root, "PlayButton", "Ui/Button", "PLAY", {0, -160}, 320, 110, 20, controllerObj,
                "onPlay");
    // Shown by the controller while an unfinished game is kept.
    kit::button(root, "ContinueButton", "Ui/Button", "CONTINUE", {0, -52}, 320, 84, 20,
                controllerObj, "onContinue")
        .setActive(false);
    // Statistics and settings share the top edge, one in each corner.
    kit::button(root, "StatsButton", "Ui/Button", "STATS", {-220, 570}, 230, 88, 20, controllerObj,
                "onStats");
    addRulesScreen(root);
    GameObject& link = root.createChild("SettingsLink");
    link.addComponent<SettingsLink>();
    kit::button(root, "SettingsButton", "Ui/Button", "SETTINGS", {220, 570}, 230, 88, 20, link,
                "onOpenSettings");

    GameObject& soundMgr = engine.createObject(std::string(kSoundManagerObject));
    soundMgr.addComponent<AudioSource>();
    soundMgr.addComponent<SoundManager>().mSFX = effectClips();
    // The ad manager with our house-ad stand-ins for the two networks.
    GameObject& adsObj = engine.createObject(std::string(kAdHelperObject));
    adsObj.addComponent<SimulatedPrimaryAdNetwork>();
    adsObj.addComponent<SimulatedSecondaryAdNetwork>();
    auto& ads = adsObj.addComponent<AdHelper>();
    ads.mSecondaryAndroidID = "rollbank-house";
    ads.mAndroidBannerID = "rollbank-banner";
    ads.mAndroidInterstitialID = "rollbank-interstitial";
    ads.useTestAds = true;

    // What the house ads look like: a rules tip card over everything while an
    // interstitial is up, and a thin strip at the bottom for the banner.
    auto& view = adsObj.addComponent<HouseAdView>();
    GameObject& card = kit::dialog(adsObj, "HouseAdCard", 600, 520, 300);
    kit::label(card, "tag", "AD", {250, 220}, 60, 30, 22, 302, {1, 1, 1, 0.6f});
    kit::label(card, "title", "Did you know?", {0, 160}, 540, 60, 44, 302, {1.f, 0.84f, 0.35f, 1});
    view.mTip = &kit::label(card, "tip", "", {0, 30}, 520, 160, 32, 302, {0.98f, 0.96f, 0.88f, 1});
    kit::button(card, "AdCloseButton", "Ui/Button", "CLOSE", {0, -170}, 240, 90, 302, adsObj,
                "onCloseAd");
    card.setActive(false);
    view.mCard = &card;
    GameObject& strip = kit::sprite(adsObj, "HouseAdBanner", "", {0, -622}, kDesignWidth, 36, 290,
                                    {0.05f, 0.05f, 0.05f, 0.85f});
    kit::label(strip, "caption", "Rollbank  \xC2\xB7  bank from 300, mind the third farkle", {0, 0},
               700, 36, 20, 291, {1.f, 0.84f, 0.35f, 1});
    strip.setActive(false);
    view.mBanner = &strip;
}

void registerScenes(Engine& engine) {
    engine.registerScene(kTitleSceneName, buildTitleScene);
    engine.registerScene(kGameSceneName, buildGameScene);
    engine.registerScene(kStatsSceneName, buildStatsScene);
    engine.registerScene(kReviewSceneName, buildReviewScene);
    engine.registerScene(kSettingsSceneName, buildSettingsScene);
}

}  // namespace rb
