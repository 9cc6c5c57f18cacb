#pragma once
// The review screen: the newest game of the journal (the one just finished,
// from the end dialog) reviewed against the advisor's best average, in plain
// words; the back key or BACK goes to the title. ReviewLink is the REVIEW
// control's handler on the screens that lead here.
#include <optional>

#include "engine/Component.h"
#include "engine/Widgets.h"
#include "review/GameReview.h"

namespace rb::review {

class ReviewScreen : public Cloneable<ReviewScreen> {
  public:
    Label* mTitle = nullptr;
    Label* mSummary = nullptr;
    Label* mDecisions = nullptr;

    void start() override;
    void update(float dt) override;
    const HandlerTable& handlers() const override;
    void onBack();

    // The review shown, once the screen has started with a game to review.
    const std::optional<Review>& review() const { return mReview; }

  private:
    std::optional<Review> mReview;
};

class ReviewLink : public Cloneable<ReviewLink> {
  public:
    void onReview();
    const HandlerTable& handlers() const override;
};

// The summary in plain words, as the screen and `rollbank journal review` show it.
std::string summaryText(const Review& review);
// One decision in plain words.
std::string decisionText(const Decision& decision);

}  // namespace rb::review
