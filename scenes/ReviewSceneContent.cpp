// The review screen: the summary of a game's review and its costliest
// choices, with BACK, and OLDER and NEWER for the games beside it.
#include "review/ReviewScreen.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"

namespace rb {
namespace {
constexpr ColorF kInk{0.98f, 0.96f, 0.88f, 1};
constexpr ColorF kGold{1.f, 0.84f, 0.35f, 1};
}  // namespace

void buildReviewScene(Engine& engine) {
    using kit::label;
    GameObject& root = engine.createObject("ReviewRoot");
    GameObject& controllerObj = root.createChild("ReviewController");
    auto& screen = controllerObj.addComponent<review::ReviewScreen>();
    kit::background(root);
    screen.mTitle = &label(root, "Title", "Review", {0, 560}, 680, 90, 56, 10, kGold);
    screen.mSummary = &label(root, "Summary", "", {0, 380}, 680, 220, 24, 10, kInk);
    screen.mDecisions = &label(root, "Decisions", "", {0, -60}, 680, 600, 22, 10, kInk);
    kit::button(root, "ReviewBackButton", "Ui/Button", "BACK", {0, -530}, 280, 90, 20,
                controllerObj, "onBack");
    // The game before and after this one in the journal, shown where there is one.
    kit::button(root, "ReviewOlderButton", "Ui/Button", "OLDER", {-250, -530}, 180, 90, 20,
                controllerObj, "onOlder");
    kit::button(root, "ReviewNewerButton", "Ui/Button", "NEWER", {250, -530}, 180, 90, 20,
                controllerObj, "onNewer");
    // A portrait screen; on a landscape one, scaled to its height.
    kit::fitPortrait(root);
}

void addReviewControl(GameObject& parent, Vec2 at, int depth, Vec2 size) {
    GameObject& link = parent.createChild("ReviewLink");
    link.addComponent<review::ReviewLink>();
    kit::button(parent, "ReviewButton", "Ui/Button", "REVIEW", at, size.x, size.y, depth, link,
                "onReview");
}

}  // namespace rb
