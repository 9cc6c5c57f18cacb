/*
 * Serves banners, interstitials and rewarded ads from two networks, turning to the secondary one
 * where the primary has nothing loaded. On waking, one instance claims myInstance; start then
 * requests the primary ads and schedules the secondary network's initialisation, whose completion
 * sets off its loads. Both networks answer through callbacks that keep the ready flags up to date,
 * and the show methods choose by those flags and by what the ad units report. Static events tell
 * subscribers when an ad has closed or a reward is due, whichever network it came from.
 */
#include "services/AdHelper.h"

#include <charconv>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "services/SimulatedAdNetworks.h"

namespace rb {
namespace {

std::string trueFalse(bool value) {
    return value ? "True" : "False";
}

std::string floatText(float value) {
    char buf[32];
    // to_chars writes the shortest digits that read back as the same float, whatever the locale.
    // It adds no terminating zero, so the string is built from the pair of pointers.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

}  // namespace

AdHelper* AdHelper::myInstance = nullptr;
// These events belong to the class and not to one manager, so a subscription can outlast the
// AdHelper that was alive when it was made.
AdEvent<int32_t> AdHelper::onRewardAdComplete;
AdEvent<> AdHelper::onRewardAdLaoded;
AdEvent<> AdHelper::onRewardAdClosed;
AdEvent<> AdHelper::onInterstitialClosed;

// Only the configuration is copied: ids, test mode and clock. Ad units, network pointers, ready
// flags and counters are left at their defaults, because they are tied to the original's object
// and its ads call back to the original's `this`.
AdHelper::AdHelper(const AdHelper& other)
    : Cloneable<AdHelper>(other),
      SecondaryInitListener(),
      SecondaryLoadListener(),
      SecondaryShowListener(),
      mSecondaryAndroidID(other.mSecondaryAndroidID),
      mSecondaryiOSID(other.mSecondaryiOSID),
      mAndroidAppID(other.mAndroidAppID),
      mAndroidBannerID(other.mAndroidBannerID),
      mAndroidInterstitialID(other.mAndroidInterstitialID),
      mAndroidExitInterstitialID(other.mAndroidExitInterstitialID),
      mAndroidRewardID(other.mAndroidRewardID),
      mIosPrimaryAppID(other.mIosPrimaryAppID),
      mIosBannerID(other.mIosBannerID),
      mIosInterstitialID(other.mIosInterstitialID),
      mIosRewardID(other.mIosRewardID),
      useTestAds(other.useTestAds),
      clock(other.clock) {}

// The strings passed to engine().invoke in start and InitSecondaryAds must match these names
// letter for letter, so rename them together. The table is built once, on the first call.
const HandlerTable& AdHelper::handlers() const {
    static const HandlerTable table(
        "AdHelper", {
                        handler("InitSecondaryAds", &AdHelper::InitSecondaryAds),
                        handler("showSecondaryBannerAd", &AdHelper::showSecondaryBannerAd),
                    });
    return table;
}

// ---------------------------------------------------------------------------
// Life cycle.

void AdHelper::awake() {
    // The title scene builds a new manager each time it loads, while the first one survives scene
    // changes. The newcomer removes itself and returns before it can touch myInstance.
    if (myInstance != nullptr && myInstance != this) {
        engine().destroy(gameObject());
        return;
    }
    myInstance = this;
    // Backdating by a full minute lets the first interstitial pass oneMinuteSinceLastShown
    // straight away, since the test accepts a gap of exactly one minute.
    mLastInterAdShown = now() - std::chrono::minutes(1);
    engine().dontDestroyOnLoad(gameObject());
}

void AdHelper::start() {
    RequestBanner();
    RequestInterstitial();
    // The secondary network starts one second after the primary requests. Its banner check is
    // timed five seconds after that, so it comes about six seconds after start.
    engine().invoke(*this, "InitSecondaryAds", 1.0f);
}

void AdHelper::onDestroy() {
    // A duplicate that awake has thrown away also ends up here; the comparison keeps it from
    // clearing the survivor's pointer.
    if (myInstance == this) {
        myInstance = nullptr;
    }
}

// Networks are looked up on this same object and remembered, so later calls cost two null checks.
// The title scene adds both simulated networks itself; the fallback serves an object set up
// without them.
void AdHelper::findNetworks() {
    if (mPrimary == nullptr) {
        mPrimary = gameObject().getComponent<PrimaryAdNetwork>();
        if (mPrimary == nullptr) {
            mPrimary = &gameObject().addComponent<SimulatedPrimaryAdNetwork>();
        }
    }
    if (mSecondary == nullptr) {
        mSecondary = gameObject().getComponent<SecondaryAdNetwork>();
        if (mSecondary == nullptr) {
            mSecondary = &gameObject().addComponent<SimulatedSecondaryAdNetwork>();
        }
    }
}

PrimaryAdNetwork& AdHelper::primaryNetwork() {
    findNetworks();
    return *mPrimary;
}

SecondaryAdNetwork& AdHelper::secondaryNetwork() {
    findNetworks();
    return *mSecondary;
}

AdHelper::TimePoint AdHelper::now() const {
    // A supplied clock takes precedence over engine time. Set it before awake runs, because
    // mLastInterAdShown is taken from this same source and times from two different clocks can't
    // be compared.
    if (clock) {
        return clock();
    }
    return TimePoint{} + std::chrono::duration_cast<TimePoint::duration>(
                             std::chrono::duration<double>(engine().time()));
}

bool AdHelper::oneMinuteSinceLastShown(TimePoint when) const {
    return when - mLastInterAdShown >= std::chrono::minutes(1);
}

// ---------------------------------------------------------------------------
// Primary network.

float AdHelper::DeviceDiagonalSizeInInches() {
    // Pixels divided by dpi give inches, and the diagonal follows from Pythagoras: 1080 by 2400 at
    // 400 dpi is 2.7 by 6 inches, about 6.58, just past the 6.5 at which RequestBanner takes the
    // full banner. Without an instance a default ScreenInfo is measured; its dpi must not be 0.
    const ScreenInfo screen = myInstance != nullptr ? myInstance->engine().screen() : ScreenInfo{};
    const float w = static_cast<float>(screen.widthPixels) / screen.dpi;
    const float h = static_cast<float>(screen.heightPixels) / screen.dpi;
    const float inches = std::sqrt(w * w + h * h);
    Log::info("Getting device inches: " + floatText(inches));
    return inches;
}

void AdHelper::RequestBanner() {
    // The flag goes down before the load begins. Until the new banner arrives, ShowBanner and the
    // secondary callbacks count the primary as empty, and an answer that comes during load is not
    // overwritten.
    mPrimaryBannerLoaded = false;
    const std::string adUnitId = useTestAds ? ANDROIDBANNERIDTEST : mAndroidBannerID;
    const AdSize size = DeviceDiagonalSizeInInches() > 6.5f ? kFullBannerSize : kStandardBannerSize;
    Log::info("banner adUnitId: " + adUnitId);
    bannerView = primaryNetwork().makeBanner(adUnitId, size, AdPosition::Bottom);
    // Handlers are attached before load so that an early answer is not missed. They hold a bare
    // `this`, so the banner must not raise events after this AdHelper is gone.
    bannerView->loaded.add([this](const AdUnit& s, const AdEventArgs& a) { onBannerLoaded(s, a); });
    bannerView->failedToLoad.add(
        [this](const AdUnit& s, const AdLoadErrorArgs& a) { onBannerFailed(s, a); });
    bannerView->load(AdRequest{});
}

void AdHelper::onBannerLoaded(const AdUnit&, const AdEventArgs&) {
    mPrimaryBannerLoaded = true;
    Log::info("onBannerLoadedl");
}

void AdHelper::onBannerFailed(const AdUnit&, const AdLoadErrorArgs&) {
    mPrimaryBannerLoaded = false;
}

void AdHelper::RequestInterstitial() {
    Log::info("Request Interstitial");
    const std::string adUnitId = useTestAds ? ANDROIDINTERSTITIALIDTEST : mAndroidInterstitialID;
    Log::info("Request Interstitial: " + adUnitId);
    // The new unit replaces the previous one, and its four handlers go on before load for the same
    // reason as the banner's.
    interstitial = primaryNetwork().makeInterstitial(adUnitId);
    interstitial->loaded.add(
        [this](const AdUnit& s, const AdEventArgs& a) { HandleInterstitialLoaded(s, a); });
    interstitial->failedToLoad.add([this](const AdUnit& s, const AdLoadErrorArgs& a) {
        HandleInterstitialFailedToLoad(s, a);
    });
    interstitial->opening.add(
        [this](const AdUnit& s, const AdEventArgs& a) { HandleInterstitialOpened(s, a); });
    interstitial->closed.add(
        [this](const AdUnit& s, const AdEventArgs& a) { HandleInterstitialClosed(s, a); });
    interstitial->load(AdRequest{});
}

void AdHelper::HandleInterstitialLoaded(const AdUnit&, const AdEventArgs&) {
    Log::info("HandleInterstitialLoaded event received.");
}

// No flag needs clearing: ShowInterstitial and isInterstitialLoaded ask the unit itself whether it
// is loaded, and move on to the secondary network if it isn't.
void AdHelper::HandleInterstitialFailedToLoad(const AdUnit&, const AdLoadErrorArgs&) {}

void AdHelper::HandleInterstitialOpened(const AdUnit&, const AdEventArgs&) {
    Log::info("HandleInterstitialOpened event received");
}

void AdHelper::HandleInterstitialClosed(const AdUnit&, const AdEventArgs&) {
    Log::info("HandleInterstitialClosed event received");
    // Subscribers hear of the closing first, then the next ad is requested, so that one can be
    // ready by the next call to ShowInterstitial.
    onInterstitialClosed.raise();
    RequestInterstitial();
}

void AdHelper::HandleAdOpened(const AdUnit&, const AdEventArgs&) {
    Log::info("HandleAdOpened event received");
}

void AdHelper::HandleAdClosing(const AdUnit&, const AdEventArgs&) {
    Log::info("HandleAdClosing event received");
}

void AdHelper::HandleAdClosed(const AdUnit&, const AdEventArgs&) {
    Log::info("HandleAdClosed event received");
}

void AdHelper::HandleAdLeftApplication(const AdUnit&, const AdEventArgs&) {
    Log::info("HandleAdLeftApplication event received");
}

void AdHelper::HandleInterstitialClosing(const AdUnit&, const AdEventArgs&) {
    Log::info("HandleInterstitialClosing event received");
}

void AdHelper::HandleInterstitialLeftApplication(const AdUnit&, const AdEventArgs&) {
    Log::info("HandleInterstitialLeftApplication event received");
}

void AdHelper::onRewarded(const AdUnit&, const AdRewardArgs&) {
    Log::info("onRewarded");
    // The number tells the networks apart: 0 for a reward from the primary, 1 for one from the
    // secondary in OnSecondaryAdsShowComplete.
    onRewardAdComplete.raise(0);
}

void AdHelper::rewardAdClosed(const AdUnit&, const AdEventArgs&) {
    Log::info("adhelper rewardAdClosed");
    onRewardAdClosed.raise();
}

void AdHelper::onRewardAdFailed(const AdUnit&, const AdLoadErrorArgs&) {
    Log::info("onRewardAdFailed");
    rewardAdLoaded = false;
}

void AdHelper::onRewardAdLoaded(const AdUnit&, const AdEventArgs&) {
    Log::info("onRewardAdLoaded");
    rewardAdLoaded = true;
    onRewardAdLaoded.raise();
}

// ---------------------------------------------------------------------------
// Public operations.

void AdHelper::ShowInterstitial() {
    // The one-minute gap is not enforced here. A caller that wants it has to ask
    // isInterstitialLoaded first.
    Log::info("Show Interstitial : Ad Helper");
    ++mInterstitialsRequested;
    // Counts the requests since an ad was last shown, while mInterstitialsRequested is not reset
    // here. Two misses and then a show leave them at 0 and, from a fresh start, 3.
    ++mInterAdCount;
    // Taken before the ad is shown, so the gap runs from the request and not from the moment show
    // returns.
    const TimePoint shownAt = now();
    std::string suffix;
    if (interstitial != nullptr) {
        if (interstitial->isLoaded()) {
            interstitial->show();
            mLastInterAdShown = shownAt;
            mInterAdCount = 0;
            return;
        }
    } else {
        // The suffix marks the log lines of the case where no primary unit exists at all, as
        // opposed to one that has not loaded.
        suffix = " 2";
    }
    Log::info("Primary interstitial not loaded, secondary ready: " +
              trueFalse(_secondaryVideoReady) + suffix);
    if (_secondaryVideoReady) {
        Log::info("Showing secondary interstitial" + suffix);
        // Passing `this` as the listener brings the outcome back through
        // OnSecondaryAdsShowComplete or OnSecondaryAdsShowFailure.
        secondaryNetwork().show(SECONDARYVIDEO, this);
        mLastInterAdShown = shownAt;
        mInterAdCount = 0;
    } else {
        Log::info("No interstitial ready" + suffix);
    }
}

// Answers whether an interstitial may be shown now, not merely whether one is loaded: an ad that
// is ready 40 seconds after the last one still gives false. Both branches apply the same time test
// and differ only in what they log.
bool AdHelper::isInterstitialLoaded() {
    Log::info("isINterstitialLoaded");
    bool result = false;
    if (interstitial != nullptr && interstitial->isLoaded()) {
        Log::info("Interstitial not null");
        result = oneMinuteSinceLastShown(now());
    } else if (_secondaryVideoReady) {
        Log::info("Secondary interstitial ready");
        result = oneMinuteSinceLastShown(now());
    }
    Log::info("isInterstitialLoaded: " + trueFalse(result));
    return result;
}

void AdHelper::ShowBanner() {
    // There is no unit until RequestBanner has run, and before that the call does nothing, not
    // even on the secondary network.
    if (bannerView == nullptr) {
        return;
    }
    Log::info("ShowBanner");
    if (mPrimaryBannerLoaded) {
        bannerView->show();
    } else {
        SecondaryShowBannerAd();
    }
    // Records that a banner was asked for. It is set even if SecondaryShowBannerAd found none
    // loaded, so don't read it as proof that one is visible.
    showingBannerAd = true;
}

void AdHelper::HideBanner() {
    if (!adsEnabled) {
        return;
    }
    if (bannerView != nullptr) {
        bannerView->hide();
    }
    showingBannerAd = false;
}

// Differs from ShowBanner by more than the capital letter: it drives the primary unit directly,
// without falling back to the secondary network and without changing showingBannerAd.
void AdHelper::showBanner(bool showFlag) {
    if (bannerView == nullptr) {
        return;
    }
    if (showFlag) {
        bannerView->show();
    } else {
        bannerView->hide();
    }
}

void AdHelper::ShowRewardAd() {
    Log::info("ShowRewardAd ");
    // A missing or unloaded primary unit passes the request to the secondary network. With neither
    // ready, nothing is shown and no event is raised.
    if (rewardAd != nullptr && rewardAd->isLoaded()) {
        Log::info("ShowRewardAd Reward ad is loaded");
        rewardAd->show();
        mInterAdCount = 0;
    } else if (_secondaryRewardReady) {
        secondaryNetwork().show(SECONDARYREWARDVIDEO, this);
        Log::info("ShowRewardAd Reward ad is not loaded");
    }
}

// ---------------------------------------------------------------------------
// Secondary network.

void AdHelper::InitSecondaryAds() {
    Log::info("Initializing secondary ads, test mode: " + trueFalse(useTestAds));
    secondaryNetwork().initialize(mSecondaryAndroidID, useTestAds, this);
    // The delay gives the secondary banner time to load before showSecondaryBannerAd checks for
    // it.
    engine().invoke(*this, "showSecondaryBannerAd", 5.0f);
}

void AdHelper::OnInitializationComplete() {
    Log::error("OninitializationComplete: ");
    SecondaryAdNetwork& network = secondaryNetwork();
    // Loads wait for this callback because the network has to be initialised first. The results
    // arrive one placement at a time, in OnSecondaryAdsAdLoaded or OnSecondaryAdsFailedToLoad.
    network.load(SECONDARYBANNER, this);
    network.load(SECONDARYVIDEO, this);
    network.load(SECONDARYREWARDVIDEO, this);
}

void AdHelper::OnInitializationFailed(SecondaryInitError error, const std::string& message) {
    Log::info("Secondary ads initialization failed: " + std::string(errorName(error)) + " - " +
              message);
}

void AdHelper::OnSecondaryAdsAdLoaded(const std::string& placement) {
    Log::error("OnSecondaryAdsAdLoaded: " + placement);
    if (placement == SECONDARYVIDEO) {
        _secondaryVideoReady = true;
    }
    if (placement == SECONDARYBANNER) {
        _secondaryBannerReady = true;
        // A secondary banner goes up on its own as soon as it loads, but only while the primary
        // has none, so that the two don't compete for the bottom edge.
        if (!mPrimaryBannerLoaded) {
            Log::info("Showing secondary banner");
            secondaryNetwork().setBannerPosition(BannerPosition::BottomCenter);
            secondaryNetwork().showBanner(SECONDARYBANNER);
        }
    }
    if (placement == SECONDARYREWARDVIDEO) {
        _secondaryRewardReady = true;
        rewardAdLoaded = true;
        // The same event as for a primary reward ad, so subscribers need not know which network
        // has one ready.
        onRewardAdLaoded.raise();
    }
}

namespace {
// Clears the availability flag that belongs to `placement`, if any.
void clearFlag(const std::string& placement, bool& video, bool& banner, bool& reward) {
    // Load and show failures share this mapping, with the flags passed by reference. A placement
    // that matches none of the three names changes nothing.
    if (placement == AdHelper::SECONDARYVIDEO) {
        video = false;
    } else if (placement == AdHelper::SECONDARYBANNER) {
        banner = false;
    } else if (placement == AdHelper::SECONDARYREWARDVIDEO) {
        reward = false;
    }
}
}  // namespace

void AdHelper::OnSecondaryAdsFailedToLoad(const std::string& placement, SecondaryLoadError,
                                          const std::string&) {
    clearFlag(placement, _secondaryVideoReady, _secondaryBannerReady, _secondaryRewardReady);
}

void AdHelper::OnSecondaryAdsShowFailure(const std::string& placement, SecondaryShowError,
                                         const std::string&) {
    // With its flag down, a video that could not be shown is no longer picked by ShowInterstitial
    // or ShowRewardAd until a later load raises the flag again.
    clearFlag(placement, _secondaryVideoReady, _secondaryBannerReady, _secondaryRewardReady);
}

void AdHelper::OnSecondaryAdsShowStart(const std::string&) {}

void AdHelper::OnSecondaryAdsShowClick(const std::string&) {}

void AdHelper::OnSecondaryAdsShowComplete(const std::string& placement, ShowCompletionState state) {
    Log::info("OnSecondaryAdsShowComplete: " + placement);
    // The completion state is ignored for an interstitial: skipped or watched, it is over, and
    // whoever waits for onInterstitialClosed must be able to go on. The next video is then loaded.
    if (placement == SECONDARYVIDEO) {
        Log::info("onInterstitialClosed event fired");
        onInterstitialClosed.raise();
        secondaryNetwork().load(SECONDARYVIDEO, this);
    }
    // A reward is paid only for the state Completed; any other ending raises no reward event.
    if (placement == SECONDARYREWARDVIDEO && state == ShowCompletionState::Completed) {
        onRewardAdComplete.raise(1);
        secondaryNetwork().load(SECONDARYREWARDVIDEO, this);
    }
}

void AdHelper::showSecondaryBannerAd() {
    // The primary banner has priority, so if it has loaded by the time this timed call runs, the
    // secondary one is not needed.
    if (mPrimaryBannerLoaded) {
        return;
    }
    SecondaryAdNetwork& network = secondaryNetwork();
    if (network.isInitialized()) {
        const bool loaded = network.isBannerLoaded();
        Log::info("Secondary banner loaded: " + trueFalse(loaded));
        network.setBannerPosition(BannerPosition::BottomCenter);
        if (loaded) {
            network.showBanner(SECONDARYBANNER);
        } else {
            // Neither network has a banner at this point, so the primary gets another try with a
            // fresh unit.
            RequestBanner();
        }
    } else {
        Log::info("Secondary ads not initialized");
    }
}

// The fallback for ShowBanner, which has already found the primary banner missing. Unlike
// showSecondaryBannerAd it requests nothing new when the secondary has none either.
void AdHelper::SecondaryShowBannerAd() {
    Log::info("SecondaryShowBannerAd");
    SecondaryAdNetwork& network = secondaryNetwork();
    network.setBannerPosition(BannerPosition::BottomCenter);
    if (network.isBannerLoaded()) {
        network.showBanner(SECONDARYBANNER);
    } else {
        Log::info("Secondary banner failed to load");
    }
}

// Handles the banner as OnSecondaryAdsAdLoaded does, but leaves the ready flags alone.
void AdHelper::OnSecondaryAdsReady(const std::string& placement) {
    if (placement == SECONDARYBANNER && !mPrimaryBannerLoaded) {
        Log::info("Showing secondary banner");
        secondaryNetwork().setBannerPosition(BannerPosition::BottomCenter);
        secondaryNetwork().showBanner(SECONDARYBANNER);
    }
}

// Ends an interstitial the same way as OnSecondaryAdsShowComplete. A network should report a show
// through one of the two, since using both would raise onInterstitialClosed twice.
void AdHelper::OnSecondaryAdsDidFinish(const std::string& placement, ShowCompletionState) {
    if (placement == SECONDARYVIDEO) {
        Log::info("onInterstitialClosed event fired");
        onInterstitialClosed.raise();
        secondaryNetwork().load(SECONDARYVIDEO, this);
    }
}

void AdHelper::OnSecondaryAdsDidError(const std::string& message) {
    Log::info("OnSecondaryAdsDidError: " + message);
}

void AdHelper::OnSecondaryAdsDidStart(const std::string& placement) {
    Log::info("OnSecondaryAdsDidStart: " + placement);
}

// ---------------------------------------------------------------------------
// Views.

int AdHelper::interstitialsShown() const {
    // Only the simulated networks keep this count, so any other network on the object adds 0.
    int n = 0;
    if (auto* p = gameObject().getComponent<SimulatedPrimaryAdNetwork>()) {
        n += p->interstitialsShown();
    }
    if (auto* s = gameObject().getComponent<SimulatedSecondaryAdNetwork>()) {
        n += s->interstitialsShown();
    }
    return n;
}

std::string_view AdHelper::bannerOnScreen() const {
    std::optional<uint64_t> primary, secondary;
    if (auto* p = gameObject().getComponent<SimulatedPrimaryAdNetwork>()) {
        primary = p->bannerOnScreenSince();
    }
    if (auto* s = gameObject().getComponent<SimulatedSecondaryAdNetwork>()) {
        secondary = s->bannerOnScreenSince();
    }
    // When both networks have a banner up, the one with the higher stamp wins: primary 5 and
    // secondary 9 give "secondary", while equal stamps give "primary". Testing `!primary` first
    // keeps an empty optional from being read.
    if (secondary && (!primary || *secondary > *primary)) {
        return "secondary";
    }
    return primary ? "primary" : "none";
}

}  // namespace rb
