#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/PreferenceStore.h"

namespace rb {

// Typed access to the stored player profile and settings, one store key per property, nothing
// cached; a key missing or of another kind reads as the default. While an engine with a store of
// its own runs a frame, a tap or a scene build, its store serves; elsewhere the bound store, and
// unbound a memory store.
class PreferenceManager {
  public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // Makes `store` the store of every property; it is not owned and must stay alive while
    // bound. nullptr goes back to the built-in store in memory.
    static void bind(PreferenceStore* store);
    // The running engine's store, else the bound store, else the built-in one.
    static PreferenceStore& store();
    // Replaces the source of the current time used by `playerLastSession`; an empty function
    // goes back to the system clock.
    static void setClock(Clock now);

    // Booleans are stored as the integer 1 or 0 and read true only for 1.
    static bool isSoundEnabled();
    static void setIsSoundEnabled(bool value);
    static bool showTutorial();
    static void setShowTutorial(bool value);
    static bool firstLaunch();
    static void setFirstLaunch(bool value);
    static bool adsEnabled();
    static void setAdsEnabled(bool value);
    static bool playAsGuest();
    static void setPlayAsGuest(bool value);

    static int32_t gameType();
    static void setGameType(int32_t value);
    static int32_t levelTheme();
    static void setLevelTheme(int32_t value);
    static int32_t playerLevel();
    static void setPlayerLevel(int32_t value);
    static int32_t isAcceptedPolicy();
    static void setIsAcceptedPolicy(int32_t value);
    static int32_t playerXPLevel();
    static void setPlayerXPLevel(int32_t value);

    static float sfxVolume();
    static void setSfxVolume(float value);
    static float audioVolume();
    static void setAudioVolume(float value);

    // 64-bit counts are stored as decimal text; a negative value is written as "0". A missing
    // or empty text reads 0; other text that is not a decimal integer throws
    // std::invalid_argument, one outside the 64-bit range std::out_of_range.
    static int64_t coins();
    static void setCoins(int64_t value);
    static int64_t tickets();
    static void setTickets(int64_t value);
    static int64_t playerXP();
    static void setPlayerXP(int64_t value);

    static std::string playerName();
    static void setPlayerName(std::string_view value);
    static std::string playerId();
    static void setPlayerId(std::string_view value);
    static std::string playerAvatar();
    static void setPlayerAvatar(std::string_view value);
    // While its key is missing: the local midnight of yesterday as a signed 64-bit date-time
    // code in decimal (negative, as its top bit marks a local time).
    static std::string playerLastSession();
    static void setPlayerLastSession(std::string_view value);
    static std::string playerTicketSession();
    static void setPlayerTicketSession(std::string_view value);

    // Once per store (while the marker key "0" is missing): clears every key of the store and
    // writes the first-launch values.
    static void SetupGamePreferenceOnFirstLaunch();
    // Writes "name: <playerName> coins: <coins> tickets: <tickets>" to the log at info level.
    static void dump();
};

// Binds a store to the preference manager while it lives and puts the previous binding back
// when it goes, on every way out of the scope that made it.
class PreferenceBinding {
  public:
    explicit PreferenceBinding(PreferenceStore* store);
    ~PreferenceBinding();
    PreferenceBinding(const PreferenceBinding&) = delete;
    PreferenceBinding& operator=(const PreferenceBinding&) = delete;

  private:
    PreferenceStore* mPrevious;
};

}  // namespace rb
