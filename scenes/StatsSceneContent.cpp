// The statistics screen: the figures of every game in the journal, the final
// scores as a small bar chart, the dice's fairness, the exact best-average
// play beside the player's own average, the latest games (each opens its
// review), REVIEW (the newest game) and a BACK control.
#include <string>

#include "review/ReviewScreen.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "stats/StatsScreen.h"

namespace rb {
namespace {
constexpr ColorF kInk{0.98f, 0.96f, 0.88f, 1};
constexpr ColorF kGold{1.f, 0.84f, 0.35f, 1};
constexpr float kBarBase = 40;
constexpr float kBarHeight = 140;
constexpr float kBarWidth = 40;
constexpr float kBarSpacing = 54;
}  // namespace

void buildStatsScene(Engine& engine) {
    using kit::label;
    GameObject& root = engine.createObject("StatsRoot");
    GameObject& controllerObj = root.createChild("StatsController");
    auto& screen = controllerObj.addComponent<stats::StatsScreen>();

    kit::background(root);
    label(root, "Title", "Statistics", {0, 560}, 680, 90, 64, 10, kGold);
    screen.mFigures = &label(root, "Figures", "", {0, 370}, 680, 250, 26, 10, kInk);
    for (int i = 0; i < stats::kScoreBars; ++i) {
        const float x = (static_cast<float>(i) - (stats::kScoreBars - 1) / 2.f) * kBarSpacing;
        screen.mBars.push_back(&kit::sprite(root, "ScoreBar", "", {x, kBarBase + kBarHeight / 2},
                                            kBarWidth, kBarHeight, 10, kGold));
        const std::string caption = i == 0                       ? "<0"
                                    : i == stats::kScoreBars - 1 ? "10k+"
                                                                 : std::to_string(i - 1) + "k";
        label(root, "ScoreBarCaption", caption.c_str(), {x, kBarBase - 20}, kBarSpacing, 30, 20, 10,
              kInk);
    }
    screen.mBarBase = kBarBase;
    screen.mBarHeight = kBarHeight;
    label(root, "ChartCaption", "Final scores", {0, kBarBase + kBarHeight + 24}, 680, 36, 24, 10,
          kGold);
    screen.mFairness = &label(root, "Fairness", "", {0, -70}, 680, 80, 24, 10, kInk);
    screen.mBestPlay = &label(root, "BestPlay", "", {0, -150}, 680, 50, 26, 10, kGold);
    label(root, "GamesTitle", "Latest games", {0, -200}, 680, 40, 28, 10, kGold);
    screen.mGames = &label(root, "Games", "", {0, -264}, 680, 40, 24, 10, kInk);
    // The latest games, each a control that opens its review.
    for (int i = 0; i < stats::kListedGames; ++i) {
        GameObject& row =
            kit::sprite(root, ("StatsGame" + std::to_string(i)).c_str(), "",
                        {0, -264 - 88.f * static_cast<float>(i)}, 680, 84, 10, {1, 1, 1, 0.08f});
        label(row, "caption", "", {0, 0}, 660, 84, 24, 11, kInk);
        auto& area = row.addComponent<Collider>();
        area.width = 680;
        area.height = 88;
        row.addComponent<review::GameReviewLink>();
        auto& tap = row.addComponent<TapMessage>();
        tap.setMethod("onReview");
        tap.setTarget(row);
        screen.mGameRows.push_back(&row);
    }
    kit::button(root, "StatsBackButton", "Ui/Button", "BACK", {-150, -530}, 260, 90, 20,
                controllerObj, "onBack");
    addReviewControl(root, {150, -530}, 20);
    // A portrait screen; on a landscape one, scaled to its height.
    kit::fitPortrait(root);
}

}  // namespace rb
