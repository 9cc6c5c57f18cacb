// Moving through the whole app as a player does: the title scene's play
// control and back key, the game scene's back key and quit dialog, quitting to
// the title with an interstitial (with and without the ad manager), playing
// again from the end dialog, the single sound and ad managers across scene
// loads, and the sound switch.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "TableFixture.h"
#include "services/SimulatedAdNetworks.h"

namespace rb::table_test {
namespace {

// Adds object counts, an absolute-time wait and two long journeys to the table fixture.
// playToTheEnd expects a game already started and leaves the end dialog open; quitToTitle starts
// in the game with no dialog open and ends in the title scene with the ad card dismissed.
class NavigationTest : public TableTest {
  protected:
    int adObjects() const { return objectsNamed("AdHelper"); }
    int soundObjects() const { return objectsNamed("SoundMgr"); }
    // Looks only at direct children of both roots, so an object is counted whether it belongs to
    // the loaded scene or outlives it. One already marked for destruction is left out, so a
    // discarded duplicate does not count as a second manager.
    int objectsNamed(std::string_view name) const {
        int n = 0;
        for (GameObject* root : {&mEngine->sceneRoot(), &mEngine->persistentRoot()}) {
            for (const GameObject* o : root->children()) {
                n += o->name() == name && !o->pendingDestroy() ? 1 : 0;
            }
        }
        return n;
    }
    std::string scene() const { return mEngine->activeSceneName(); }
    // Takes a point on the engine's clock, not a duration, so time spent by commands in between
    // does not push later checks back.
    void waitUntil(double t) { wait(t - mEngine->time()); }
    std::string soundSprite() const { return game().mSoundBtn->getComponent<Sprite>()->asset; }

    // Ten rounds of six dice without a scoring die: each earns the bonus of
    // 500 and banks itself, so the game ends at 5000.
    void playToTheEnd() {
        // Each round needs its faces queued before the cup is tapped, and the four seconds let it
        // bank itself before the next tap: 10 x 500 = 5000.
        for (int round = 0; round < 10; ++round) {
            queue({2, 2, 3, 3, 4, 6});
            run("tap cup");
            wait(4);
        }
        // A fatal assertion in a helper leaves only the helper; the calling test carries on with
        // its own checks.
        ASSERT_TRUE(endDialogShown());
    }

