#pragma once
// What the ad manager asks of the two ad networks, as interfaces of our own.
//
// The primary network makes ad units (banner, interstitial, rewarded) by unit
// identifier; a unit is loaded with an ad request and reports back through its
// events (loaded, failed to load, opening, closed, and for a rewarded unit the
// reward), each handler receiving the unit as sender and the event's
// arguments. The secondary network serves named placements: it is started with
// a game identifier and a test-mode flag, then placements are loaded and shown
// with listeners, and a banner placement can be shown at a screen position.
//
// Every callback of either network arrives later, on the engine's main
// thread, never inside the call that caused it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rb {

// How the networks answer ad loads, chosen at start-up (`--ads`):
// `Fill` loads succeed; `NoFill` every load reports that no ad is available;
// `Fail` the networks cannot be reached: loads fail and the secondary
// network's start-up fails.
enum class AdFill { Fill, NoFill, Fail };
std::optional<AdFill> parseAdFill(std::string_view text);
std::string_view adFillName(AdFill fill);

// ---------------------------------------------------------------------------
// Primary network.

struct AdSize {
    int width = 0;
    int height = 0;
    bool operator==(const AdSize&) const = default;
};
inline constexpr AdSize kStandardBannerSize{320, 50};
inline constexpr AdSize kFullBannerSize{468, 60};

enum class AdPosition { Bottom, Top };

// An ad request without keywords, extras or targeting.
struct AdRequest {};

struct AdEventArgs {};
struct AdLoadErrorArgs {
    std::string message;
};
struct AdRewardArgs {
    std::string type;
    double amount = 0;
};

class AdUnit;

// One event of an ad unit: the handlers attached to it, called in the order
// they were attached.
template <class Args>
class AdUnitEvent {
  public:
    using Handler = std::function<void(const AdUnit& sender, const Args& args)>;

    void add(Handler handler) { mHandlers.push_back(std::move(handler)); }
    size_t size() const { return mHandlers.size(); }
    void raise(const AdUnit& sender, const Args& args) const {
        // A handler may attach further handlers; they hear the next event.
        const auto handlers = mHandlers;
        for (const auto& h : handlers) {
            h(sender, args);
        }
    }

  private:
    std::vector<Handler> mHandlers;
};

class AdUnit {
  public:
    virtual ~AdUnit() = default;
    virtual const std::string& unitId() const = 0;
    // Starts loading an ad into the unit; `loaded` or `failedToLoad` follows.
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;

    AdUnitEvent<AdEventArgs> loaded;
    AdUnitEvent<AdLoadErrorArgs> failedToLoad;
    AdUnitEvent<AdEventArgs> opening;
    AdUnitEvent<AdEventArgs> closed;
};

// A banner is displayed by the network at its position as soon as it has
// loaded, until it is hidden.
class BannerUnit : public AdUnit {
  public:
    virtual AdSize size() const = 0;
    virtual AdPosition position() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
};

// Shown once per load; `closed` follows when the player closes it.
class InterstitialUnit : public AdUnit {
  public:
    virtual void show() = 0;
};

class RewardedUnit : public AdUnit {
  public:
    virtual void show() = 0;
    // Raised before `closed` when the player watched the ad to the end.
    AdUnitEvent<AdRewardArgs> rewarded;
};

class PrimaryAdNetwork {
  public:
    virtual ~PrimaryAdNetwork() = default;
    virtual std::shared_ptr<BannerUnit> makeBanner(std::string unitId, AdSize size,
                                                   AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialUnit> makeInterstitial(std::string unitId) = 0;
    virtual std::shared_ptr<RewardedUnit> makeRewarded(std::string unitId) = 0;
};

// ---------------------------------------------------------------------------
// Secondary network.

enum class SecondaryInitError { Internal, InvalidArgument };
enum class SecondaryLoadError { NotInitialized, NoFill, Network, InvalidArgument };
enum class SecondaryShowError { NotInitialized, NotReady, AlreadyShowing, InvalidArgument };
std::string_view errorName(SecondaryInitError e);
std::string_view errorName(SecondaryLoadError e);
std::string_view errorName(SecondaryShowError e);

// How a shown placement ended, as the network reports it.
enum class ShowCompletionState : int32_t { Skipped = 0, Completed = 1, Unknown = 2 };

enum class BannerPosition { BottomCenter, TopCenter };

class SecondaryInitListener {
  public:
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(SecondaryInitError error, const std::string& message) = 0;

  protected:
    ~SecondaryInitListener() = default;
};

class SecondaryLoadListener {
  public:
    virtual void OnSecondaryAdsAdLoaded(const std::string& placement) = 0;
    virtual void OnSecondaryAdsFailedToLoad(const std::string& placement, SecondaryLoadError error,
                                            const std::string& message) = 0;

  protected:
    ~SecondaryLoadListener() = default;
};

class SecondaryShowListener {
  public:
    virtual void OnSecondaryAdsShowFailure(const std::string& placement, SecondaryShowError error,
                                           const std::string& message) = 0;
    virtual void OnSecondaryAdsShowStart(const std::string& placement) = 0;
    virtual void OnSecondaryAdsShowClick(const std::string& placement) = 0;
    virtual void OnSecondaryAdsShowComplete(const std::string& placement,
                                            ShowCompletionState state) = 0;

  protected:
    ~SecondaryShowListener() = default;
};

// Listeners are not owned; each must outlive the callbacks it asked for.
class SecondaryAdNetwork {
  public:
    virtual ~SecondaryAdNetwork() = default;
    virtual void initialize(const std::string& gameId, bool testMode,
                            SecondaryInitListener* listener) = 0;
    virtual bool isInitialized() const = 0;
    virtual void load(const std::string& placement, SecondaryLoadListener* listener) = 0;
    virtual void show(const std::string& placement, SecondaryShowListener* listener) = 0;

    virtual void setBannerPosition(BannerPosition position) = 0;
    virtual bool isBannerLoaded() const = 0;
    virtual void showBanner(const std::string& placement) = 0;
    virtual void hideBanner() = 0;
};

}  // namespace rb