    // Back to the title scene, closing the house ad card that the quit shows.
    void quitToTitle() {
        run("back");
        run("tap quit-yes");
        // The title loads about one second after the confirming tap, so 1.1 seconds lands just
        // past it. The ad card can be closed only after that.
        wait(1.1);
        ASSERT_EQ(scene(), kTitleSceneName);
        run("tap ad-close");
        wait(0.1);
    }
};

// ---------------------------------------------------------------------------
// Title scene.

TEST_F(NavigationTest, BackInTheTitleSceneQuitsAtOnce) {
    EXPECT_EQ(scene(), kTitleSceneName);
    // Goes to the runner directly because the outcome of the line is itself under test.
    EXPECT_EQ(mRunner->runLine("back"), ScriptRunner::Outcome::Quit);
    EXPECT_TRUE(mEngine->quitRequested());
}

TEST_F(NavigationTest, PlayLoadsTheGameSceneAtOnce) {
    run("tap play");  // one frame
    EXPECT_EQ(scene(), kGameSceneName);
    ASSERT_NE(gameOrNull(), nullptr);
    EXPECT_TRUE(game().hasStarted());
}

// ---------------------------------------------------------------------------
// Back key and quit dialog.

TEST_F(NavigationTest, BackInTheGameOpensTheQuitDialogAndASecondBackClosesIt) {
    startGame();
    throwDice({1, 5, 2, 3, 4, 6});
    setAside(0);
    // The grid index and board faces are taken after a die is set aside, so the later comparison
    // covers a round in progress, not an untouched table.
    const int gridIndex = game().farkleGridIndex();
    const auto board = boardFaces();

    run("back");
    EXPECT_TRUE(quitDialogShown());
    EXPECT_TRUE(game().isShowingQuitDlg());
    EXPECT_FALSE(mEngine->quitRequested());
    run("back");
    EXPECT_FALSE(quitDialogShown());
    EXPECT_FALSE(game().isShowingQuitDlg());

    EXPECT_EQ(scene(), kGameSceneName);
    EXPECT_EQ(game().farkleGridIndex(), gridIndex);
    EXPECT_EQ(boardFaces(), board);
    EXPECT_EQ(rowSize(1), 1u);
    // Outlasts the one-second delay of a confirmed quit, so a quit wrongly started by either back
    // key would show as a change of scene.
    wait(3);
    EXPECT_EQ(scene(), kGameSceneName);
}

TEST_F(NavigationTest, QuitNoClosesTheDialog) {
    startGame();
    run("back");
    run("tap quit-no");
    EXPECT_FALSE(quitDialogShown());
    wait(2);
    EXPECT_EQ(scene(), kGameSceneName);
}

// One way of quitting: with or without the ad manager, and with or without another back key while
// the quit is under way.
struct QuitCase {
    const char* name;
    bool withAdHelper;
    bool backMeanwhile;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// QuitCase; failures then print the case's name.
void PrintTo(const QuitCase& c, std::ostream* os) {
    *os << c.name;
}

class Quit : public NavigationTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(Quit, ReachesTheTitleSceneOneSecondAfterTheConfirmingTap) {
    if (!GetParam().withAdHelper) {
        // Removed while still in the title scene, so the game starts without an ad manager and the
        // quit must manage alone.
        engine().destroy(*engine().find("AdHelper"));
        ASSERT_EQ(AdHelper::myInstance, nullptr);
    }
    startGame();
    wait(1);  // the primary interstitial has loaded
    run("back");
    // Drops everything logged before the confirmation, so the counts below belong to this quit
    // alone.
    mLog.clear();
    run("tap quit-yes");
    const double tapped = mEngine->time();
    EXPECT_TRUE(progressShown());
    EXPECT_FALSE(quitDialogShown());
    if (GetParam().backMeanwhile) {
        waitUntil(tapped + 0.4);
        run("back");
    }
    // The checks at 0.95 and 1.05 seconds bracket the scene change. At the first the game is still
    // loaded but the interstitial has already been logged, which fixes the order: ad first, then
    // title. In the back key case they also show that the key at 0.4 seconds neither cancels nor
    // delays the quit.
    waitUntil(tapped + 0.95);
    EXPECT_EQ(scene(), kGameSceneName);
    EXPECT_EQ(mLog.count("Show Interstitial : Ad Helper"), GetParam().withAdHelper ? 1 : 0);
    waitUntil(tapped + 1.05);
    EXPECT_EQ(scene(), kTitleSceneName);
    if (GetParam().withAdHelper) {
        ASSERT_NE(AdHelper::myInstance, nullptr);
        EXPECT_EQ(AdHelper::myInstance->interstitialsShown(), 1);
    } else {
        EXPECT_EQ(mLog.count("Show Interstitial : Ad Helper"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Navigation, Quit,
                         ::testing::Values(QuitCase{"WithAdHelper", true, false},
                                           QuitCase{"WithoutAdHelper", false, false},
                                           QuitCase{"BackKeyMeanwhile", true, true}),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Playing again from the end dialog.

class PlayAgain : public NavigationTest, public ::testing::WithParamInterface<const char*> {};

// The parameter is the script line that leaves the end dialog, so the control and the back key
// must give the same result.
TEST_P(PlayAgain, StartsANewGameWithoutAnInterstitial) {
    startGame();
    playToTheEnd();
    EXPECT_EQ(endTitle(), "Good one!!");
    EXPECT_EQ(game().gameScore(), 5000);
    // Kept as a number because the controller it came from is replaced by the next command.
    const uint64_t oldGame = game().id();
    const int shownBefore = AdHelper::myInstance->interstitialsShown();

    run(GetParam());
    ASSERT_NE(gameOrNull(), nullptr);
    EXPECT_NE(game().id(), oldGame);  // a new controller
    EXPECT_EQ(scene(), kGameSceneName);
    EXPECT_EQ(game().round(), 0);
    EXPECT_EQ(game().gameScore(), 0);
    EXPECT_FALSE(endDialogShown());
    EXPECT_FALSE(game().isShowingEndDlg());

    // The replaced scene's pending "showInterstitialAd" went with it.
    wait(2);
    EXPECT_EQ(interstitials(), 0);
    EXPECT_EQ(AdHelper::myInstance->interstitialsShown(), shownBefore);
    EXPECT_FALSE(progressShown());
    EXPECT_TRUE(cupTappable());
}

INSTANTIATE_TEST_SUITE_P(Navigation, PlayAgain, ::testing::Values("tap play-again", "back"),
                         [](const auto& info) {
                             // Test names allow no spaces or hyphens, so the script line cannot
                             // serve as one. The std::string makes this a comparison of text, not
                             // of pointers.
                             return std::string(info.param) == "back" ? "BackKey" : "Control";
                         });

// ---------------------------------------------------------------------------
// The single managers across scene loads.

TEST_F(NavigationTest, SoundAndAdManagersStayTheFirstInstancesAcrossSceneLoads) {
    // Ids, not addresses: a new instance could reuse a freed address.
    ASSERT_NE(SoundManager::myInstance, nullptr);
    ASSERT_NE(AdHelper::myInstance, nullptr);
    const uint64_t sound = SoundManager::myInstance->id();
    const uint64_t ads = AdHelper::myInstance->id();

    startGame();
    quitToTitle();  // builds the title scene's managers a second time
    ASSERT_NE(SoundManager::myInstance, nullptr);
    ASSERT_NE(AdHelper::myInstance, nullptr);
    EXPECT_EQ(SoundManager::myInstance->id(), sound);
    EXPECT_EQ(AdHelper::myInstance->id(), ads);
    EXPECT_EQ(soundObjects(), 1);
    EXPECT_EQ(adObjects(), 1);
    EXPECT_EQ(mLog.count("banner adUnitId: ", true), 1);  // the duplicate never started

    run("tap play");
    EXPECT_EQ(scene(), kGameSceneName);
    EXPECT_EQ(game().round(), 0);
    // The switch starts off, and with it off the throw below would be silent even with a working
    // sound manager.
    PreferenceManager::setIsSoundEnabled(true);
    mAudio.clear();
    throwDice({2, 2, 3, 3, 4, 6});  // the new game finds the surviving sound manager
    EXPECT_FALSE(mAudio.played().empty());
}

// The log is never cleared here, so each count spans both games and the title between them; a
// timeline restarted by the second title would make it 2.
TEST_F(NavigationTest, TheAdTimelineRunsOnceAcrossTheWholeRun) {
    startGame();
    wait(8);
    quitToTitle();
    run("tap play");
    wait(8);
    EXPECT_EQ(mLog.count("Initializing secondary ads, test mode: ", true), 1);
    EXPECT_EQ(mLog.count("OninitializationComplete: "), 1);
    EXPECT_EQ(AdHelper::myInstance->bannerOnScreen(), "primary");
}

// ---------------------------------------------------------------------------
// Sound switch.

TEST_F(NavigationTest, AFreshInstallationStartsSilentUntilTheSoundButtonIsTapped) {
    startGame();
    EXPECT_EQ(soundSprite(), GameScene::kSoundOffSprite);
    throwDice({2, 2, 3, 3, 4, 6});
    EXPECT_TRUE(mAudio.played().empty());
    wait(3);

    run("tap sound");
    EXPECT_EQ(soundSprite(), GameScene::kSoundOnSprite);
    EXPECT_TRUE(PreferenceManager::isSoundEnabled());
    throwDice({2, 2, 3, 3, 4, 6});
    // The recorder has not been cleared since the start, so the exact list also proves that the
    // silent throw and the tap on the switch added no clip.
    EXPECT_EQ(played(), (std::vector<std::string>{effectClips()[2].name, effectClips()[0].name}));
    wait(3);

    run("tap sound");
    EXPECT_EQ(soundSprite(), GameScene::kSoundOffSprite);
    // Without this the two clips of the previous throw would still be there and the check would
    // fail.
    mAudio.clear();
    throwDice({2, 2, 3, 3, 4, 6});
    EXPECT_TRUE(mAudio.played().empty());
}

// Muting differs from the switch: clips are still played, but at volume zero, and the stored
// setting and the button stay on.
TEST_F(NavigationTest, MuteKeepsTheSoundButtonOn) {
    startGame();
    run("tap sound");
    SoundManager::myInstance->mute();
    throwDice({2, 2, 3, 3, 4, 6});
    // An empty list would let the loop below pass without checking a single volume.
    ASSERT_FALSE(mAudio.played().empty());
    for (const auto& p : mAudio.played()) {
        EXPECT_FLOAT_EQ(p.volume, 0.f) << p.clip;
    }
    EXPECT_TRUE(PreferenceManager::isSoundEnabled());
    EXPECT_EQ(soundSprite(), GameScene::kSoundOnSprite);
}

// The button belongs to a game scene that is torn down by the quit, so the second game can show
// the right sprite only by reading the stored setting.
TEST_F(NavigationTest, TheStoredSwitchIsShownByTheNextGame) {
    startGame();
    run("tap sound");
    quitToTitle();
    run("tap play");
    EXPECT_EQ(soundSprite(), GameScene::kSoundOnSprite);
}

}  // namespace
}  // namespace rb::table_test
